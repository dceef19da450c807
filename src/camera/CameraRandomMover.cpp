#include "camera/CameraRandomMover.h"

#include <memory>

#include "camera/CameraController.h"
#include "core/EventManager.h"
#include "core/GameController.h"
#include "core/GameEvents.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/base/Log.h"
#include "platform/base/Random.h"
#include "platform/scene/Runtime.h"
#include "platform/scene/SceneObject.h"

BRINDLE_COMPONENT_NAMED(Brindle::Game::CameraRandomMover, "CameraRandomMover")

namespace Brindle::Game {

void CameraRandomMover::Fields(Platform::FieldVisitor& v) {
    v("topLeft", topLeft);
    v("topRight", topRight);
    v("bottomLeft", bottomLeft);
    v("bottomRight", bottomRight);
    v("ortographicSize", ortographicSize);
    v("moveSpeed", moveSpeed);
}

void CameraRandomMover::Init() { GoToRandomPosition(); }

bool CameraRandomMover::Wandering() const {
    Platform::Runtime* runtime = Platform::Runtime::Current();
    return runtime && runtime->Sequences().IsRunning(_goToPosition);
}

void CameraRandomMover::GoToRandomPosition() {
    if (!topLeft || !topRight || !bottomLeft) {
        Platform::Debug::LogError("CameraRandomMover: the wander corners topLeft, topRight and bottomLeft must be set on '" +
                                  Owner()->name + "'");
        return;
    }
    // Random::Range takes its ends in either order and includes both.
    float x = Platform::Random::Range(topLeft->Position().x, topRight->Position().x);
    float y = Platform::Random::Range(topLeft->Position().y, bottomLeft->Position().y);
    // Called from the leg that just ended, this stops nothing that is still to run.
    StopSequence(_goToPosition);
    _goToPosition = StartSequence(GoToPosition({x, y, 0}));
}

Platform::Sequence CameraRandomMover::GoToPosition(Platform::Vector3 dest) {
    GameController* game = G::Get();
    CameraController* controller = game ? game->cameraController() : nullptr;
    if (!controller) {
        Platform::Debug::LogError("CameraRandomMover: the scene has no camera controller to move");
        co_return;
    }
    Platform::Vector3 current = controller->GetCurrentCameraPosition();
    float distance = Platform::Vector2(dest.x - current.x, dest.y - current.y).Magnitude();
    float duration = distance / moveSpeed;

    auto setting = std::make_shared<CameraController::CameraSetting>();
    setting->pos = dest;  // the controller keeps the camera's own depth
    setting->rot = Platform::Quaternion::Identity();
    setting->cameraSize = ortographicSize;
    setting->useAnimationEase = false;
    // A zero-length leg asks for the controller's default duration; the wait below still ends on
    // the next frame, whose leg replaces that move.
    setting->moveDuration = duration;
    EventManager::TriggerEvent(std::make_shared<GameEvent_MoveCamera>(setting));

    co_await Platform::WaitSeconds(duration);
    GoToRandomPosition();
}

}  // namespace Brindle::Game

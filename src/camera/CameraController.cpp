/*
 * Glides the camera to a requested pose, and lets a pressed object ask for such a move. Init must
 * find the camera and record its pose before move events can arrive; both kinds of event then go
 * through StartMove, which replaces the running sequence with a new cOnMoveRequest. Pose records
 * are shared with whoever raised the event, and the sequence writes into them.
 */
#include "camera/CameraController.h"

#include "core/EventManager.h"
#include "core/GameEvents.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/base/Log.h"
#include "platform/render/Camera.h"
#include "platform/scene/SceneObject.h"
#include "platform/base/Time.h"

BRINDLE_COMPONENT_NAMED(Brindle::Game::CameraController, "CameraController")
BRINDLE_COMPONENT_NAMED(Brindle::Game::ObjectMoveCamera, "ObjectMoveCamera")

using Platform::Mathf::Clamp01;

namespace Brindle::Game {

// The moveDuration of -1 means that no duration was chosen: cOnMoveRequest replaces any value of 0
// or less. Each call makes a new record, so a move's start pose stays fixed while the camera
// travels.
std::shared_ptr<CameraController::CameraSetting> CameraController::CurrentPose() const {
    auto pose = std::make_shared<CameraSetting>();
    pose->pos = _myTrans->Position();
    pose->rot = _myTrans->Rotation();
    pose->cameraSize = _myCamera->orthographicSize;
    pose->moveDuration = -1;
    pose->useAnimationEase = true;
    return pose;
}

void CameraController::Init() {
    _myTrans = Owner();
    _myCamera = GetComponent<Platform::Camera>();
    // Returning before the listeners are added keeps move events from reaching code that uses
    // _myCamera unchecked.
    if (!_myCamera) {
        Platform::Debug::LogError("CameraController: no Camera on '" + Owner()->name + "'");
        return;
    }
    _defaultCameraSetting = CurrentPose();
    EventManager::AddListener(
        EventManager::EventDelegate<GameEvent_MoveCamera>::Bind(this, &CameraController::OnMoveRequest));
    EventManager::AddListener(
        EventManager::EventDelegate<GameEvent_MoveCameraDefault>::Bind(this, &CameraController::OnMoveDefaultRequest));
}

void CameraController::OnDestroy() {
    EventManager::RemoveListener(
        EventManager::EventDelegate<GameEvent_MoveCamera>::Bind(this, &CameraController::OnMoveRequest));
    EventManager::RemoveListener(
        EventManager::EventDelegate<GameEvent_MoveCameraDefault>::Bind(this, &CameraController::OnMoveDefaultRequest));
}

bool CameraController::Initialized() const { return _myCamera.Get() != nullptr; }

Platform::Vector3 CameraController::GetCurrentCameraPosition() const { return Owner()->Position(); }

void CameraController::AnnounceMove(const CameraSetting& to) {
    if (Platform::Camera* camera = _myCamera.Get()) camera->AnnounceView({to.pos, to.rot, to.cameraSize});
}

void CameraController::AnnounceMainCameraMove(const CameraSetting& to) {
    if (Platform::Camera* camera = Platform::Camera::Main())
        if (auto* controller = camera->Owner()->GetComponent<CameraController>()) controller->AnnounceMove(to);
}

// Announces before std::move empties the pointer. A null target still stops the running move; the
// sequence started for it ends at once, leaving the camera where it is.
void CameraController::StartMove(std::shared_ptr<CameraSetting> to) {
    if (to) AnnounceMove(*to);
    StopSequence(_moveCorroutine);  // stopping a finished move is harmless
    _moveCorroutine = StartSequence(cOnMoveRequest(std::move(to)));
}

void CameraController::OnMoveRequest(GameEvent_MoveCamera& moveEvent) { StartMove(moveEvent.to); }

void CameraController::OnMoveDefaultRequest(GameEvent_MoveCameraDefault&) { StartMove(_defaultCameraSetting); }

Platform::Sequence CameraController::cOnMoveRequest(std::shared_ptr<CameraSetting> toSetting) {
    if (!toSetting) co_return;
    std::shared_ptr<CameraSetting> start = CurrentPose();
    // Moves never change the camera's depth; the caller's record learns the depth and duration used.
    toSetting->pos.z = start->pos.z;
    if (toSetting->moveDuration <= 0) toSetting->moveDuration = cameraMove_duration;
    float elapsed = 0;
    while (elapsed < toSetting->moveDuration) {
        // With 0.3 of 1.2 seconds gone, u is 0.25; without easing, a size going from 5 to 7 is
        // then 5.5. The clamp cuts off a curve that leaves 0..1. Each frame interpolates from the
        // fixed start pose, so rounding does not build up.
        float u = elapsed / toSetting->moveDuration;
        float t = Clamp01(toSetting->useAnimationEase ? cameraMove_moveEase.Evaluate(u) : u);
        _myTrans->SetPosition(Platform::Vector3::Lerp(start->pos, toSetting->pos, t));
        _myTrans->SetRotation(Platform::Quaternion::Lerp(start->rot, toSetting->rot, t));
        _myCamera->orthographicSize = Platform::Mathf::Lerp(start->cameraSize, toSetting->cameraSize, t);
        elapsed += Platform::Time::DeltaTime();
        co_await Platform::NextFrame();
    }
}

// Hands over the component's own record, not a copy, so a duration of 0 or less is replaced there
// by cameraMove_duration on the first press and later presses reuse it.
void ObjectMoveCamera::OnPress(Platform::Vector2) {
    EventManager::TriggerEvent(std::make_shared<GameEvent_MoveCamera>(toSetting));
}

}  // namespace Brindle::Game

#include "scenes/AnimalsController.h"

#include "camera/CameraController.h"
#include "core/EventManager.h"
#include "core/GameEvents.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/base/Log.h"
#include "platform/scene/SceneObject.h"
#include "scenes/AnimalsEntity.h"

BRINDLE_COMPONENT(AnimalsController)

using Brindle::Game::CameraController;

void AnimalsController::Fields(Platform::FieldVisitor& v) {
    v("VerticalZoomOffset", VerticalZoomOffset);
    v("PerformanceDuration", PerformanceDuration);
}

void AnimalsController::Init() {
    animals.clear();
    for (AnimalsEntity* animal : Owner()->GetComponentsInChildren<AnimalsEntity>(true)) animals.emplace_back(animal);
    // Every animal listens before the controller does: a start event blocks them all first.
    for (auto& animal : animals) animal->Init();
    // Each play scene asks for the main mix once more here, right after its game mode did.
    EventManager::TriggerEvent(std::make_shared<GameEvent_MusicTransition>(Enviroment::Main, soundTransitionTime));
    EventManager::AddListener(
        EventManager::EventDelegate<GameEvent_StartAnimalPerformance>::Bind(this, &AnimalsController::StartPerformance));
    initialized_ = true;
}

void AnimalsController::OnDestroy() {
    EventManager::RemoveListener(
        EventManager::EventDelegate<GameEvent_StartAnimalPerformance>::Bind(this, &AnimalsController::StartPerformance));
}

void AnimalsController::StartPerformance(GameEvent_StartAnimalPerformance& startEvent) {
    StartSequence(cStartPerformance(Keep(startEvent)));
}

namespace {
// The performing animal, or null with an error line (an event raised by other code may name none,
// and an animal may be destroyed while it performs). The step that needs it is then skipped; the
// timeline goes on, so the end event still comes and every animal is freed.
AnimalsEntity* Performer(const GameEvent_StartAnimalPerformance& e, const char* step) {
    AnimalsEntity* animal = e.animal.Get();
    if (!animal) Platform::Debug::LogError(std::string("AnimalsController: no performing animal at ") + step);
    return animal;
}
}  // namespace

Platform::Sequence AnimalsController::cStartPerformance(std::shared_ptr<GameEvent_StartAnimalPerformance> startEvent) {
    // 1. At once: the camera towards the animal, the music to the performance mix.
    if (AnimalsEntity* animal = Performer(*startEvent, "the camera move")) {
        auto to = std::make_shared<CameraSetting>();  // moveDuration -1, useAnimationEase true
        to->pos = animal->Owner()->Position() + Platform::Vector3::Up() * VerticalZoomOffset;
        to->rot = Platform::Quaternion::Identity();
        to->cameraSize = AnimalDefaultCaeraSize;
        EventManager::TriggerEvent(std::make_shared<GameEvent_MoveCamera>(to));
    }
    EventManager::TriggerEvent(std::make_shared<GameEvent_MusicTransition>(Enviroment::Secondary, soundTransitionTime));
    co_await Platform::WaitSeconds(CameraController::cameraMove_duration);

    // 2. The camera has arrived: the animal performs, its name shows, it speaks.
    if (AnimalsEntity* animal = Performer(*startEvent, "the performance start")) {
        animal->StartPerformance();
        EventManager::TriggerEvent(std::make_shared<GameEvent_ShownAnimalName>(animal->nameLiteral));
        animal->PlayVoice();
    }
    co_await Platform::WaitSeconds(PerformanceDuration);

    // 3. The end: back to idle with a laugh; caption, camera and music return.
    if (AnimalsEntity* animal = Performer(*startEvent, "the performance end")) {
        animal->EndPerformance();
        animal->PlayLaugh();
    }
    EventManager::TriggerEvent(std::make_shared<GameEvent_HideAnimalName>());
    EventManager::TriggerEvent(std::make_shared<GameEvent_MoveCameraDefault>());
    EventManager::TriggerEvent(std::make_shared<GameEvent_MusicTransition>(Enviroment::Main, soundTransitionTime));
    co_await Platform::WaitSeconds(CameraController::cameraMove_duration);

    // 4. The camera is back: every animal takes presses again.
    EventManager::TriggerEvent(std::make_shared<GameEvent_EndAnimalPerformance>());
}

/*
 * Collects the active animals once, then raises a start event for each in turn, on a fixed beat
 * that does not wait for a performance to end.
 */
#include "capture/RecordVideo_SceneRules_Animals.h"

#include <memory>

#include "core/EventManager.h"
#include "core/GameEvents.h"
#include "platform/base/Log.h"
#include "platform/scene/Runtime.h"
#include "platform/scene/SceneObject.h"
#include "scenes/AnimalsController.h"
#include "scenes/AnimalsEntity.h"

void RecordVideo_SceneRules_Animals::InitData() {
    // Cleared first, so a second call rebuilds the list instead of doubling it.
    animals.clear();
    Platform::Runtime* runtime = Platform::Runtime::Current();
    AnimalsController* controller = runtime ? runtime->FindComponentInAllScenes<AnimalsController>(true) : nullptr;
    if (!controller) return;
    for (AnimalsEntity* animal : controller->Owner()->GetComponentsInChildren<AnimalsEntity>(false))
        animals.emplace_back(animal);
}

Platform::Sequence RecordVideo_SceneRules_Animals::Play() {
    if (animals.empty()) {
        Platform::Debug::LogError("RecordVideo_SceneRules_Animals: no active animals in the scene; nothing to play");
        co_return;
    }
    co_await Platform::WaitSeconds(secondsWaitBeforeStart);
    // The remainder wraps the count: three animals go 0, 1, 2, 0, at 3, 13, 23 and 33 s. The empty
    // check above keeps it from dividing by zero.
    for (size_t animalCont = 0;; ++animalCont) {
        EventManager::TriggerEvent(
            std::make_shared<GameEvent_StartAnimalPerformance>(animals[animalCont % animals.size()]));
        co_await Platform::WaitSeconds(secondsBetweenAnimals);
    }
}

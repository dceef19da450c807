/*
 * Works by reaction: InitData takes the snapshot and joins the bus, and each end-of-performance
 * event then starts a bounce sequence on the scene's controller. That sequence closes by asking
 * for a new performance, whose end event closes the loop.
 */
#include "capture/RecordVideo_SceneRules_Numbers.h"

#include <memory>

#include "core/EventManager.h"
#include "core/GameEvents.h"
#include "platform/base/Log.h"
#include "platform/scene/Runtime.h"
#include "platform/scene/SceneObject.h"
#include "scenes/NumberEntity.h"
#include "scenes/NumbersController.h"

RecordVideo_SceneRules_Numbers::~RecordVideo_SceneRules_Numbers() {
    // A rule dropped before InitData, such as one made just to test a scene name, has no listener
    // to remove.
    if (subscribed_)
        EventManager::RemoveListener(EventManager::EventDelegate<GameEvent_NumbersResetVisibility>::Bind(
            this, &RecordVideo_SceneRules_Numbers::OnShowNumbersEnd));
}

void RecordVideo_SceneRules_Numbers::InitData() {
    numbers.clear();
    Platform::Runtime* runtime = Platform::Runtime::Current();
    NumbersController* controller = runtime ? runtime->FindComponentInAllScenes<NumbersController>(true) : nullptr;
    numbersController = controller;
    if (controller)
        for (NumberEntity* number : controller->Owner()->GetComponentsInChildren<NumberEntity>(false))
            numbers.emplace_back(number);
    // Joins the bus even when no controller was found; the listener then logs an error at each
    // end.
    EventManager::AddListener(EventManager::EventDelegate<GameEvent_NumbersResetVisibility>::Bind(
        this, &RecordVideo_SceneRules_Numbers::OnShowNumbersEnd));
    subscribed_ = true;
}

// The co_return is what makes this a coroutine, so the caller gets a real, empty sequence to run.
Platform::Sequence RecordVideo_SceneRules_Numbers::Play() { co_return; }

void RecordVideo_SceneRules_Numbers::OnShowNumbersEnd(GameEvent_NumbersResetVisibility&) {
    NumbersController* controller = numbersController.Get();
    if (!controller) {
        Platform::Debug::LogError("RecordVideo_SceneRules_Numbers: no NumbersController to run the bounces on");
        return;
    }
    controller->StartSequence(PostNumberShow());
}

Platform::Sequence RecordVideo_SceneRules_Numbers::PostNumberShow() {
    // A destroyed number still takes its 5 s, and the last one is followed by a wait too. With ten
    // numbers the hiding comes 50 s after the first bounce and the new performance at 52 s.
    for (size_t i = 0; i < numbers.size(); ++i) {
        if (NumberEntity* number = numbers[i].Get()) number->MakeBounce();
        co_await Platform::WaitSeconds(secondsWaitBetweenPostBounces);
    }
    EventManager::TriggerEvent(std::make_shared<GameEvent_NumbersForceHide>());
    co_await Platform::WaitSeconds(secondsWaitAfterEverything);
    EventManager::TriggerEvent(std::make_shared<GameEvent_NumbersForceStartPerformance>());
}

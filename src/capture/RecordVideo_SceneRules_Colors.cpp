/*
 * Collects the active colours once, then walks them in an endless circle, calling the entity
 * directly for the bounce and going through an event for the performance.
 */
#include "capture/RecordVideo_SceneRules_Colors.h"

#include <memory>

#include "core/EventManager.h"
#include "core/GameEvents.h"
#include "platform/base/Log.h"
#include "platform/scene/Runtime.h"
#include "platform/scene/SceneObject.h"
#include "scenes/ColorEntity.h"
#include "scenes/ColorsController.h"

void RecordVideo_SceneRules_Colors::InitData() {
    // Cleared first, so a second call starts a fresh list; it stays empty when there is no runtime
    // or controller.
    colors.clear();
    Platform::Runtime* runtime = Platform::Runtime::Current();
    ColorsController* controller = runtime ? runtime->FindComponentInAllScenes<ColorsController>(true) : nullptr;
    if (!controller) return;
    for (ColorEntity* color : controller->Owner()->GetComponentsInChildren<ColorEntity>(false)) colors.emplace_back(color);
}

Platform::Sequence RecordVideo_SceneRules_Colors::Play() {
    if (colors.empty()) {
        Platform::Debug::LogError("RecordVideo_SceneRules_Colors: no active colours in the scene; nothing to play");
        co_return;
    }
    co_await Platform::WaitSeconds(secondsWaitBeforeStart);
    // With two colours the bounces come at 3, 14 and 25 s and the performances at 4, 15 and 26 s,
    // the third pair being the first colour again. The remainder needs a list that is not empty,
    // which the check above ensures.
    for (size_t colorCount = 0;; ++colorCount) {
        size_t colorNumber = colorCount % colors.size();
        // A colour destroyed since the snapshot neither bounces nor performs; its turn is kept.
        if (ColorEntity* color = colors[colorNumber].Get()) color->MakeBounce();
        co_await Platform::WaitSeconds(secondsWaitAfterColorBounce);
        EventManager::TriggerEvent(std::make_shared<GameEvent_StartColorPerformance>(colors[colorNumber]));
        co_await Platform::WaitSeconds(secondsBetweenColors);
    }
}

#pragma once
// The Colors scene plays itself: 3.0 s after Play starts the first colour bounces, 1.0 s later it
// performs, and 10.0 s after that the next colour bounces (so colours start 11.0 s apart), in
// scene order, starting over after the last.
//
// The start event goes straight to the Colors controller: no button sound is played and the
// colours' block is not consulted, so a performance longer than the gap overlaps the next one.
#include <vector>

#include "capture/RecordVideo_SceneRules.h"
#include "platform/scene/Ref.h"

class ColorEntity;

class RecordVideo_SceneRules_Colors : public RecordVideo_SceneRules {
public:
    // The scene's ColorsController (first found in the loaded scenes): the ColorEntity components
    // on its object and its active descendants, depth-first. Nothing when there is no controller.
    void InitData() override;
    // Waits secondsWaitBeforeStart, then forever: MakeBounce on the next colour, waits
    // secondsWaitAfterColorBounce, raises GameEvent_StartColorPerformance naming it, waits
    // secondsBetweenColors. With no colours it logs one error line and ends at once.
    Platform::Sequence Play() override;

    float secondsWaitBeforeStart = 3.0f;
    float secondsBetweenColors = 10.0f;
    float secondsWaitAfterColorBounce = 1.0f;
    std::vector<Platform::Ref<ColorEntity>> colors;
};

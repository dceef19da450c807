#pragma once
// The Animals scene plays itself: 3.0 s after Play starts the first animal performs, then the
// next one every 10.0 s, in scene order, starting over after the last.
//
// The start event goes straight to the Animals controller: no button sound is played and the
// animals' block is not consulted, so a performance longer than the gap overlaps the next one.
#include <vector>

#include "capture/RecordVideo_SceneRules.h"
#include "platform/scene/Ref.h"

class AnimalsEntity;

class RecordVideo_SceneRules_Animals : public RecordVideo_SceneRules {
public:
    // The scene's AnimalsController (first found in the loaded scenes): the AnimalsEntity
    // components on its object and its active descendants, depth-first. Nothing when there is no
    // controller.
    void InitData() override;
    // Waits secondsWaitBeforeStart, then forever: raises GameEvent_StartAnimalPerformance naming
    // the next animal and waits secondsBetweenAnimals. With no animals it logs one error line and
    // ends at once.
    Platform::Sequence Play() override;

    float secondsWaitBeforeStart = 3.0f;
    float secondsBetweenAnimals = 10.0f;
    std::vector<Platform::Ref<AnimalsEntity>> animals;
};

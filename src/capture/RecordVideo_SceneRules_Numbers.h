#pragma once
// The Numbers scene plays itself: it starts its counting performance on its own, so Play does
// nothing; the rule takes over at the end of each performance. Then every number of the snapshot
// bounces in turn, 5.0 s apart (after a performance a number speaks as it bounces), all numbers
// are hidden, and 2.0 s later a new performance starts, whose end brings the bounces again: the
// recording loops for as long as the scene runs.
#include <vector>

#include "capture/RecordVideo_SceneRules.h"
#include "platform/scene/Ref.h"

class GameEvent_NumbersResetVisibility;
class NumberEntity;
class NumbersController;

class RecordVideo_SceneRules_Numbers : public RecordVideo_SceneRules {
public:
    // The listener is never removed while the rule lives; a rule destroyed before its scene's
    // bus takes it away, so the bus never calls a rule that is gone.
    ~RecordVideo_SceneRules_Numbers() override;
    // numbersController = the scene's NumbersController; numbers = its NumberEntity components on
    // active objects, depth-first (every number hides itself in its Init, so only those showing
    // now are taken); listens for GameEvent_NumbersResetVisibility from now on, never stopping.
    // Call it once.
    void InitData() override;
    // Ends at once.
    Platform::Sequence Play() override;

    // Listener: starts PostNumberShow on numbersController (the rule is no component and owns no
    // sequence), so the bounces end with the controller. The first bounce runs at once, inside
    // the event's delivery.
    void OnShowNumbersEnd(GameEvent_NumbersResetVisibility& e);
    // MakeBounce on each number, secondsWaitBetweenPostBounces apart; GameEvent_NumbersForceHide;
    // secondsWaitAfterEverything; GameEvent_NumbersForceStartPerformance.
    Platform::Sequence PostNumberShow();

    float secondsWaitBeforeStart = 3.0f;  // never read
    float secondsWaitBetweenPostBounces = 5.0f;
    float secondsWaitAfterEverything = 2.0f;
    Platform::Ref<NumbersController> numbersController;
    std::vector<Platform::Ref<NumberEntity>> numbers;

private:
    bool subscribed_ = false;
};

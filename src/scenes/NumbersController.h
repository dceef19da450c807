#pragma once
// The Numbers scene's controller, started by GameMode_Numbers. It gathers the number figures and
// the performing animal below its own object and plays the counting performance by itself:
//
//   0                 (a plain 1.0 s wait that presses do not shorten)
//   1.0               animal "Start"; the press flag is cleared; then for each number i in order,
//                     from its appearance at s:
//     s               number i comes forward at performanceStartPosition ("Start", scale 0)
//     s + D           its voice
//     s + P           "ToIdle"; it glides to numberEndPositions[i] for R
//     s + P + R       the press flag is cleared; the next number comes forward
//   1.0 + n(P + R)    GameEvent_NumbersResetVisibility (the animal gets no "End")
//
// D, P and R are NumbervoiceDelay, PerformanceDuration and RetireNumberDuration of showValues,
// read when each wait starts; all waits are game time. A press on the stage (the primary pointer's
// button going down, a touch included) sets ClickedToSkipNumber, which ends the current wait and
// every remaining wait of the current number at once: its voice still plays, it is still sent to
// its place, and the next number comes forward while it glides. A number without an end place
// (fewer places than numbers, or a place that is gone) is still sent away, but stays where it came
// forward. Every GameEvent_NumbersForceStartPerformance starts one more performance; none is
// stopped (they end with this object).
#include <memory>
#include <vector>

#include "platform/base/Math.h"
#include "platform/scene/Component.h"
#include "platform/scene/Fields.h"
#include "platform/scene/Ref.h"
#include "platform/scene/Sequence.h"

class AnimalsEntity;
class GameEvent_NumbersForceStartPerformance;
class NumberEntity;
class NumberShowValues;

namespace Platform {
class SceneObject;
}

class NumbersController : public Platform::Component {
public:
    void Fields(Platform::FieldVisitor& v) override;
    // Resolves showValues from its asset path unless it was given directly.
    void OnCreate() override;
    void OnDestroy() override;  // stops listening

    // Called once by GameMode_Numbers on scene start, in this order: listens for the force-start
    // event; gathers every NumberEntity on this object and its descendants (inactive ones too,
    // depth-first: the performance order) and initializes each (each hides itself); finds the
    // first AnimalsEntity on this object or its active descendants and initializes it; logs a
    // count mismatch of numbers and end places; asks for the Main mix; starts cStartPerformance.
    void Init();
    bool Initialized() const { return initialized_; }

    // Each frame: a press of the primary pointer (touch included) sets ClickedToSkipNumber, unless
    // a dialog stands or the press goes to a user-interface element (the exit button, a dialog's
    // buttons). Nothing here clears it; only the performance does.
    void OnFrame() override;

    // Listener: starts one more cStartPerformance; one already running goes on.
    void ForceStartPerformance(GameEvent_NumbersForceStartPerformance& e);

    // Editor-set: its world position is where every number comes forward.
    Platform::Ref<Platform::SceneObject> performanceStartPosition;
    // Editor-set: element i is the place of the i-th number.
    std::vector<Platform::Ref<Platform::SceneObject>> numberEndPositions;
    // Editor-set by asset path ("settings/NumberShowValues"): the performance's waits.
    std::shared_ptr<const NumberShowValues> showValues;
    // The scene's numbers in performance order, and the performer; gathered by Init.
    std::vector<Platform::Ref<NumberEntity>> numbers;
    Platform::Ref<AnimalsEntity> animal;
    // Set by a press; ends every wait of the current number at once.
    bool ClickedToSkipNumber = false;

    // Game seconds between the scene start and the animal's "Start"; presses do not shorten it.
    static constexpr float performanceStartDelay = 1.0f;
    // Seconds passed with the music transition asked for in Init.
    static constexpr float soundTransitionTime = 1.0f;

private:
    Platform::Sequence cStartPerformance();
    // Waits waitTime game seconds, or less: ends at the first step at which ClickedToSkipNumber
    // is set or the remaining time is not above 0 (so at once for a wait of 0 or less, or while
    // the flag is set).
    Platform::Sequence WaitTimeOrClick(float waitTime);
    static bool DialogStands();
    // Whether the front-most thing at that screen point is a user-interface element.
    static bool PressesTheGui(Platform::Vector2 screen);
    // The end place of the i-th number, or null when there is none.
    Platform::SceneObject* EndPositionFor(size_t i) const;

    Platform::AssetPath showValuesPath_;
    bool initialized_ = false;
};

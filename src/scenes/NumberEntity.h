#pragma once
// One number figure of the Numbers scene. The NumbersController presents it (StartPerformance),
// has it speak (PlayVoice) and sends it to its place (EndPerformance: a glide over the shared
// NumberShowValues' RetireNumberDuration, shaped by its translateCurve). A press on it is taken
// once every 2.0 game seconds: it bounces once it has been sent to its place and speaks once the
// whole count has ended (MakeBounce).
//
// Animation triggers on the figure's animator: "Start" (grows from scale 0 with a pop), "ToIdle"
// (settles to its resting size as it leaves), "End" (shrinks away; the object stays active) and
// "Bounce".
#include <memory>

#include "platform/scene/Component.h"
#include "platform/scene/Fields.h"
#include "platform/scene/Ref.h"
#include "platform/scene/Sequence.h"

class GameEvent_NumbersResetVisibility;
class GameEvent_NumbersForceHide;
class NumberShowValues;

namespace Platform {
class Animator;
class AudioSource;
class SceneObject;
}  // namespace Platform

class NumberEntity : public Platform::Component {
public:
    void Fields(Platform::FieldVisitor& v) override;
    // Resolves showValues from its asset path unless it was given directly.
    void OnCreate() override;
    void OnDestroy() override;  // stops listening

    // Called once by the controller: finds its transform and animator (on its own object, else
    // its active descendants), listens for the reset and force-hide events, then hides itself
    // at once (HideDirect).
    void Init();

    // Listener: the whole count has ended; from now on a press makes the number speak.
    void OnPerformanceVisibilityReset(GameEvent_NumbersResetVisibility& e);
    // Listener: HideAnimated.
    void OnForceHide(GameEvent_NumbersForceHide& e);

    // Trigger "End"; the object stays active.
    void HideAnimated();
    // Deactivates the object at once.
    void HideDirect();
    // Plays audioVoice.
    void PlayVoice();
    // In this order: moves to the world position of showStartPosition, local scale (0, 0, 0),
    // activates the object, trigger "Start", and clears ended_entity and ended_all.
    void StartPerformance(Platform::SceneObject* showStartPosition);
    // Trigger "ToIdle", then (unless this number has been destroyed) the glide cGoToPosition
    // towards destiny, and ended_entity = true. With no destiny (a number without an end place)
    // there is no glide: the number stays where it is, and is still marked as sent.
    void EndPerformance(Platform::SceneObject* destiny);

    // A press (not blocked) calls MakeBounce and starts the 2.0 s block, whether or not the
    // bounce showed anything.
    bool HandlesPointer() const override { return true; }
    void OnPress(Platform::Vector2 screen) override;
    // Two independent tests: after the whole count it speaks; once sent to its place it
    // bounces. Both false: nothing happens.
    void MakeBounce();

    bool EndedEntity() const { return ended_entity; }
    bool EndedAll() const { return ended_all; }
    bool BlockClick() const { return block_click; }
    Platform::Animator* GetAnimator() const;

    // Editor-set: speaks the number (clip assigned in the data).
    Platform::Ref<Platform::AudioSource> audioVoice;
    // Editor-set by asset path ("settings/NumberShowValues"); the glide's duration and curve.
    std::shared_ptr<const NumberShowValues> showValues;

    // Game seconds a taken press blocks the next one.
    static constexpr float clickBlockDuration = 2.0f;

private:
    // Glides from the current world position towards destiny's current one (read anew each
    // frame, so a moving destiny is followed) for RetireNumberDuration; rests at the last
    // interpolated point, never placed exactly on destiny.
    Platform::Sequence cGoToPosition(Platform::Ref<Platform::SceneObject> destiny);
    // Blocks presses at once, for clickBlockDuration game seconds.
    Platform::Sequence WaitAndEnableClick();

    Platform::Ref<Platform::Animator> _animator;
    Platform::Ref<Platform::SceneObject> _mytrans;
    bool ended_entity = false;
    bool ended_all = false;
    bool block_click = false;
    Platform::AssetPath showValuesPath_;

    void SetTrigger(const char* trigger);
};

#include "scenes/NumberEntity.h"

#include "core/EventManager.h"
#include "core/GameEvents.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/base/Log.h"
#include "platform/base/Math.h"
#include "platform/scene/SceneObject.h"
#include "platform/base/Time.h"
#include "scenes/NumberShowValues.h"

BRINDLE_COMPONENT(NumberEntity)

using Platform::SceneObject;
using Platform::Vector3;

void NumberEntity::Fields(Platform::FieldVisitor& v) {
    v("audioVoice", audioVoice);
    v("showValues", showValuesPath_);
}

void NumberEntity::OnCreate() {
    if (!showValues && !showValuesPath_.empty()) showValues = NumberShowValues::Shared(showValuesPath_.path);
}

void NumberEntity::Init() {
    _mytrans = Owner();
    // Own object first; descendants only while active (depth-first).
    _animator = GetComponent<Platform::Animator>();
    if (!_animator) _animator = Owner()->GetComponentInChildren<Platform::Animator>(false);
    EventManager::AddListener(EventManager::EventDelegate<GameEvent_NumbersResetVisibility>::Bind(
        this, &NumberEntity::OnPerformanceVisibilityReset));
    EventManager::AddListener(
        EventManager::EventDelegate<GameEvent_NumbersForceHide>::Bind(this, &NumberEntity::OnForceHide));
    HideDirect();
}

// Binds the same object and method pairs as Init, so that the manager drops those listeners and
// does not call into a destroyed number.
void NumberEntity::OnDestroy() {
    EventManager::RemoveListener(EventManager::EventDelegate<GameEvent_NumbersResetVisibility>::Bind(
        this, &NumberEntity::OnPerformanceVisibilityReset));
    EventManager::RemoveListener(
        EventManager::EventDelegate<GameEvent_NumbersForceHide>::Bind(this, &NumberEntity::OnForceHide));
}

Platform::Animator* NumberEntity::GetAnimator() const { return _animator.Get(); }

void NumberEntity::OnPerformanceVisibilityReset(GameEvent_NumbersResetVisibility&) { ended_all = true; }

void NumberEntity::OnForceHide(GameEvent_NumbersForceHide&) { HideAnimated(); }

void NumberEntity::SetTrigger(const char* trigger) {
    if (auto* a = _animator.Get())
        a->SetTrigger(trigger);
    else
        Platform::Debug::LogError("NumberEntity: '" + Owner()->Path() + "' has no animator for \"" + trigger + "\"");
}

void NumberEntity::HideAnimated() { SetTrigger("End"); }

void NumberEntity::HideDirect() { Owner()->SetActive(false); }

void NumberEntity::PlayVoice() {
    if (auto* s = audioVoice.Get())
        s->Play();
    else
        Platform::Debug::LogError("NumberEntity: '" + Owner()->Path() + "' has no audioVoice");
}

void NumberEntity::StartPerformance(SceneObject* showStartPosition) {
    if (showStartPosition)
        Owner()->SetPosition(showStartPosition->Position());
    else
        Platform::Debug::LogError("NumberEntity: no start place for '" + Owner()->Path() + "'");
    // Position and scale are set before activation, so a hidden number does not show at its old
    // place or size before "Start" plays.
    Owner()->SetLocalScale(Vector3::Zero());
    Owner()->SetActive(true);
    SetTrigger("Start");
    ended_entity = false;
    ended_all = false;
}

void NumberEntity::EndPerformance(SceneObject* destiny) {
    SetTrigger("ToIdle");
    // A number being destroyed starts nothing (its sequences would end with it anyway).
    const bool alive = !IsDestroyPending() && !Owner()->IsDestroyPending();
    if (destiny && alive) StartSequence(cGoToPosition(Platform::Ref<SceneObject>(destiny)));
    // Set without waiting for the glide to arrive, so a press on a number still moving already
    // bounces it.
    ended_entity = true;
}

Platform::Sequence NumberEntity::cGoToPosition(Platform::Ref<SceneObject> destiny) {
    // 1. At once: the start point and the clock.
    const Vector3 from = Owner()->Position();
    float elapsed = 0;
    // Read once: the asset is shared and read-only.
    const float duration = showValues ? showValues->RetireNumberDuration : 0.0f;
    // Once for the run, not once per number at every glide: the asset's own line says why.
    if (!showValues)
        Platform::Debug::LogErrorOnce(
            "NumberEntity: no showValues to glide with; the numbers go to their places at once");
    // 2. Strictly before the end: the curve gives the parameter, the destination is read anew.
    while (elapsed < duration) {
        SceneObject* to = destiny.Get();
        if (!to) break;  // the end place is gone: stay where the glide got to
        const float t = showValues->translateCurve.Evaluate(elapsed / duration);
        Owner()->SetPosition(Vector3::Lerp(from, to->Position(), t));
        elapsed += Platform::Time::DeltaTime();
        co_await Platform::NextFrame{};
    }
    // 3. No final step: the number rests at the last interpolated point.
}

void NumberEntity::OnPress(Platform::Vector2) {
    if (block_click) return;
    MakeBounce();
    StartSequence(WaitAndEnableClick());
}

// Between being sent off and the end of the count, a number bounces silently. From
// StartPerformance until EndPerformance neither branch runs.
void NumberEntity::MakeBounce() {
    if (ended_all) PlayVoice();
    if (ended_entity) SetTrigger("Bounce");
}

Platform::Sequence NumberEntity::WaitAndEnableClick() {
    block_click = true;
    co_await Platform::WaitSeconds(clickBlockDuration);
    block_click = false;
}

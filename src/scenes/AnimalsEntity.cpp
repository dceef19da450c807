/*
 * Turns a press on an animal into a performance and plays that animal's part in it. OnPress raises
 * the start event, whose listener blocks every initialized animal. The controller's timed sequence
 * then calls back for the "Start" trigger and the voice, later for "End" and the laugh, and its
 * end event clears the block. Init has to run first, since it finds the animator and registers
 * both listeners.
 */
#include "scenes/AnimalsEntity.h"

#include <memory>

#include "core/EventManager.h"
#include "core/GameEvents.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/base/Log.h"
#include "platform/scene/SceneObject.h"

BRINDLE_COMPONENT(AnimalsEntity)

void AnimalsEntity::Fields(Platform::FieldVisitor& v) {
    v("audioVoice", audioVoice);
    v("audioLaugh", audioLaugh);
    v("nameLiteral", nameLiteral);
}

void AnimalsEntity::Init() {
    // Own object first; descendants only while active (depth-first).
    _animator = GetComponent<Platform::Animator>();
    // With no animator in either place, _animator stays null: a press then skips its squash
    // silently, while StartPerformance and EndPerformance log an error.
    if (!_animator) _animator = Owner()->GetComponentInChildren<Platform::Animator>(false);
    EventManager::AddListener(
        EventManager::EventDelegate<GameEvent_StartAnimalPerformance>::Bind(this, &AnimalsEntity::OnPerformanceStarted));
    EventManager::AddListener(
        EventManager::EventDelegate<GameEvent_EndAnimalPerformance>::Bind(this, &AnimalsEntity::OnPerformanceEnded));
}

void AnimalsEntity::OnDestroy() {
    // Both removals bind the same object and methods as Init, so that no delegate to this animal
    // outlives it.
    EventManager::RemoveListener(
        EventManager::EventDelegate<GameEvent_StartAnimalPerformance>::Bind(this, &AnimalsEntity::OnPerformanceStarted));
    EventManager::RemoveListener(
        EventManager::EventDelegate<GameEvent_EndAnimalPerformance>::Bind(this, &AnimalsEntity::OnPerformanceEnded));
}

Platform::Animator* AnimalsEntity::GetAnimator() const { return _animator.Get(); }

void AnimalsEntity::OnPerformanceStarted(GameEvent_StartAnimalPerformance&) { _bloqued = true; }

// The flag is no counter: one end event clears it, however many start events came before.
void AnimalsEntity::OnPerformanceEnded(GameEvent_EndAnimalPerformance&) { _bloqued = false; }

void AnimalsEntity::OnPress(Platform::Vector2) {
    if (_bloqued) return;
    // A touch answers in the same frame: a quick squash (80 ms, back to idle by itself) beside the
    // click sound; the performance proper starts after the camera's glide.
    if (auto* a = _animator.Get()) a->SetTrigger("Press");
    // The click sound first, so it plays before anything of the performance.
    EventManager::TriggerEvent(std::make_shared<GameEvent_PlaySoundClip>("performance_button"));
    // _bloqued is not set here; the event comes back through OnPerformanceStarted, in this animal
    // too.
    EventManager::TriggerEvent(std::make_shared<GameEvent_StartAnimalPerformance>(Platform::Ref<AnimalsEntity>(this)));
}

namespace {
void LogMissing(const AnimalsEntity& animal, const char* what) {
    Platform::Debug::LogError("AnimalsEntity: '" + animal.Owner()->Path() + "' has no " + what);
}
}  // namespace

void AnimalsEntity::StartPerformance() {
    // A missing animator costs the animation only: the controller's sequence still goes on to the
    // caption and the voice.
    if (auto* a = _animator.Get())
        a->SetTrigger("Start");
    else
        LogMissing(*this, "animator");
}

void AnimalsEntity::EndPerformance() {
    if (auto* a = _animator.Get())
        a->SetTrigger("End");
    else
        LogMissing(*this, "animator");
}

void AnimalsEntity::PlayVoice() {
    if (auto* s = audioVoice.Get())
        s->Play();
    else
        LogMissing(*this, "audioVoice");
}

void AnimalsEntity::PlayLaugh() {
    if (auto* s = audioLaugh.Get())
        s->Play();
    else
        LogMissing(*this, "audioLaugh");
}

#pragma once
// One animal of the Animals scene (and the performing animal of the Colors and Numbers scenes).
// It takes the child's press, blocks itself from the start of any animal performance to its end,
// and offers its animation triggers and sounds to whichever controller owns it.
#include <string>

#include "platform/scene/Component.h"
#include "platform/scene/Fields.h"
#include "platform/scene/Ref.h"

class GameEvent_StartAnimalPerformance;
class GameEvent_EndAnimalPerformance;

namespace Platform {
class Animator;
class AudioSource;
}  // namespace Platform

class AnimalsEntity : public Platform::Component {
public:
    void Fields(Platform::FieldVisitor& v) override;

    // Called once by the controller that owns the animal: finds the animator (on the animal's own
    // object or, failing that, on its active descendants) and starts listening for the start and
    // end events of every animal performance.
    void Init();
    void OnDestroy() override;  // stops listening

    // Every animal blocks on any start event, whichever animal it names, and frees on any end.
    void OnPerformanceStarted(GameEvent_StartAnimalPerformance& e);
    void OnPerformanceEnded(GameEvent_EndAnimalPerformance& e);

    // A press while blocked does nothing at all. Otherwise it asks for "performance_button" and
    // then raises the start event naming this animal (which blocks every animal before it returns).
    bool HandlesPointer() const override { return true; }
    void OnPress(Platform::Vector2 screen) override;

    // The animator's "Start" and "End" triggers, and the two sounds; nothing else.
    void StartPerformance();
    void EndPerformance();
    void PlayVoice();
    void PlayLaugh();

    bool Bloqued() const { return _bloqued; }
    // The animator found by Init (null before it, or when the animal has none).
    Platform::Animator* GetAnimator() const;

    // Editor-set: the sources that play the animal's cry and laugh (clips assigned in the data).
    Platform::Ref<Platform::AudioSource> audioVoice;
    Platform::Ref<Platform::AudioSource> audioLaugh;

private:
    bool _bloqued = false;
    Platform::Ref<Platform::Animator> _animator;

public:
    // Editor-set: locale key of the animal's name ("animal_cow"), looked up by the screen GUI.
    std::string nameLiteral;
};

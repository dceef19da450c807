#pragma once
// One colour on screen in the Colors scene. It tints its picture with its colour, takes the
// child's press, and hides and shows itself around every colour performance, whichever colour
// performs:
//
//   ready      _bloqued false, collider on          (after Init; 0.5 s after an end event)
//   performing _bloqued true, collider off, "Hide"  (from any start event)
//   returning  _bloqued false, collider off, "Show" (from any end event, for 0.5 s)
//
// Scene data ("type": "ColorEntity", on the object that carries the Animator and the collider):
//   "colorDefinition"   the colour's data asset ("colors/red", see ColorDefinition.h)
//   "paintable"         the SpriteRenderer tinted with the colour (drawn white or light grey)
//   "audioSourceVoice"  the AudioSource that speaks the colour's name
#include <memory>
#include <optional>
#include <string>

#include "platform/scene/Component.h"
#include "platform/scene/Fields.h"
#include "platform/base/Math.h"
#include "platform/scene/Ref.h"
#include "platform/scene/Sequence.h"
#include "scenes/ColorDefinition.h"

class GameEvent_StartColorPerformance;
class GameEvent_EndColorPerformance;

namespace Platform {
class Animator;
class AudioSource;
class BoxCollider2D;
class SpriteRenderer;
}  // namespace Platform

class ColorEntity : public Platform::Component {
public:
    void Fields(Platform::FieldVisitor& v) override;
    // Resolves the colour's data asset from the scene data (an error line when it is missing).
    void OnCreate() override;

    // Called once by the ColorsController, in this order: finds the collider and the animator on
    // this entity's own object (descendants are not searched); creates the 0.5 s wait it reuses
    // for every re-enabling; tints `paintable` with EngineColor; gives `audioSourceVoice` the
    // colour's voice in the language chosen now; listens for the start and end events.
    void Init();
    void OnDestroy() override;  // stops listening

    // Every colour reacts to every start and end event, whichever colour they name.
    void OnPerformanceStarted(GameEvent_StartColorPerformance& e);  // blocked, "Hide", collider off
    void OnPerformanceEnded(GameEvent_EndColorPerformance& e);      // unblocked, "Show", collider on 0.5 s later

    // A press while blocked does nothing at all. Otherwise, in this order: asks for
    // "performance_button", bounces, raises the start event naming this colour (which blocks
    // every colour before it returns).
    bool HandlesPointer() const override { return true; }
    void OnPress(Platform::Vector2 screen) override;

    // The animator's "Bounce" trigger.
    void MakeBounce();
    // Plays `audioSourceVoice` (the colour's name).
    void PlayVoice();
    // Public operations for the performance's callers; they do nothing.
    void StartPerformance() {}
    void EndPerformance() {}

    // The colour: the gradient at time 0 (white without a definition).
    Platform::Color EngineColor() const;
    // The locale key of the colour's name (empty without a definition).
    std::string NameLiteral() const;
    bool Bloqued() const { return _bloqued; }
    Platform::Animator* GetAnimator() const;
    Platform::BoxCollider2D* GetCollider() const;

    // Editor-set: the colour this entity stands for (resolved from its asset path on creation;
    // code may set it directly before Init).
    std::shared_ptr<const ColorDefinition> colorDefinition;
    Platform::Ref<Platform::SpriteRenderer> paintable;
    Platform::Ref<Platform::AudioSource> audioSourceVoice;

private:
    Platform::Sequence DelayedColliderEnable();

    Platform::AssetPath colorDefinitionPath_;
    bool _bloqued = false;
    // Game seconds between an end event and the collider's re-enabling; made once by Init.
    std::optional<Platform::WaitSeconds> colliderEnableWaitTime;
    Platform::Ref<Platform::Animator> _animator;
    Platform::Ref<Platform::BoxCollider2D> _collider;

public:
    static constexpr float kColliderEnableDelay = 0.5f;
    const Platform::WaitSeconds* ColliderEnableWait() const { return colliderEnableWaitTime ? &*colliderEnableWaitTime : nullptr; }
};

#pragma once
// A touch effect on a user-interface element (usually one covering the whole screen behind the
// menu): while a finger touches and drags over it, a particle effect follows the finger and a
// sound plays; when the finger lifts, the effect stops emitting (its particles live out their
// lifetime) and the sound stops. The effect is one instance of _particleBaseobject, made on
// creation as a child of this object and kept for the spawner's lifetime. Pointer positions are
// turned into world points through the scene's main camera; only x and y follow the finger, the
// effect keeps its own z.
#include "platform/audio/AudioSource.h"
#include "platform/scene/Component.h"
#include "platform/scene/Fields.h"
#include "platform/base/Math.h"
#include "platform/render/ParticleSystem.h"
#include "platform/scene/Ref.h"
#include "platform/scene/SceneObject.h"

class ScreenFlowerTouchSpawner : public Platform::Component {
public:
    void Fields(Platform::FieldVisitor& v) override;
    void OnCreate() override;
    bool HandlesPointer() const override { return true; }
    bool HandlesRelease() const override { return true; }
    void OnPress(Platform::Vector2 screen) override;
    void OnDrag(Platform::Vector2 screen) override;
    void OnRelease(Platform::Vector2 screen) override;

    // World positions (z unused). Start moves the effect there and plays it and the sound; Move
    // only moves it; End stops both (harmless when they are stopped already).
    void StartShow(Platform::Vector3 position);
    void MoveShow(Platform::Vector3 position);
    void EndShow();

    // ---- editor-set ----
    Platform::TemplateRef _particleBaseobject;      // a scene object with a particle system
    Platform::Ref<Platform::AudioSource> _audiosource;  // its clip and looping are authored

    // ---- the effect instance ----
    Platform::Ref<Platform::SceneObject> _currentGO;
    Platform::Ref<Platform::SceneObject> _currentTransform;
    Platform::Ref<Platform::ParticleSystem> _currentParticles;

private:
    // The pointer's screen position as a world point of the main camera; false without one.
    bool ScreenToWorld(Platform::Vector2 screen, Platform::Vector3& world) const;
    void MoveEffectTo(Platform::Vector3 position);
};

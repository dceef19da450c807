/*
 * Turns press, drag and release into start, move and stop of one reused particle effect and a
 * sound. Press and drag pass through ScreenToWorld and do nothing without a main camera, while
 * release needs no position and so works without one. The effect and the sound are each optional
 * at run time: the null checks let one work without the other.
 */
#include "camera/ScreenFlowerTouchSpawner.h"

#include "platform/audio/AudioSource.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/base/Log.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/Camera.h"
#include "platform/scene/Runtime.h"
#include "platform/scene/SceneObject.h"

BRINDLE_COMPONENT(ScreenFlowerTouchSpawner)

void ScreenFlowerTouchSpawner::Fields(Platform::FieldVisitor& v) {
    v("_particleBaseobject", _particleBaseobject);
    v("_audiosource", _audiosource);
}

void ScreenFlowerTouchSpawner::OnCreate() {
    if (!_particleBaseobject) {
        Platform::Debug::LogError("ScreenFlowerTouchSpawner: _particleBaseobject is not set on '" + Owner()->name + "'");
        return;
    }
    Platform::SceneObject* effect = Platform::Runtime::Current()->Instantiate(_particleBaseobject, Owner());
    if (!effect) return;  // Instantiate logged why
    _currentGO = effect;
    _currentTransform = effect;
    _currentParticles = effect->GetComponent<Platform::ParticleSystem>();
    // Keeps the new instance stopped until StartShow plays it.
    if (_currentParticles)
        _currentParticles->Stop(true, false);
    else
        Platform::Debug::LogError("ScreenFlowerTouchSpawner: the effect '" + _particleBaseobject.name +
                                  "' has no ParticleSystem on its root");
    // At the owner's origin the effect takes the owner's depth, which MoveEffectTo then preserves.
    effect->SetLocalPosition({0, 0, 0});
}

bool ScreenFlowerTouchSpawner::ScreenToWorld(Platform::Vector2 screen, Platform::Vector3& world) const {
    Platform::Camera* camera = Platform::Camera::Main();
    if (!camera) {
        Platform::Debug::LogError("ScreenFlowerTouchSpawner: no main camera to place the effect");
        return false;
    }
    world = camera->ScreenToWorld(screen);
    return true;
}

// Does nothing when OnCreate made no effect. With the effect at z 5, a position of (3, 2, -10)
// moves it to (3, 2, 5).
void ScreenFlowerTouchSpawner::MoveEffectTo(Platform::Vector3 position) {
    if (!_currentTransform) return;
    float z = _currentTransform->Position().z;
    _currentTransform->SetPosition({position.x, position.y, z});
}

// The move comes before Play so that emission begins under the finger and not where the last touch
// ended.
void ScreenFlowerTouchSpawner::StartShow(Platform::Vector3 position) {
    MoveEffectTo(position);
    if (_currentParticles) _currentParticles->Play(true);
    if (_audiosource) _audiosource->Play();
}

void ScreenFlowerTouchSpawner::MoveShow(Platform::Vector3 position) { MoveEffectTo(position); }

void ScreenFlowerTouchSpawner::EndShow() {
    if (_currentParticles) _currentParticles->Stop(true, true);
    if (_audiosource) _audiosource->Stop();
}

void ScreenFlowerTouchSpawner::OnPress(Platform::Vector2 screen) {
    Platform::Vector3 world;
    if (ScreenToWorld(screen, world)) StartShow(world);
}

void ScreenFlowerTouchSpawner::OnDrag(Platform::Vector2 screen) {
    Platform::Vector3 world;
    if (ScreenToWorld(screen, world)) MoveShow(world);
}

// The release point is ignored, so the effect stops where the last press or drag left it.
void ScreenFlowerTouchSpawner::OnRelease(Platform::Vector2) { EndShow(); }

#pragma once
// Particle emitters: a fixed pool of particles, emitted over time and in bursts, moved with
// gravity, drawn as quads (coloured now, textured once `sprite` is drawn by the backend).
//
// Scene data (every field optional):
//   { "type": "ParticleSystem", "playOnAwake": true, "loop": true, "duration": 5,
//     "maxParticles": 1000, "seed": 1, "rateOverTime": 10,
//     "bursts": [ { "time": 0, "count": 30, "cycles": 1, "interval": 0 } ],
//     "startLifetime": [1, 2], "startSpeed": [2, 3], "startSize": [0.2, 0.3],
//     "startRotation": [0, 360], "angularVelocity": [-90, 90],
//     "coneAngle": 25, "shapeRadius": 0, "gravity": [0, -9.8],
//     "startColorMode": 0, "startColor": "#FFFFFF", "startColorGradient": {...},
//     "sizeOverLifetime": [[0, 1], [1, 0]], "colorOverLifetime": {...},
//     "worldSpace": true, "sortingOrder": 0, "sprite": "" }
//
// Ranges ([min, max]) draw a uniform value per particle. Particles leave along the object's up
// direction (+y rotated with it), spread up to `coneAngle` degrees to either side (180: every
// direction), from a random point within `shapeRadius` of the object's position. Speeds in world
// units per second, gravity in world units per second squared, sizes in world units, angles in
// degrees. `sizeOverLifetime` multiplies the start size and `colorOverLifetime` the start colour,
// both over the particle's normalized age 0..1 (an empty curve or gradient leaves them alone). With
// `startColorMode` 1 each particle draws its start colour from `startColorGradient` at a uniform
// random time in [0, 1]; with 0 all take `startColor`.
//
// Timing: systems advance in frame step 5 (AnimationDriver.h) in game time, so they freeze while
// the time scale is 0. A cycle lasts `duration` seconds: bursts fire at their times within it and
// `rateOverTime` particles per second are emitted through it; a looping system starts the next
// cycle, one that doesn't stop emitting and stops playing once its last particle has died. New
// particles are spread over the frame (positions along the emitter's path, ages by their emission
// moment), so a moving emitter leaves a continuous trail.
//
// Determinism: each Play from the stopped state reseeds the system's own RandomStream with
// `seed`, so the same seed and the same frame deltas give the same particles. The pool holds
// `maxParticles` particles, allocated when the system first plays (or when maxParticles grows);
// advancing, emitting and drawing allocate nothing. Emission beyond the pool is dropped.
#include <vector>

#include "platform/base/Curve.h"
#include "platform/base/Random.h"
#include "platform/render/RenderModel.h"
#include "platform/render/SpriteRenderer.h"

namespace Platform {

class Camera;

struct ParticleBurst {
    float time = 0;    // seconds into the cycle
    int count = 10;
    int cycles = 1;    // how many times it fires per cycle
    float interval = 0;  // seconds between those
    void Fields(FieldVisitor& v);
};

struct Particle {
    Vector2 position;   // world units (local to the emitter when !worldSpace)
    Vector2 velocity;
    float age = 0;
    float lifetime = 1;
    float startSize = 1;
    float rotation = 0;         // degrees
    float angularVelocity = 0;  // degrees per second
    Color startColor;
};

enum class ParticleColorMode { Color = 0, RandomInGradient = 1 };

class ParticleSystem : public Renderable {
public:
    void Fields(FieldVisitor& v) override;
    void AppendQuads(const Camera& camera, Vector2 screenSize, std::vector<DrawQuad>& out) const override;

    // ---- editor-set ----
    bool playOnAwake = true;
    bool loop = true;
    float duration = 5;
    int maxParticles = 1000;
    int seed = 1;
    float rateOverTime = 10;
    std::vector<ParticleBurst> bursts;
    Vector2 startLifetime{1, 1};
    Vector2 startSpeed{2, 2};
    Vector2 startSize{0.2f, 0.2f};
    Vector2 startRotation{0, 0};
    Vector2 angularVelocity{0, 0};
    float coneAngle = 25;
    float shapeRadius = 0;
    Vector2 gravity{0, 0};
    ParticleColorMode startColorMode = ParticleColorMode::Color;
    Color startColor = Color::White();
    Gradient startColorGradient;
    Curve sizeOverLifetime;
    Gradient colorOverLifetime;
    bool worldSpace = true;
    int sortingOrder = 0;
    AssetPath sprite;

    // ---- control ----
    // Starts emitting from the cycle's beginning (reseeding) unless it is emitting already; with
    // children, the particle systems on every descendant object (inactive ones included) too.
    void Play(bool withChildren = true);
    // Stops emitting. With stopEmitting the live particles live out their lifetime; without it
    // they are cleared at once.
    void Stop(bool withChildren = true, bool stopEmitting = false);
    // Removes every live particle (emission goes on if playing).
    void Clear(bool withChildren = true);
    // Emits `count` particles now, playing or not (the pool permitting).
    void Emit(int count);

    // One fixed colour for new particles, or each one's from a random point of the gradient.
    void SetStartColor(Color c);
    void SetStartColor(const Gradient& g);

    // Playing: from Play until Stop, or, for a system that doesn't loop, until its cycle is over
    // and its last particle has died. Emitting: within a cycle and not stopped.
    bool IsPlaying() const { return playing_; }
    bool IsEmitting() const { return emitting_; }
    // Playing or still showing particles.
    bool IsAlive() const { return playing_ || !particles_.empty(); }
    int ParticleCount() const { return static_cast<int>(particles_.size()); }
    const std::vector<Particle>& Particles() const { return particles_; }
    // Seconds into the current cycle.
    float CycleTime() const { return cycleTime_; }
    // The quad size and colour of a particle now (after size and colour over lifetime).
    float SizeOf(const Particle& p) const;
    Color ColorOf(const Particle& p) const;

    // Moves the simulation on by `delta` seconds. The frame driver calls it; tests may too.
    void Advance(float delta);
    bool UsesUnscaledTime() const { return false; }

    void OnEnable() override;

private:
    void PlaySelf();
    void StopSelf(bool stopEmitting);
    void EnsurePool();
    // Emits one particle `age` seconds old, from the emitter's position at fraction `along` of
    // this frame's path (0: where it was last frame, 1: where it is now).
    void EmitOne(float age, float along);
    Vector2 EmitterPosition() const;
    Vector2 EmitterUp() const;

    std::vector<Particle> particles_;
    std::vector<int> burstFired_;  // per burst: how many of its cycles have fired in this cycle
    RandomStream random_;
    bool playing_ = false;
    bool emitting_ = false;
    bool joined_ = false;
    float cycleTime_ = 0;
    float emitCarry_ = 0;  // fraction of a particle owed by rateOverTime
    Vector2 lastEmitter_;
    bool haveLastEmitter_ = false;
};

}  // namespace Platform

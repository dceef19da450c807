/*
 * Emits particles, moves them step by step and turns them into quads. PlaySelf seeds the random
 * sequence and rewinds the cycle; each Advance then moves the live particles first and afterwards
 * emits what the bursts and the rate owe for that step. Every new particle goes through EmitOne,
 * which catches it up to the end of the step. EnsurePool reserves the storage beforehand, and
 * EmitOne drops what doesn't fit, so the list isn't reallocated during a step.
 */
#include "platform/render/ParticleSystem.h"

#include <cmath>

#include "platform/render/Camera.h"
#include "platform/scene/AnimationDriver.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/SceneObject.h"

BRINDLE_COMPONENT_NAMED(Platform::ParticleSystem, "ParticleSystem")

namespace Platform {

namespace {
// Turns counterclockwise with y up: (1, 0) by 90 degrees gives (0, 1).
Vector2 Rotate(Vector2 v, float degrees) {
    float r = degrees * Mathf::Deg2Rad;
    float c = std::cos(r), s = std::sin(r);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}
}  // namespace

void ParticleBurst::Fields(FieldVisitor& v) {
    v("time", time);
    v("count", count);
    v("cycles", cycles);
    v("interval", interval);
}

void ParticleSystem::Fields(FieldVisitor& v) {
    v("playOnAwake", playOnAwake);
    v("loop", loop);
    v("duration", duration);
    v("maxParticles", maxParticles);
    v("seed", seed);
    v("rateOverTime", rateOverTime);
    v("bursts", bursts);
    v("startLifetime", startLifetime);
    v("startSpeed", startSpeed);
    v("startSize", startSize);
    v("startRotation", startRotation);
    v("angularVelocity", angularVelocity);
    v("coneAngle", coneAngle);
    v("shapeRadius", shapeRadius);
    v("gravity", gravity);
    v("startColorMode", startColorMode);
    v("startColor", startColor);
    v("startColorGradient", startColorGradient);
    v("sizeOverLifetime", sizeOverLifetime);
    v("colorOverLifetime", colorOverLifetime);
    v("worldSpace", worldSpace);
    v("sortingOrder", sortingOrder);
    v("sprite", sprite);
}

void ParticleSystem::OnEnable() {
    // Joins the driver once, however often the component is switched off and on.
    if (!joined_) {
        joined_ = true;
        AdvanceDriver<ParticleSystem>::Join(this);
    }
    if (playOnAwake && !emitting_) PlaySelf();
}

// ---- control ----
void ParticleSystem::Play(bool withChildren) {
    if (!withChildren || !Owner()) {
        PlaySelf();
        return;
    }
    // Calls PlaySelf rather than Play, so the systems found don't each walk their own children
    // again.
    for (ParticleSystem* p : Owner()->GetComponentsInChildren<ParticleSystem>(true)) p->PlaySelf();
}

void ParticleSystem::Stop(bool withChildren, bool stopEmitting) {
    if (!withChildren || !Owner()) {
        StopSelf(stopEmitting);
        return;
    }
    for (ParticleSystem* p : Owner()->GetComponentsInChildren<ParticleSystem>(true)) p->StopSelf(stopEmitting);
}

void ParticleSystem::Clear(bool withChildren) {
    if (!withChildren || !Owner()) {
        particles_.clear();
        return;
    }
    for (ParticleSystem* p : Owner()->GetComponentsInChildren<ParticleSystem>(true)) p->particles_.clear();
}

void ParticleSystem::PlaySelf() {
    // A system that is still emitting keeps its place in the cycle; stop it first to start over.
    // One that has finished emitting starts again, and its remaining particles live on.
    if (emitting_) return;
    EnsurePool();
    // Going through uint32_t keeps a negative seed from being sign-extended: -1 becomes
    // 4294967295.
    random_.Seed(static_cast<uint64_t>(static_cast<uint32_t>(seed)));
    burstFired_.assign(bursts.size(), 0);
    cycleTime_ = 0;
    emitCarry_ = 0;
    // Forgets where the emitter was before, so the first step doesn't spread particles along a
    // move made while stopped.
    haveLastEmitter_ = false;
    playing_ = true;
    emitting_ = true;
}

void ParticleSystem::StopSelf(bool stopEmitting) {
    // With stopEmitting, the live particles stay and Advance still moves them, although playing_
    // is already false.
    playing_ = false;
    emitting_ = false;
    if (!stopEmitting) particles_.clear();
}

void ParticleSystem::EnsurePool() {
    size_t want = static_cast<size_t>(std::max(0, maxParticles));
    // The capacity only grows. After maxParticles is lowered, the count check in EmitOne keeps the
    // limit.
    if (particles_.capacity() < want) particles_.reserve(want);
}

void ParticleSystem::Emit(int count) {
    EnsurePool();
    // Age 0 and along 1 mean born now, at the emitter's present position. This works whether or
    // not the system is playing.
    for (int i = 0; i < count; ++i) EmitOne(0, 1);
}

void ParticleSystem::SetStartColor(Color c) {
    startColor = c;
    startColorMode = ParticleColorMode::Color;
}

void ParticleSystem::SetStartColor(const Gradient& g) {
    startColorGradient = g;
    startColorMode = ParticleColorMode::RandomInGradient;
}

// ---- simulation ----
Vector2 ParticleSystem::EmitterPosition() const { return Owner() ? Owner()->Position().xy() : Vector2{}; }

// The object's up direction flattened to the xy plane and made unit length; when it points almost
// along z, nothing usable is left and +y stands in.
Vector2 ParticleSystem::EmitterUp() const {
    if (!Owner()) return {0, 1};
    Vector3 up = Owner()->Up();
    Vector2 u{up.x, up.y};
    float m = u.Magnitude();
    return m > Mathf::Epsilon ? u / m : Vector2{0, 1};
}

// `age` is the time in seconds from the emission to the end of the step; `along` is where in the
// step it happened, 0 at its start and 1 at its end.
void ParticleSystem::EmitOne(float age, float along) {
    // Every particle draws the same values in the same order, whatever the settings, so a seed
    // means one sequence of particles.
    float lifetime = random_.Range(startLifetime.x, startLifetime.y);
    float speed = random_.Range(startSpeed.x, startSpeed.y);
    float size = random_.Range(startSize.x, startSize.y);
    float rotation = random_.Range(startRotation.x, startRotation.y);
    float spin = random_.Range(angularVelocity.x, angularVelocity.y);
    float spread = random_.Range(-coneAngle, coneAngle);
    // The square root spreads particles evenly over the disc: a value of 0.25 gives half the
    // radius, and the disc inside that holds a quarter of the area.
    float radius = shapeRadius * std::sqrt(random_.Value());
    float around = random_.Range(0.0f, 360.0f);
    float colorAt = random_.Value();
    // The capacity test keeps push_back from reallocating; a raised maxParticles therefore takes
    // effect only after the next EnsurePool.
    if (static_cast<int>(particles_.size()) >= maxParticles || particles_.size() >= particles_.capacity()) return;
    // Written as a negation so that a NaN lifetime is refused too. A particle that would have died
    // within the step is never added.
    if (!(lifetime > 0) || age >= lifetime) return;

    Particle p;
    Vector2 offset = Rotate({radius, 0}, around);
    Vector2 dir;
    if (worldSpace) {
        Vector2 now = EmitterPosition();
        Vector2 from = haveLastEmitter_ ? lastEmitter_ : now;
        // Places the particle on the emitter's path during the step, so a fast emitter leaves a
        // trail without clumps: moving from x 0 to 10, along 0.3 gives x 3.
        p.position = from + (now - from) * along + offset;
        dir = Rotate(EmitterUp(), spread);
    } else {
        p.position = offset;
        dir = Rotate({0, 1}, spread);
    }
    p.velocity = dir * speed;
    p.lifetime = lifetime;
    p.startSize = size;
    p.rotation = rotation;
    p.angularVelocity = spin;
    p.startColor = startColorMode == ParticleColorMode::RandomInGradient ? startColorGradient.Evaluate(colorAt) : startColor;
    // Catch up with the part of the frame since its emission.
    p.age = age;
    // Velocity before position, the same order as in Advance.
    p.velocity += gravity * age;
    p.position += p.velocity * age;
    p.rotation += spin * age;
    particles_.push_back(p);
}

void ParticleSystem::Advance(float dt) {
    // Refuses zero, negative, NaN and infinite steps; dt is also a divisor further down.
    if (!(dt > 0) || !std::isfinite(dt)) return;
    // Age and move the live particles; the dead leave, the order of the rest is kept.
    size_t kept = 0;
    for (size_t i = 0; i < particles_.size(); ++i) {
        Particle p = particles_[i];
        p.age += dt;
        if (p.age >= p.lifetime) continue;
        p.velocity += gravity * dt;
        p.position += p.velocity * dt;
        p.rotation += p.angularVelocity * dt;
        // Survivors move down over the dead. kept never passes i, so no particle is overwritten
        // before it is read.
        particles_[kept++] = p;
    }
    particles_.resize(kept);  // shrinking: no allocation

    Vector2 emitter = EmitterPosition();
    if (!haveLastEmitter_) {
        lastEmitter_ = emitter;
        haveLastEmitter_ = true;
    }
    if (emitting_) {
        // The burst list may have changed length since PlaySelf; the counts already there are kept
        // and new entries start at 0.
        if (burstFired_.size() != bursts.size()) burstFired_.resize(bursts.size(), 0);
        float start = cycleTime_;
        float end = start + dt;
        float cycleEnd = std::max(0.0f, duration);
        // Bursts whose moments fall before the end of this step.
        for (size_t b = 0; b < bursts.size(); ++b) {
            const ParticleBurst& burst = bursts[b];
            while (burstFired_[b] < burst.cycles) {
                // With time 0.5 and interval 0.25, the third cycle falls at 0.5 + 2 * 0.25 = 1. An
                // interval of 0 or less puts every cycle at the same moment.
                float at = burst.time + static_cast<float>(burstFired_[b]) * std::max(0.0f, burst.interval);
                // A burst exactly at the end of the step fires now; the count raised below keeps
                // it from firing again in the next step.
                if (at > end || at > cycleEnd) break;
                ++burstFired_[b];
                // After a loop, cycleTime_ can already be past a burst's moment; the clamp keeps
                // its age within this step and its place on the path at 0 or more.
                float when = std::max(at, start);
                for (int i = 0; i < burst.count; ++i) EmitOne(end - when, (when - start) / dt);
            }
        }
        // Emission over time, spread evenly over the part of the step inside the cycle.
        float emitSpan = std::max(0.0f, std::min(end, cycleEnd) - start);
        if (rateOverTime > 0 && emitSpan > 0) {
            // Fractions carry over, so the rate holds at any step length: at 10 a second and steps
            // of 0.25, the first owes 2.5, emits 2 and keeps 0.5, and the next emits 3.
            emitCarry_ += rateOverTime * emitSpan;
            int n = static_cast<int>(emitCarry_);
            emitCarry_ -= static_cast<float>(n);
            for (int i = 0; i < n; ++i) {
                // For n = 2 over a span of 0.25 from 0, the moments are 0.125 and 0.25.
                float when = start + emitSpan * static_cast<float>(i + 1) / static_cast<float>(n);
                EmitOne(end - when, (when - start) / dt);
            }
        }
        if (end >= cycleEnd) {
            if (loop) {
                // The overshoot becomes the start of the next cycle: a duration of 1 and an end of
                // 1.25 give 0.25. A duration of 0 is kept out of fmod, which would return NaN.
                cycleTime_ = cycleEnd > 0 ? std::fmod(end - cycleEnd, cycleEnd) : 0;
                std::fill(burstFired_.begin(), burstFired_.end(), 0);
            } else {
                cycleTime_ = cycleEnd;
                emitting_ = false;
            }
        } else {
            cycleTime_ = end;
        }
    }
    // Stored only after the emissions above, which need the previous position.
    lastEmitter_ = emitter;
    // A system that doesn't loop counts as playing until its last particle has died.
    if (playing_ && !emitting_ && particles_.empty()) playing_ = false;
}

float ParticleSystem::SizeOf(const Particle& p) const {
    float t = p.lifetime > 0 ? p.age / p.lifetime : 1;
    // A curve of length 0 leaves the start size unchanged over the whole life.
    return sizeOverLifetime.Length() ? p.startSize * sizeOverLifetime.Evaluate(t) : p.startSize;
}

Color ParticleSystem::ColorOf(const Particle& p) const {
    float t = p.lifetime > 0 ? p.age / p.lifetime : 1;
    return p.startColor * colorOverLifetime.Evaluate(t);
}

namespace {
// A 2D affine map p -> origin + x * p.x + y * p.y, sampled from a mapping at three points.
struct Affine {
    Vector2 origin, x, y;
    Vector2 operator()(Vector2 p) const { return origin + x * p.x + y * p.y; }
};
}  // namespace

void ParticleSystem::AppendQuads(const Camera& camera, Vector2 screenSize, std::vector<DrawQuad>& out) const {
    SceneObject* o = Owner();
    if (!o || particles_.empty()) return;
    // World to screen is affine for an orthographic camera, and so is the emitter's local to
    // world: both are sampled once here instead of walking the hierarchy for every corner.
    float z = o->Position().z;
    auto sample = [&](auto&& toWorld) {
        Vector2 p0 = camera.WorldToScreen(toWorld(Vector2{0, 0}), screenSize);
        Vector2 px = camera.WorldToScreen(toWorld(Vector2{1, 0}), screenSize);
        Vector2 py = camera.WorldToScreen(toWorld(Vector2{0, 1}), screenSize);
        // The axes are differences from the mapped origin, so scale and rotation are in them and
        // the offset is in p0 alone.
        return Affine{p0, px - p0, py - p0};
    };
    Affine map = worldSpace ? sample([&](Vector2 p) { return Vector3(p.x, p.y, z); })
                            : sample([&](Vector2 p) { return o->TransformPoint(Vector3(p)); });
    for (const Particle& p : particles_) {
        float h = SizeOf(p) * 0.5f;
        // Skips sizes that are zero, negative or NaN, which a curve may produce.
        if (!(h > 0)) continue;
        float r = p.rotation * Mathf::Deg2Rad;
        Vector2 ax = Vector2{std::cos(r), std::sin(r)} * h;  // the quad's half extents, rotated
        // ax turned by 90 degrees: with h = 2 and no rotation, ax is (2, 0) and ay is (0, 2).
        Vector2 ay{-ax.y, ax.x};
        DrawQuad q;
        q.corners[0] = map(p.position - ax + ay);  // top-left
        q.corners[1] = map(p.position + ax + ay);  // top-right
        q.corners[2] = map(p.position + ax - ay);  // bottom-right
        q.corners[3] = map(p.position - ax - ay);  // bottom-left
        q.color = ColorOf(p);
        // Points at this component's own path, so the quad must not outlive the component or a
        // change of its sprite.
        q.sprite = sprite.empty() ? nullptr : &sprite.path;
        q.flipX = false;
        q.flipY = false;
        q.sortingOrder = sortingOrder;
        out.push_back(q);
    }
}

}  // namespace Platform

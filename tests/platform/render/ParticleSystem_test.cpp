/*
 * Drives particle systems through fixed time steps and checks emission, bursts, lifetimes, motion,
 * colour, drawing and allocation. A typical test sets the fields of a system, calls Play, steps
 * the scene and then compares the count or the particles with numbers worked out by hand. Tests of
 * parents and children or of a camera share a scene with nested emitters, while others build a
 * scene with one system. Both scenes turn off starting on awake, so nothing is emitted before a
 * test calls Play.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/scene/AnimationDriver.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderModel.h"
#include "platform/base/Time.h"
#include "support/AllocationCounter.h"
#include "support/SceneFixture.h"

using namespace Platform;

namespace {

// An eighth is exact in binary floating point, so steps add up without rounding: eight make
// exactly 1 s, and a rate of 8 per second gives one particle a step.
constexpr double kDt = 0.125;

// An emitter at (2, 1) with two child systems (the second under an inactive object) and a camera.
const char* kScene = R"({"objects": [
  {"name": "Camera", "tag": "MainCamera", "position": [0, 0, -10], "components": [{"type": "Camera", "orthographicSize": 5}]},
  {"name": "Fx", "position": [2, 1, 0],
   "components": [{"type": "ParticleSystem", "playOnAwake": false, "rateOverTime": 8, "duration": 2,
                   "startLifetime": [1, 1], "startSpeed": [1, 3], "coneAngle": 30, "seed": 7}],
   "children": [
     {"name": "Sparks", "components": [{"type": "ParticleSystem", "playOnAwake": false, "rateOverTime": 0,
                                        "bursts": [{"time": 0, "count": 5}], "startLifetime": [2, 2]}]},
     {"name": "Off", "active": false, "children": [
       {"name": "Glitter", "components": [{"type": "ParticleSystem", "playOnAwake": false}]}]}]}
]})";

class ParticleTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(f.Load(kScene));
        fx = f.Get<ParticleSystem>("/Fx");
        sparks = f.Get<ParticleSystem>("/Fx/Sparks");
        glitter = f.Find("/Fx/Off/Glitter")->GetComponent<ParticleSystem>();
    }
    TestSupport::SceneFixture f{kDt};
    ParticleSystem* fx = nullptr;
    ParticleSystem* sparks = nullptr;
    ParticleSystem* glitter = nullptr;
};

// A lone system built in code, advanced by hand.
struct Lone {
    // EXPECT is used here because a fatal assertion returns from its function and cannot be used
    // in a constructor.
    explicit Lone(double dt = kDt) : f(dt) {
        EXPECT_TRUE(f.Load(R"({"objects": [{"name": "P", "components": [{"type": "ParticleSystem", "playOnAwake": false}]}]})"));
        object = f.Find("/P");
        ps = object->GetComponent<ParticleSystem>();
    }
    TestSupport::SceneFixture f;
    SceneObject* object = nullptr;
    ParticleSystem* ps = nullptr;
};

// Compares exactly and in order, without a tolerance: a replay from one seed repeats the same
// arithmetic, so a difference in the last bit already counts as another sequence.
bool SameParticles(const std::vector<Particle>& a, const std::vector<Particle>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!(a[i].position == b[i].position) || !(a[i].velocity == b[i].velocity) || a[i].age != b[i].age ||
            a[i].lifetime != b[i].lifetime || a[i].startSize != b[i].startSize || !(a[i].startColor == b[i].startColor))
            return false;
    return true;
}

}  // namespace

TEST_F(ParticleTest, PlayOnAwakeDecidesWhetherASystemStartsByItself) {
    EXPECT_FALSE(fx->IsPlaying());
    Lone on;
    EXPECT_FALSE(on.ps->IsPlaying());
    TestSupport::SceneFixture g{kDt};
    // playOnAwake is left out here, so this checks the default; the Lone above sets it to false.
    ASSERT_TRUE(g.Load(R"({"objects": [{"name": "P", "components": [{"type": "ParticleSystem"}]}]})"));
    EXPECT_TRUE(g.Get<ParticleSystem>("/P")->IsPlaying());
    g.Step(4);
    EXPECT_GT(g.Get<ParticleSystem>("/P")->ParticleCount(), 0);
}

TEST_F(ParticleTest, EmitsAtItsRateThroughTheCycleAndLoops) {
    fx->Play(false);
    EXPECT_TRUE(fx->IsPlaying());
    EXPECT_TRUE(fx->IsEmitting());
    f.Step(1);
    EXPECT_EQ(fx->ParticleCount(), 1);  // 8 per second, 1/8 s
    f.Step(6);                          // 0.875 s: lifetime 1 s, none has died yet
    EXPECT_EQ(fx->ParticleCount(), 7);
    // Fifteen have been emitted, at 0.125 s to 1.875 s. The seven up to 0.875 s have reached the
    // age of 1 s and are gone, which leaves eight.
    f.Step(8);  // 1.875 s: one second's worth alive
    EXPECT_EQ(fx->ParticleCount(), 8);
    f.Step(8);  // past the 2 s cycle: it loops and keeps emitting
    EXPECT_TRUE(fx->IsEmitting());
    EXPECT_EQ(fx->ParticleCount(), 8);
    EXPECT_EQ(sparks->ParticleCount(), 0) << "played without children";
}

TEST_F(ParticleTest, ParticlesLeaveWithinTheConeAtTheirStartSpeed) {
    f.Find("/Fx")->SetRotation(Quaternion::Euler(0, 0, 90));  // up is now -x
    fx->Play(false);
    f.Step(16);
    ASSERT_GT(fx->ParticleCount(), 0);
    for (const Particle& p : fx->Particles()) {
        float speed = p.velocity.Magnitude();
        EXPECT_GE(speed, 1 - 1e-4);
        EXPECT_LE(speed, 3 + 1e-4);
        float angle = std::atan2(p.velocity.y, p.velocity.x) * Mathf::Rad2Deg;  // 180 is straight -x
        // atan2 gives -180 to 180, so directions on either side of -x come out near both ends.
        // Taking the absolute value first folds them together: -170 and 170 are both 10 degrees
        // off.
        float off = std::fabs(std::fabs(angle) - 180);
        EXPECT_LE(off, 30 + 1e-3) << "angle " << angle;
        EXPECT_LE(p.position.x, 2 + 1e-4) << "moved off along -x from the emitter at x = 2";
    }
}

TEST_F(ParticleTest, SameSeedGivesTheSameParticlesAndAnotherSeedOthers) {
    struct Run {
        int seed;
        std::vector<Particle> particles;
    };
    auto simulate = [](int seed) {
        Lone l;
        l.ps->seed = seed;
        l.ps->rateOverTime = 20;
        l.ps->startSpeed = {1, 4};
        l.ps->coneAngle = 90;
        l.ps->gravity = {0, -3};
        l.ps->startLifetime = {0.5f, 2};
        l.ps->SetStartColor(Gradient({{0, Color(1, 0, 0)}, {1, Color(0, 0, 1)}}, {}));
        l.ps->Play();
        l.f.Step(20);
        // Returned as a copy, since the system goes away with the Lone at the end of the lambda.
        return l.ps->Particles();
    };
    auto a = simulate(42);
    auto b = simulate(42);
    auto c = simulate(43);
    ASSERT_GT(a.size(), 10u);
    EXPECT_TRUE(SameParticles(a, b));
    EXPECT_FALSE(SameParticles(a, c));

    // A replay from the stopped state repeats the sequence.
    Lone l;
    // 20 per second is 2.5 a step, so five steps come to 12.5. The equality below therefore also
    // needs Stop and Play to drop the half particle left over, along with restarting the random
    // sequence.
    l.ps->rateOverTime = 20;
    l.ps->Play();
    l.f.Step(5);
    auto first = l.ps->Particles();
    l.ps->Stop();
    l.ps->Play();
    l.f.Step(5);
    EXPECT_TRUE(SameParticles(first, l.ps->Particles()));
}

TEST_F(ParticleTest, StopEmittingLetsLiveParticlesFinishWhilePlainStopClears) {
    struct Case {
        const char* what;
        bool stopEmitting;
    } cases[] = {{"stop emitting", true}, {"plain stop", false}};
    for (const auto& c : cases) {
        // Clears parent and child, so the second case does not start with the sparks that the
        // first one left alive.
        fx->Stop(true, false);
        fx->Play(true);
        f.Step(6);  // 0.75 s
        int live = fx->ParticleCount();
        int liveSparks = sparks->ParticleCount();
        ASSERT_EQ(live, 6) << c.what;
        ASSERT_EQ(liveSparks, 5) << c.what;
        fx->Stop(true, c.stopEmitting);
        EXPECT_FALSE(fx->IsPlaying()) << c.what;
        EXPECT_FALSE(fx->IsEmitting()) << c.what;
        EXPECT_FALSE(sparks->IsEmitting()) << c.what;
        if (c.stopEmitting) {
            EXPECT_EQ(fx->ParticleCount(), live) << c.what;
            EXPECT_TRUE(fx->IsAlive()) << c.what;
            f.Step(1);
            EXPECT_EQ(fx->ParticleCount(), live) << c.what << ": no new one, none has died yet";
            f.Step(2);  // the first one, emitted at 0.125 s, reaches its 1 s lifetime
            EXPECT_EQ(fx->ParticleCount(), live - 1) << c.what;
            f.Step(5);  // 1 s after the last emission: all gone
            EXPECT_EQ(fx->ParticleCount(), 0) << c.what;
            // Answers for this system alone: the sparks, 1.75 s into their 2 s, are still alive
            // here.
            EXPECT_FALSE(fx->IsAlive()) << c.what;
        } else {
            EXPECT_EQ(fx->ParticleCount(), 0) << c.what;
            EXPECT_EQ(sparks->ParticleCount(), 0) << c.what;
            f.Step(2);
            EXPECT_EQ(fx->ParticleCount(), 0) << c.what;
        }
    }
}

TEST_F(ParticleTest, PlayAndStopReachChildSystemsInactiveOnesIncluded) {
    fx->Play(true);
    EXPECT_TRUE(sparks->IsPlaying());
    EXPECT_TRUE(glitter->IsPlaying()) << "children under inactive objects play too";
    f.Step(1);
    EXPECT_EQ(sparks->ParticleCount(), 5) << "its burst at 0";
    EXPECT_EQ(glitter->ParticleCount(), 0) << "an inactive object's system doesn't advance";
    // The first argument takes in the children, the second chooses to end emission without
    // clearing. With false, true the parent ends and the sparks go on.
    fx->Stop(false, true);
    EXPECT_FALSE(fx->IsEmitting());
    EXPECT_TRUE(sparks->IsEmitting()) << "stopped without children";
    sparks->Play(true);  // already emitting: no restart
    f.Step(1);
    EXPECT_EQ(sparks->ParticleCount(), 5) << "the burst did not fire again";
    fx->Stop(true, true);
    EXPECT_FALSE(sparks->IsEmitting());
    EXPECT_FALSE(glitter->IsPlaying());
}

TEST(ParticleBursts, FireAtTheirTimesCyclesAndIntervals) {
    Lone l;
    l.ps->rateOverTime = 0;
    l.ps->duration = 1;
    l.ps->loop = false;
    l.ps->startLifetime = {10, 10};
    // Each entry is time, count, cycles and interval. The second fires 2 at 0.25, 0.5 and 0.75 s;
    // the third lies past the 1 s duration. With 10 s lifetimes nothing dies, so the counts only
    // add up: 4 at step 1, 6 at step 2, 8 at step 4 and 10 at step 6.
    l.ps->bursts = {{0, 4, 1, 0}, {0.25f, 2, 3, 0.25f}, {1.5f, 100, 1, 0}};
    l.ps->Play();
    struct Expect {
        int step;
        int count;
    } expects[] = {{1, 4}, {2, 6}, {3, 6}, {4, 8}, {6, 10}, {8, 10}, {12, 10}};
    int stepped = 0;
    for (auto e : expects) {
        l.f.Step(e.step - stepped);
        stepped = e.step;
        EXPECT_EQ(l.ps->ParticleCount(), e.count) << "after step " << e.step;
    }
    EXPECT_FALSE(l.ps->IsEmitting()) << "a cycle that doesn't loop ends; a burst past it never fires";
    EXPECT_TRUE(l.ps->IsPlaying()) << "still playing while its particles live";
}

TEST(ParticleLifetime, ANonLoopingSystemStopsPlayingWhenItsLastParticleDies) {
    Lone l;
    l.ps->loop = false;
    l.ps->duration = 0.5f;
    l.ps->rateOverTime = 8;
    l.ps->startLifetime = {0.5f, 0.5f};
    l.ps->Play();
    // Four are emitted, at 0.125 to 0.5 s. Emission ends with the 0.5 s cycle, but the system
    // counts as playing until the last one dies at 1 s, four steps later.
    l.f.Step(4);
    EXPECT_FALSE(l.ps->IsEmitting());
    EXPECT_TRUE(l.ps->IsPlaying());
    l.f.Step(4);
    EXPECT_EQ(l.ps->ParticleCount(), 0);
    EXPECT_FALSE(l.ps->IsPlaying());
}

TEST(ParticlePool, HoldsTwoThousandAndDropsWhatDoesNotFit) {
    Lone l;
    l.ps->maxParticles = 2000;
    l.ps->rateOverTime = 0;
    l.ps->startLifetime = {5, 5};
    l.ps->bursts = {{0, 2500, 1, 0}};
    l.ps->Play();
    l.f.Step(1);
    EXPECT_EQ(l.ps->ParticleCount(), 2000);
    l.ps->Emit(10);
    EXPECT_EQ(l.ps->ParticleCount(), 2000);
    l.ps->Clear();
    l.ps->Emit(3);
    EXPECT_EQ(l.ps->ParticleCount(), 3);
    l.ps->maxParticles = -5;  // nonsense from data: nothing is emitted, nothing breaks
    l.ps->Clear();
    l.ps->Emit(3);
    EXPECT_EQ(l.ps->ParticleCount(), 0);
}

TEST(ParticleColour, StartColourIsFixedOrDrawnFromTheGradient) {
    Lone l;
    l.ps->rateOverTime = 40;
    l.ps->SetStartColor(Color(0, 1, 0, 1));
    l.ps->Play();
    l.f.Step(4);
    for (auto& p : l.ps->Particles()) EXPECT_EQ(p.startColor, Color(0, 1, 0, 1));

    l.ps->Stop();
    // The first list holds the colour keys, the second the alpha keys. A particle drawn at point t
    // gets red 1 - t, blue t and alpha 1 - 0.5t: at 0.4 that is 0.6, 0.4 and 0.8, which the checks
    // below test without knowing t.
    l.ps->SetStartColor(Gradient({{0, Color(1, 0, 0)}, {1, Color(0, 0, 1)}}, {{0, 1}, {1, 0.5f}}));
    l.ps->Play();
    l.f.Step(4);
    ASSERT_GT(l.ps->ParticleCount(), 10);
    float minR = 1, maxR = 0;
    for (auto& p : l.ps->Particles()) {
        EXPECT_NEAR(p.startColor.r + p.startColor.b, 1, 1e-4) << "a point on the red-blue gradient";
        EXPECT_EQ(p.startColor.g, 0);
        EXPECT_NEAR(p.startColor.a, 1 - 0.5f * p.startColor.b, 1e-4) << "alpha from the same point";
        minR = std::min(minR, p.startColor.r);
        maxR = std::max(maxR, p.startColor.r);
    }
    EXPECT_GT(maxR - minR, 0.3f) << "random points, not one colour";
}

TEST(ParticleMotion, GravityAndAMovingEmitterShapeTheTrail) {
    Lone l;
    l.ps->coneAngle = 0;
    // With no start speed and gravity along y only, a particle's x stays where it was emitted, so
    // the x checks below read off the emitter's position.
    l.ps->startSpeed = {0, 0};
    l.ps->gravity = {0, -4};
    l.ps->startLifetime = {10, 10};
    l.ps->rateOverTime = 80;  // ten per frame
    l.ps->Play();
    l.f.Step(1);
    l.object->SetPosition({1, 0, 0});
    l.f.Step(1);
    // Fatal, because the loop indexes up to 19. New particles stand behind older ones, so 10 to 19
    // are those of the second frame.
    ASSERT_EQ(l.ps->ParticleCount(), 20);
    // The second frame's ten are spread along the emitter's path from x = 0 to x = 1.
    float minX = 10, maxX = -10;
    for (int i = 10; i < 20; ++i) {
        minX = std::min(minX, l.ps->Particles()[static_cast<size_t>(i)].position.x);
        maxX = std::max(maxX, l.ps->Particles()[static_cast<size_t>(i)].position.x);
    }
    // Ten spread over the path from 0 to 1 sit at 0.1, 0.2 and so on to 1.0: the last is at the
    // emitter's new place, and none repeats the start at 0.
    EXPECT_NEAR(minX, 0.1f, 1e-4);
    EXPECT_NEAR(maxX, 1.0f, 1e-4);
    // Older particles have fallen further.
    const auto& ps = l.ps->Particles();
    EXPECT_LT(ps[0].position.y, ps[19].position.y);
    EXPECT_LT(ps[0].velocity.y, 0);
    // World space: moving the emitter doesn't drag live particles along.
    Vector2 before = ps[0].position;
    l.object->SetPosition({5, 5, 0});
    l.ps->Stop(true, true);
    l.f.Step(1);
    EXPECT_FLOAT_EQ(l.ps->Particles()[0].position.x, before.x);
}

TEST(ParticleTime, FreezesAtTimeScaleZero) {
    Lone l;
    l.ps->rateOverTime = 8;
    l.ps->Play();
    l.f.Step(2);
    auto before = l.ps->Particles();
    // Steps at scale 0 must neither age particles nor build up emission: two are there before the
    // pause, and the one step after it makes the third, not a batch for the frozen steps.
    Time::SetTimeScale(0);
    l.f.Step(5);
    EXPECT_TRUE(SameParticles(before, l.ps->Particles()));
    Time::SetTimeScale(1);
    l.f.Step(1);
    EXPECT_EQ(l.ps->ParticleCount(), 3);
}

TEST_F(ParticleTest, DrawsOneQuadPerLiveParticleSizedOverItsLifetime) {
    fx->startSize = {1, 1};
    fx->sizeOverLifetime = Curve::Linear(0, 1, 1, 0);
    fx->colorOverLifetime = Gradient({}, {{0, 1}, {1, 0}});
    fx->sortingOrder = 4;
    fx->Play(false);
    // Emits four, at 0.125 to 0.5 s. The oldest is 0.375 s into a 1 s life, so its width is 0.625
    // of a world unit and its alpha 0.625.
    f.Step(4);
    Camera* camera = Camera::Main();
    ASSERT_NE(camera, nullptr);
    Vector2 screen{1000, 1000};
    std::vector<DrawQuad> quads;
    fx->AppendQuads(*camera, screen, quads);
    ASSERT_EQ(quads.size(), 4u);
    float ppu = (camera->WorldToScreen({1, 0, 0}, screen) - camera->WorldToScreen({0, 0, 0}, screen)).Magnitude();
    for (size_t i = 0; i < quads.size(); ++i) {
        const Particle& p = fx->Particles()[i];
        float life = p.age / p.lifetime;
        float width = (quads[i].corners[1] - quads[i].corners[0]).Magnitude();
        EXPECT_NEAR(width, (1 - life) * ppu, 1e-2) << "size shrinks over its life";
        EXPECT_NEAR(quads[i].color.a, 1 - life, 1e-4) << "fades over its life";
        EXPECT_EQ(quads[i].sortingOrder, 4);
        // Corners 0 and 2 lie across from each other, so their midpoint is the centre whatever the
        // rotation.
        Vector2 centre = (quads[i].corners[0] + quads[i].corners[2]) * 0.5f;
        Vector2 expected = camera->WorldToScreen(Vector3(p.position), screen);
        EXPECT_NEAR(centre.x, expected.x, 1e-2);
        EXPECT_NEAR(centre.y, expected.y, 1e-2);
    }
}

TEST_F(ParticleTest, QuadsFollowTheEmitterInLocalSpaceAndTurnWithTheirRotation) {
    struct Case {
        const char* what;
        bool worldSpace;
    } cases[] = {{"world space", true}, {"local space", false}};
    for (const auto& c : cases) {
        fx->Stop();
        // Set between Stop and Play so that particles made in one space are never read in the
        // other.
        fx->worldSpace = c.worldSpace;
        fx->startSize = {1, 1};
        fx->startRotation = {30, 60};
        fx->Play(false);
        f.Step(4);
        SceneObject* o = f.Find("/Fx");
        o->SetPosition({-1, 2, 0});  // move the emitter after the particles were made
        o->SetRotation(Quaternion::Euler(0, 0, 45));
        Camera* camera = Camera::Main();
        Vector2 screen{800, 600};
        std::vector<DrawQuad> quads;
        fx->AppendQuads(*camera, screen, quads);
        ASSERT_EQ(quads.size(), 4u) << c.what;
        float ppu = (camera->WorldToScreen({1, 0, 0}, screen) - camera->WorldToScreen({0, 0, 0}, screen)).Magnitude();
        for (size_t i = 0; i < quads.size(); ++i) {
            const Particle& p = fx->Particles()[i];
            // World-space particles keep their stored position when the emitter moves; local ones
            // are stored relative to it and follow its new place and rotation.
            Vector3 world = c.worldSpace ? Vector3(p.position) : o->TransformPoint(Vector3(p.position));
            Vector2 expected = camera->WorldToScreen(world, screen);
            Vector2 centre = (quads[i].corners[0] + quads[i].corners[2]) * 0.5f;
            EXPECT_NEAR(centre.x, expected.x, 1e-2) << c.what;
            EXPECT_NEAR(centre.y, expected.y, 1e-2) << c.what;
            Vector2 top = quads[i].corners[1] - quads[i].corners[0];
            EXPECT_NEAR(top.Magnitude(), ppu, 1e-2) << c.what;
            // A local particle also takes on the emitter's 45 degrees: one that starts at 30 is
            // drawn at 75.
            float turn = p.rotation + (c.worldSpace ? 0 : 45);
            // Screen y may point either way; compare the edge's angle against the world direction.
            Vector2 dir = camera->WorldToScreen(world + Vector3(std::cos(turn * Mathf::Deg2Rad), std::sin(turn * Mathf::Deg2Rad), 0), screen) - expected;
            // The cross product is near zero for parallel directions, including opposite ones; the
            // dot product below then rules out an edge that runs backwards.
            EXPECT_NEAR(top.x * dir.y - top.y * dir.x, 0, 1e-1) << c.what << ": the top edge runs along the rotation";
            EXPECT_GT(top.x * dir.x + top.y * dir.y, 0) << c.what;
        }
        o->SetPosition({2, 1, 0});
        o->SetRotation(Quaternion::Identity());
    }
}

TEST(ParticleAllocation, SteadyStateAdvanceAndDrawAllocateNothing) {
    Lone l;
    l.ps->maxParticles = 2000;
    // 1000 per second with lives of 1.5 to 2 s keep about 1750 alive even without the bursts,
    // close to the limit of 2000.
    l.ps->rateOverTime = 1000;
    l.ps->startLifetime = {1.5f, 2};
    l.ps->startSpeed = {1, 3};
    l.ps->coneAngle = 180;
    l.ps->gravity = {0, -2};
    l.ps->sizeOverLifetime = Curve::Linear(0, 1, 1, 0);
    l.ps->SetStartColor(Gradient({{0, Color(1, 0, 0)}, {1, Color(1, 1, 0)}}, {}));
    l.ps->bursts = {{0.5f, 50, 100, 0.1f}};
    TestSupport::SceneFixture& f = l.f;
    auto* camera = f.runtime.ActiveScene()->Roots().front()->AddChild("Cam")->AddComponent<Camera>();
    l.ps->Play();
    std::vector<DrawQuad> quads;
    // More than the 2000 quads the pool can lead to, so the test's own vector does not grow while
    // allocations are counted.
    quads.reserve(4096);
    auto& driver = f.runtime.OwnedSystem<AdvanceDriver<ParticleSystem>>();
    for (int i = 0; i < 30; ++i) driver.Advance(1 / 60.0f, 1 / 60.0f);  // warm: pool and burst counters exist
    ASSERT_GT(l.ps->ParticleCount(), 400);
    TestSupport::AllocationScope scope;
    for (int i = 0; i < 120; ++i) {
        driver.Advance(1 / 60.0f, 1 / 60.0f);
        quads.clear();
        l.ps->AppendQuads(*camera, {800, 600}, quads);
    }
    EXPECT_EQ(scope.Count(), 0u);
    // Shows that the count was taken with a busy pool: an empty one would allocate nothing as
    // well.
    EXPECT_GT(l.ps->ParticleCount(), 1000);
}

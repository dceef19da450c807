// One frame of a particle system holding 2,000 live particles (advance, and advance plus its draw
// quads) against the bare integration of 2,000 plain structs; and the heap allocations of a
// steady-state frame.
#include <benchmark/benchmark.h>

#include <vector>

#include "Ratios.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderModel.h"
#include "platform/scene/Runtime.h"
#include "platform/scene/SceneObject.h"
#include "support/AllocationCounter.h"

namespace {

// Sets the fountain's cap and rate as well as the length of the plain array, so both sides of the
// ratios move the same number of items. The benchmark names and figure labels spell the number out
// and don't follow a change here.
constexpr int kLive = 2000;
constexpr float kDt = 1 / 60.0f;

// A fountain that settles at about 2,000 live particles: 1,000 per second for 2 s each.
struct Fountain {
    Fountain() {
        root = std::make_unique<Platform::SceneObject>("Fx");
        camera = root->AddChild("Camera")->AddComponent<Platform::Camera>();
        ps = root->AddComponent<Platform::ParticleSystem>();
        ps->maxParticles = kLive;
        ps->rateOverTime = kLive / 2.0f;
        ps->startLifetime = {2, 2};
        ps->startSpeed = {2, 5};
        ps->coneAngle = 30;
        ps->gravity = {0, -4};
        ps->sizeOverLifetime = Platform::Curve::Linear(0, 1, 1, 0.3f);
        ps->colorOverLifetime = Platform::Gradient({}, {{0, 1}, {1, 0}});
        ps->SetStartColor(Platform::Gradient({{0, Platform::Color(1, 0.3f, 0.4f)}, {1, Platform::Color(0.4f, 0.4f, 1)}}, {}));
        ps->Play();
        // 180 steps of 1/60 s make 3 s, longer than the 2 s lifetime, so births and deaths already
        // balance before anything is timed.
        for (int i = 0; i < 180; ++i) ps->Advance(kDt);
        // Room for one quad per particle and 16 more, so a frame that appends no more than 2,016
        // never makes the vector grow.
        quads.reserve(kLive + 16);
    }
    // Declared before root, so it exists when the constructor body builds the objects and is
    // destroyed after them.
    Platform::Runtime runtime;
    std::unique_ptr<Platform::SceneObject> root;
    // Borrowed, like ps, from the tree that root owns; neither may be used once root is gone.
    Platform::Camera* camera;
    Platform::ParticleSystem* ps;
    std::vector<Platform::DrawQuad> quads;
};

void BM_ParticleAdvance2000(benchmark::State& state) {
    Fountain f;
    for (auto _ : state) f.ps->Advance(kDt);
    benchmark::DoNotOptimize(f.ps->ParticleCount());
    state.counters["live"] = f.ps->ParticleCount();
    // The count is read once, after the loop, so the item rate relies on the system staying at its
    // settled size throughout.
    state.SetItemsProcessed(state.iterations() * f.ps->ParticleCount());
}
BENCHMARK(BM_ParticleAdvance2000);

void BM_ParticleAdvanceAndQuads2000(benchmark::State& state) {
    Fountain f;
    for (auto _ : state) {
        f.ps->Advance(kDt);
        // AppendQuads adds at the end, so last frame's quads must go first; clear keeps the
        // reserved capacity.
        f.quads.clear();
        f.ps->AppendQuads(*f.camera, {1280, 720}, f.quads);
    }
    benchmark::DoNotOptimize(f.quads.data());
    state.counters["live"] = f.ps->ParticleCount();
}
BENCHMARK(BM_ParticleAdvanceAndQuads2000);

// The baseline: the same motion on plain structs, no emission, no ageing out, no curves.
void BM_PlainIntegration2000(benchmark::State& state) {
    struct P {
        float x, y, vx, vy, age;
    };
    std::vector<P> ps(kLive);
    // Sideways speeds run from 0 to 1.999 in steps of 0.001.
    for (int i = 0; i < kLive; ++i) ps[static_cast<size_t>(i)] = {0, 0, 0.001f * i, 3, 0};
    for (auto _ : state) {
        for (P& p : ps) {
            p.age += kDt;
            // The same downward pull as the fountain's gravity. Speed changes before position, so
            // the first step takes vy from 3 to about 2.933 and y to about 0.049.
            p.vy += -4 * kDt;
            p.x += p.vx * kDt;
            p.y += p.vy * kDt;
        }
        // A compiler barrier that keeps the writes of separate iterations from being merged into
        // one.
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(ps.data());
}
BENCHMARK(BM_PlainIntegration2000);

BRINDLE_RATIO("particle advance, 2,000 live / plain integration of 2,000 structs", "BM_ParticleAdvance2000",
              "BM_PlainIntegration2000", 0, true)
BRINDLE_RATIO("particle advance + draw quads, 2,000 live / plain integration of 2,000 structs",
              "BM_ParticleAdvanceAndQuads2000", "BM_PlainIntegration2000", 0, true)

void BM_ParticleFrameAllocations(benchmark::State& state) {
    Fountain f;
    size_t allocations = 0, frames = 0;
    for (auto _ : state) {
        // A new scope each iteration, opened after the fountain is built, so the warm-up and the
        // reserve are not counted.
        TestSupport::AllocationScope scope;
        f.ps->Advance(kDt);
        f.quads.clear();
        f.ps->AppendQuads(*f.camera, {1280, 720}, f.quads);
        allocations += scope.Count();
        ++frames;
    }
    Bench::ReportFigure("particle system heap allocations per steady-state frame (2,000 live)",
                        frames ? static_cast<double>(allocations) / static_cast<double>(frames) : 0, "allocations");
}
// The fixed count covers about 3.3 s of simulated time, more than one full lifetime, so the
// average includes a complete turnover of particles.
BENCHMARK(BM_ParticleFrameAllocations)->Iterations(200);

}  // namespace

// A sequence resumed once per frame against a hand-written state machine ticked by a virtual
// call, 100 of each; and the heap allocations of a warm sequence start and wait.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "Ratios.h"
#include "platform/Runtime.h"
#include "platform/SceneObject.h"
#include "StateMachine.h"
#include "support/AllocationCounter.h"

namespace {

constexpr int kCount = 100;

class Walker : public Platform::Component {
public:
    int steps = 0;
    Platform::Sequence Walk() {
        for (;;) {
            ++steps;  // step one
            co_await Platform::NextFrame();
            steps += 2;  // step two
            co_await Platform::NextFrame();
        }
    }
    Platform::Sequence Once() { co_await Platform::NextFrame(); }
};


void BM_SequenceResume(benchmark::State& state) {
    Platform::Runtime runtime;
    auto owner = std::make_unique<Platform::SceneObject>("Walker");
    Walker* w = owner->AddComponent<Walker>();
    for (int i = 0; i < kCount; ++i) w->StartSequence(w->Walk());
    auto& s = runtime.Sequences();
    uint64_t frame = 0;
    for (auto _ : state) {
        s.SetClock(++frame, 0, 0);
        s.Resume();
    }
    benchmark::DoNotOptimize(w->steps);
    s.StopAll(w);
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_SequenceResume);

void BM_StateMachineTick(benchmark::State& state) {
    std::vector<std::unique_ptr<Ticker>> machines;
    for (int i = 0; i < kCount; ++i) machines.push_back(MakeWalkerMachine());
    for (auto _ : state)
        for (auto& m : machines) m->Tick();
    benchmark::DoNotOptimize(machines.front().get());
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_StateMachineTick);

BRINDLE_RATIO("sequence resume / virtual state-machine tick (100 each)", "BM_SequenceResume", "BM_StateMachineTick",
              2.0, true)

// Heap allocations per warm start and per wait; reported as figures (expected 0).
void BM_SequenceAllocations(benchmark::State& state) {
    Platform::Runtime runtime;
    auto owner = std::make_unique<Platform::SceneObject>("Walker");
    Walker* w = owner->AddComponent<Walker>();
    auto& s = runtime.Sequences();
    uint64_t frame = 0;
    size_t startAllocs = 0, waitAllocs = 0, starts = 0, waits = 0;
    for (auto _ : state) {
        TestSupport::AllocationScope a;
        w->StartSequence(w->Once());
        startAllocs += a.Count();
        ++starts;
        TestSupport::AllocationScope b;
        s.SetClock(++frame, 0, 0);
        s.Resume();
        waitAllocs += b.Count();
        ++waits;
    }
    // Leave out the cold first round: the pool and lists grow once.
    state.counters["allocs_per_start"] = starts > 1 ? double(startAllocs > 2 ? startAllocs - 2 : 0) / double(starts) : 0;
    state.counters["allocs_per_wait"] = waits > 1 ? double(waitAllocs) / double(waits) : 0;
    Bench::ReportFigure("heap allocations per warm sequence start", state.counters["allocs_per_start"], "");
    Bench::ReportFigure("heap allocations per wait", state.counters["allocs_per_wait"], "");
}
BENCHMARK(BM_SequenceAllocations);

}  // namespace

// A sequence resumed once per frame against a hand-written state machine ticked by a virtual
// call, 100 of each, and against a bare coroutine; and the heap allocations of a warm sequence
// start and wait.
#include <benchmark/benchmark.h>

#include <coroutine>
#include <exception>
#include <memory>
#include <vector>

#include "Ratios.h"
#include "platform/scene/Runtime.h"
#include "platform/scene/SceneObject.h"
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

// The floor under any scheduler of coroutines: the same walk as a bare coroutine that puts its
// handle on a list at each wait and is resumed from it, with nothing else kept (no owner, no
// generations, no stop requests, no clocks).
struct BareTask {
    struct promise_type {
        BareTask get_return_object() { return {std::coroutine_handle<promise_type>::from_promise(*this)}; }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };
    std::coroutine_handle<promise_type> handle;
};
std::vector<std::coroutine_handle<>>* g_bareNext = nullptr;
struct BareNextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const { g_bareNext->push_back(h); }
    void await_resume() const noexcept {}
};
int g_bareSteps = 0;
BareTask BareWalk() {
    for (;;) {
        ++g_bareSteps;
        co_await BareNextFrame{};
        g_bareSteps += 2;
        co_await BareNextFrame{};
    }
}

void BM_BareCoroutineResume(benchmark::State& state) {
    std::vector<std::coroutine_handle<>> due, next;
    due.reserve(kCount);
    next.reserve(kCount);
    std::vector<BareTask> tasks;
    for (int i = 0; i < kCount; ++i) due.push_back(tasks.emplace_back(BareWalk()).handle);
    for (auto _ : state) {
        next.clear();
        g_bareNext = &next;
        for (std::coroutine_handle<> h : due) h.resume();
        due.swap(next);
    }
    benchmark::DoNotOptimize(g_bareSteps);
    for (BareTask& t : tasks) t.handle.destroy();
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_BareCoroutineResume);

BRINDLE_RATIO("bare coroutine resume / virtual state-machine tick (100 each)", "BM_BareCoroutineResume",
              "BM_StateMachineTick", 0, true)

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

// TriggerEvent against a direct std::function call loop, Boost.Signals2 and libsigc++, with the
// same listener counts and the same work per listener.
#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <vector>

#if BRINDLE_HAVE_BOOST
#include <boost/signals2.hpp>
#endif
#if BRINDLE_HAVE_SIGCXX
#include <sigc++/sigc++.h>
#endif

#include "Ratios.h"
#include "core/EventManager.h"
#include "core/GameEvents.h"
#include "platform/scene/Runtime.h"

namespace {

// Sends one event to N listeners through the game's event bus and through other dispatchers, with
// Counter::On as the common work. Each benchmark builds its listeners and a single event before
// the timed loop, so an iteration is one event delivered to N listeners. BusWorld sets up the
// runtime and scene that the bus lives in, while the others keep plain Counters and wrap them in
// lambdas. When Boost or libsigc++ is absent, its benchmarks are not registered and main passes
// over their ratios.
class Counter : public Platform::Component {
public:
    int hits = 0;
    // DoNotOptimize forces each increment to happen, so the compiler cannot merge the calls of
    // many iterations.
    void On(GameEvent_PlaySoundClip&) { benchmark::DoNotOptimize(++hits); }
};

// Returned as the base type, as the dispatchers take it. The static_casts in the lambdas below
// rely on the event being a GameEvent_PlaySoundClip.
std::shared_ptr<GameEvent> MakeEvent() { return std::make_shared<GameEvent_PlaySoundClip>("sound_button"); }

// After construction root is null and the persistent scene holds the object; bus and counters are
// plain pointers into it. They are usable only as long as runtime lives.
struct BusWorld {
    explicit BusWorld(int listeners) {
        scene = runtime.ActiveScene();
        root = std::make_unique<Platform::SceneObject>("Bus");
        bus = root->AddComponent<EventManager>();
        for (int i = 0; i < listeners; ++i) counters.push_back(root->AddComponent<Counter>());
        runtime.PersistentScene().AddRoot(std::move(root));
        // The move above emptied root, so the object is found again as the scene's last root.
        // Listeners are added only after it has been adopted.
        runtime.Adopt(runtime.PersistentScene().Roots().back().get());
        for (Counter* c : counters)
            EventManager::AddListener(EventManager::EventDelegate<GameEvent_PlaySoundClip>::Bind(c, &Counter::On));
    }
    Platform::Runtime runtime;
    Platform::Scene* scene = nullptr;
    std::unique_ptr<Platform::SceneObject> root;
    EventManager* bus = nullptr;
    std::vector<Counter*> counters;
};

void BM_TriggerEvent(benchmark::State& state) {
    BusWorld world(static_cast<int>(state.range(0)));
    auto e = MakeEvent();
    for (auto _ : state) EventManager::TriggerEvent(e);
    // One item is one event, not one listener call: with 100 listeners an item covers 100 calls to
    // On.
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TriggerEvent)->Arg(1)->Arg(10)->Arg(100);

void BM_StdFunction(benchmark::State& state) {
    // Holding the counters by unique_ptr keeps their addresses fixed while the vector grows, so
    // the pointers captured by the lambdas stay valid.
    std::vector<std::unique_ptr<Counter>> counters;
    std::vector<std::function<void(GameEvent&)>> calls;
    for (int i = 0; i < state.range(0); ++i) {
        counters.push_back(std::make_unique<Counter>());
        Counter* c = counters.back().get();
        calls.push_back([c](GameEvent& e) { c->On(static_cast<GameEvent_PlaySoundClip&>(e)); });
    }
    auto e = MakeEvent();
    for (auto _ : state)
        for (auto& f : calls) f(*e);
}
BENCHMARK(BM_StdFunction)->Arg(1)->Arg(10)->Arg(100);

#if BRINDLE_HAVE_BOOST
void BM_BoostSignals2(benchmark::State& state) {
    std::vector<std::unique_ptr<Counter>> counters;
    // Declared after the counters and so destroyed before them, along with the lambdas that point
    // at them. The default signal type locks a mutex, and that cost is part of the time.
    boost::signals2::signal<void(GameEvent&)> signal;
    for (int i = 0; i < state.range(0); ++i) {
        counters.push_back(std::make_unique<Counter>());
        Counter* c = counters.back().get();
        signal.connect([c](GameEvent& e) { c->On(static_cast<GameEvent_PlaySoundClip&>(e)); });
    }
    auto e = MakeEvent();
    for (auto _ : state) signal(*e);
}
BENCHMARK(BM_BoostSignals2)->Arg(1)->Arg(10)->Arg(100);
#endif

#if BRINDLE_HAVE_SIGCXX
void BM_SigCxx(benchmark::State& state) {
    std::vector<std::unique_ptr<Counter>> counters;
    // Same layout as the Boost benchmark, so the two differ only in the signal library.
    sigc::signal<void(GameEvent&)> signal;
    for (int i = 0; i < state.range(0); ++i) {
        counters.push_back(std::make_unique<Counter>());
        Counter* c = counters.back().get();
        signal.connect([c](GameEvent& e) { c->On(static_cast<GameEvent_PlaySoundClip&>(e)); });
    }
    auto e = MakeEvent();
    for (auto _ : state) signal.emit(*e);
}
BENCHMARK(BM_SigCxx)->Arg(1)->Arg(10)->Arg(100);
#endif

// Only goals above 0 can fail the run. This one allows TriggerEvent at most 4 times the loop's
// time. The Boost goal with false is a lower bound: 100 ns against 20 ns gives 5.0 and just meets
// it.
BRINDLE_RATIO("TriggerEvent / std::function loop, 1 listener", "BM_TriggerEvent/1", "BM_StdFunction/1", 4.0, true)
BRINDLE_RATIO("TriggerEvent / std::function loop, 10 listeners", "BM_TriggerEvent/10", "BM_StdFunction/10", 0, true)
BRINDLE_RATIO("TriggerEvent / std::function loop, 100 listeners", "BM_TriggerEvent/100", "BM_StdFunction/100", 0, true)
BRINDLE_RATIO("Boost.Signals2 / TriggerEvent, 1 listener", "BM_BoostSignals2/1", "BM_TriggerEvent/1", 5.0, false)
BRINDLE_RATIO("Boost.Signals2 / TriggerEvent, 10 listeners", "BM_BoostSignals2/10", "BM_TriggerEvent/10", 0, false)
BRINDLE_RATIO("Boost.Signals2 / TriggerEvent, 100 listeners", "BM_BoostSignals2/100", "BM_TriggerEvent/100", 0, false)
BRINDLE_RATIO("libsigc++ / TriggerEvent, 1 listener", "BM_SigCxx/1", "BM_TriggerEvent/1", 0, false)
BRINDLE_RATIO("libsigc++ / TriggerEvent, 10 listeners", "BM_SigCxx/10", "BM_TriggerEvent/10", 0, false)
BRINDLE_RATIO("libsigc++ / TriggerEvent, 100 listeners", "BM_SigCxx/100", "BM_TriggerEvent/100", 0, false)

}  // namespace

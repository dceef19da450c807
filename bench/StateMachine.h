#pragma once
// The hand-written state machine that the sequence benchmark compares against. Its body lives in
// its own file, as a component's would, so the tick is a real virtual call.
#include <memory>

class Ticker {
public:
    virtual ~Ticker() = default;
    virtual void Tick() = 0;
};

// Two steps, alternating each tick: the same work as the benchmark's sequence.
std::unique_ptr<Ticker> MakeWalkerMachine();

/*
 * Builds a two-state ticker behind the Ticker interface: ticks add one step, then two, so every
 * pair adds three.
 */
#include "StateMachine.h"

namespace {
class WalkerMachine : public Ticker {
public:
    int steps = 0;
    int state = 0;
    void Tick() override {
        if (state == 0) {
            ++steps;
            state = 1;
        } else {
            steps += 2;
            state = 0;
        }
    }
};
}  // namespace

std::unique_ptr<Ticker> MakeWalkerMachine() { return std::make_unique<WalkerMachine>(); }

#pragma once
// Uniform random numbers. One generator for the process, seedable for deterministic runs.
#include <cstdint>

namespace Platform {

namespace Random {
void InitState(uint64_t seed);
// Uniform in [min, max], both ends included.
float Range(float min, float max);
// Uniform in [min, max), the upper end excluded; returns min when max <= min.
int Range(int min, int max);
// Uniform in [0, 1], both ends included.
float Value();
}  // namespace Random

// A small, fast generator (xoshiro128+-style split-mix seeding) for components that need their
// own deterministic stream, such as particle emitters.
class RandomStream {
public:
    explicit RandomStream(uint64_t seed = 0x9E3779B97F4A7C15ull) { Seed(seed); }
    void Seed(uint64_t seed);
    uint32_t NextU32();
    float Value();                     // [0, 1]
    // The mapping of 32 random bits to [0, 1]: 0 gives 0, all ones give 1.
    static float ToUnit(uint32_t bits);
    float Range(float min, float max);  // [min, max]
    int Range(int min, int max);        // [min, max)

private:
    uint64_t s_[2];
};

}  // namespace Platform

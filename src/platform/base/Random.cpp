/*
 * Generates repeatable random numbers from a two-word state. Seed() fills the state, NextU32()
 * advances it, and the float and integer ranges each use one draw. The free functions in Random
 * share a single stream, so a draw by one caller shifts what the next receives.
 */
#include "platform/base/Random.h"

#include <chrono>

namespace Platform {

void RandomStream::Seed(uint64_t seed) {
    auto splitmix = [&seed]() {
        // The captured seed advances on each call, so the two state words differ. They therefore
        // cannot both be zero, a state xorshift would never leave.
        uint64_t z = (seed += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    };
    s_[0] = splitmix();
    s_[1] = splitmix();
}

uint32_t RandomStream::NextU32() {
    // xorshift128+
    uint64_t s1 = s_[0];
    const uint64_t s0 = s_[1];
    s_[0] = s0;
    s1 ^= s1 << 23;
    s_[1] = s1 ^ s0 ^ (s1 >> 18) ^ (s0 >> 5);
    return static_cast<uint32_t>((s_[1] + s0) >> 32);
}

float RandomStream::ToUnit(uint32_t bits) {
    // 24 random bits over 2^24 - 1 steps, so both 0 and 1 are reachable.
    return static_cast<float>(bits >> 8) / static_cast<float>((1u << 24) - 1);
}

float RandomStream::Value() { return ToUnit(NextU32()); }

float RandomStream::Range(float min, float max) { return min + (max - min) * Value(); }

int RandomStream::Range(int min, int max) {
    if (max <= min) return min;
    // Widened to 64 bits because max - min can overflow an int. Below, the draw is scaled rather
    // than reduced by a remainder: a span of 6 and a draw of 0x80000000 give 3.
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - min);
    return static_cast<int>(min + static_cast<int64_t>((static_cast<uint64_t>(NextU32()) * span) >> 32));
}

namespace Random {
namespace {
RandomStream& Global() {
    // Created on first use with a clock seed, so runs differ unless InitState() is called before
    // drawing.
    static RandomStream stream(static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    return stream;
}
}  // namespace
void InitState(uint64_t seed) { Global().Seed(seed); }
float Range(float min, float max) { return Global().Range(min, max); }
int Range(int min, int max) { return Global().Range(min, max); }
float Value() { return Global().Value(); }
}  // namespace Random

}  // namespace Platform

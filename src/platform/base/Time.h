#pragma once
// Game time and real time of the running frame. Game delta = real delta x game-time scale; the
// real delta is read once per frame and clamped to 1/3 s (or is exactly the fixed delta when one
// is set). Read through the static accessors; they refer to the current Runtime.
#include <cstdint>

namespace Platform {

struct TimeState {
    double gameTime = 0;      // game seconds since start
    double realTime = 0;      // real seconds since start
    float deltaTime = 0;      // game seconds of this frame
    float unscaledDelta = 0;  // real seconds of this frame
    float timeScale = 1;
    uint64_t frameCount = 0;  // 0 before the first frame
};

class Time {
public:
    static float DeltaTime();
    static float UnscaledDeltaTime();
    static double GameTime();
    static double RealTime();
    static float TimeScale();
    // Takes effect from the next frame's delta.
    static void SetTimeScale(float scale);
    static uint64_t FrameCount();
};

}  // namespace Platform

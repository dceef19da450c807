#include <gtest/gtest.h>

#include "platform/host/FramePacing.h"

using namespace Platform;

namespace {

TEST(FramePacing, TheIntervalFollowsTheDisplayUnlessACapIsLowerOrPacingIsOff) {
    struct Case {
        int refreshHz, maxFps;
        double interval;
    } cases[] = {{0, 0, 1.0 / 60}, {144, 0, 1.0 / 144}, {60, 30, 1.0 / 30}, {60, 200, 1.0 / 60}, {75, -1, 0}};
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(PacingInterval(c.refreshHz, c.maxFps), c.interval) << c.refreshHz << " " << c.maxFps;
}

// Runs `frames` frames of `work` seconds each through the pacer; returns the start times.
std::vector<double> RunFrames(FramePacer& pacer, int frames, const std::vector<double>& work) {
    std::vector<double> starts;
    double now = 0;
    for (int i = 0; i < frames; ++i) {
        starts.push_back(now);
        now += work[static_cast<size_t>(i) % work.size()];
        now += pacer.AfterPresent(now);
    }
    return starts;
}

TEST(FramePacing, WithoutVsyncFramesStartOneIntervalApartAndALateOneIsNotFollowedByABurst) {
    const double interval = 1.0 / 60;
    FramePacer pacer(interval, false);
    std::vector<double> starts = RunFrames(pacer, 10, {0.004});
    // The first frame sets the schedule; from the second on, one interval apart.
    for (size_t i = 2; i < starts.size(); ++i) EXPECT_NEAR(starts[i] - starts[i - 1], interval, 1e-9) << i;
    // One frame of 50 ms: the next ones are spaced normally again, not crammed together.
    FramePacer late(interval, false);
    starts = RunFrames(late, 8, {0.004, 0.004, 0.05, 0.004, 0.004, 0.004, 0.004, 0.004});
    for (size_t i = 4; i < starts.size(); ++i) EXPECT_GE(starts[i] - starts[i - 1], interval - 1e-9) << i;
}

TEST(FramePacing, VsyncThatBlocksIsTrustedAndVsyncThatReturnsAtOnceIsBackedBySleeping) {
    const double interval = 1.0 / 60;
    FramePacer blocking(interval, true);
    double now = 0;
    for (int i = 0; i < 30; ++i) {
        now += interval;  // the present returned at the next vertical blank
        EXPECT_EQ(blocking.AfterPresent(now), 0.0);
    }
    EXPECT_TRUE(blocking.VsyncPacing());

    // The display's jitter around the blank does not make it look ineffective.
    FramePacer jittery(interval, true);
    now = 0;
    for (int i = 0; i < 30; ++i) {
        now += interval * (i % 2 ? 1.08 : 0.93);
        EXPECT_EQ(jittery.AfterPresent(now), 0.0);
    }
    EXPECT_TRUE(jittery.VsyncPacing());

    // Presents that return at once, after light frames and after busy ones (12 ms of a 16.7 ms
    // interval, more than half of it): paced by sleeping, one interval apart.
    for (double work : {0.002, 0.012}) {
        FramePacer ignored(interval, true);
        std::vector<double> starts = RunFrames(ignored, 40, {work});
        EXPECT_FALSE(ignored.VsyncPacing()) << work;
        EXPECT_NEAR(starts[39] - starts[30], 9 * interval, 1e-9) << work;
    }
}

TEST(FramePacing, AFrameThatShowsNothingNewWaitsForItsSlotAndLeavesVsyncTrusted) {
    // With blocking vsync, frames left out (nothing presented, so nothing blocked) sleep to the
    // slot the last present began instead of running at once; mixed with presented frames, the
    // loop keeps one frame an interval and vsync stays trusted.
    const double interval = 1.0 / 60;
    FramePacer pacer(interval, true);
    double now = 0;
    std::vector<double> starts;
    for (int i = 0; i < 60; ++i) {
        starts.push_back(now);
        const bool shown = i % 5 == 0;
        now += shown ? interval : 0.001;  // a present blocks to the next blank; a left-out frame is quick
        now += pacer.AfterPresent(now, shown);
    }
    EXPECT_TRUE(pacer.VsyncPacing());
    for (size_t i = 1; i < starts.size(); ++i) {
        const double gap = starts[i] - starts[i - 1];
        EXPECT_GE(gap, interval * 0.99) << i;
        EXPECT_LE(gap, interval * 1.01) << i;
    }
    // Vsync that does not block, with frames left out between presented ones: found out all the
    // same, and the presented frames are paced by sleeping too.
    FramePacer ignored(interval, true);
    now = 0;
    starts.clear();
    for (int i = 0; i < 60; ++i) {
        starts.push_back(now);
        const bool shown = i % 3 == 0;
        now += 0.002;
        now += ignored.AfterPresent(now, shown);
    }
    EXPECT_FALSE(ignored.VsyncPacing());
    EXPECT_NEAR(starts[59] - starts[40], 19 * interval, 1e-9);
    // A left-out frame that overran its slot starts the next one at the next slot, not in a burst.
    FramePacer late(interval, true);
    late.AfterPresent(0);
    late.AfterPresent(interval);
    const double sleep = late.AfterPresent(interval * 3.5, false);
    EXPECT_NEAR(interval * 3.5 + sleep, interval * 4, 1e-9);
}

TEST(FramePacing, UnpacedNeverSleeps) {
    FramePacer pacer(0, false);
    for (double t : {0.0, 0.001, 0.002}) EXPECT_EQ(pacer.AfterPresent(t), 0.0);
}

TEST(FrameStats, PercentilesByNearestRankAndTheReportCarriesThePhases) {
    FrameStats stats;
    stats.AddFrame(0.5);  // the first frame: kept apart
    for (int i = 1; i <= 100; ++i) stats.AddFrame(i / 1000.0);  // 1..100 ms
    EXPECT_EQ(stats.Frames(), 100u);
    EXPECT_DOUBLE_EQ(stats.FirstFrame(), 0.5);
    EXPECT_DOUBLE_EQ(stats.Percentile(50), 0.050);
    EXPECT_DOUBLE_EQ(stats.Percentile(99), 0.099);
    EXPECT_DOUBLE_EQ(stats.Max(), 0.100);
    stats.SetCpuSeconds(0.505);
    EXPECT_DOUBLE_EQ(stats.CpuPerFrame(), 0.005);
    stats.AddPhase("SDL init", 0.0123);
    stats.AddPhase("first frame", 0.0456);
    std::string report = stats.Report();
    EXPECT_NE(report.find("first frame 500.00 ms, then 100 frames: frame time p50 50.00 ms, p99 99.00 ms, max 100.00 ms; cpu 5.00 ms per frame"), std::string::npos) << report;
    EXPECT_LT(report.find("SDL init at 12.3 ms"), report.find("first frame at 45.6 ms")) << report;
    EXPECT_EQ(FrameStats().Percentile(99), 0.0);
}

}  // namespace

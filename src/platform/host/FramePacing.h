#pragma once
// Frame pacing and the run's own figures, free of any clock or sleep call so tests drive them.
//
// FramePacer: the loop asks after each presented frame how long to sleep before the next one.
// It paces to a target interval by deadline (the next frame is due one interval after the
// previous deadline, so a late frame is not followed by a short sleep that drifts), and when the
// display's vsync is said to pace frames it sleeps only while vsync is seen not to block (frames
// presented clearly sooner than one interval apart, as on a virtual display). An interval of 0
// never sleeps.
//
// FrameStats: frame times (real seconds of work per frame: input to present, pacing sleeps left
// out), the process's CPU seconds (every thread), start-up phases; percentiles by nearest rank.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Platform {

class FramePacer {
public:
    // interval: seconds per frame (0: unpaced). vsync: the renderer presents in step with the
    // display, so sleeping is needed only when presents are seen to return early.
    FramePacer(double interval, bool vsync) : interval_(interval), vsync_(vsync) {}

    // After a frame was presented at time `now` (seconds, any monotonic origin): seconds to sleep
    // before starting the next one (0: start it now). `presented` false: the frame showed nothing
    // new and was not presented, so no vsync held it; it waits for its slot by the deadline.
    double AfterPresent(double now, bool presented = true);

    double Interval() const { return interval_; }
    // Whether vsync is trusted to pace right now (false once presents were seen to return early).
    bool VsyncPacing() const { return vsync_ && !vsyncIneffective_; }

private:
    double interval_;
    bool vsync_;
    bool vsyncIneffective_ = false;
    bool started_ = false;
    double deadline_ = 0;   // when the next frame is due
    double lastPresent_ = 0;
    int earlyPresents_ = 0;  // consecutive frames presented clearly within an interval
};

// The interval for a display refresh rate (Hz; 0 or less: unknown, 60 Hz) and an optional cap in
// frames per second (0: none; negative: unpaced).
double PacingInterval(int refreshHz, int maxFps);

class FrameStats {
public:
    // The first frame of a run builds what the scene shows first; it is kept apart (a start-up
    // phase) and the figures are of the frames after it.
    void AddFrame(double realSeconds) {
        if (!haveFirst_) {
            haveFirst_ = true;
            first_ = realSeconds;
            return;
        }
        frames_.push_back(realSeconds);
    }
    double FirstFrame() const { return first_; }
    void SetCpuSeconds(double cpu) { cpu_ = cpu; }
    // Wall-clock seconds from the first frame's start to the last one's end, sleeps included.
    void SetLoopSeconds(double wall) { loop_ = wall; }
    // A start-up phase: its name and seconds since the process started, in the order they happen.
    void AddPhase(std::string name, double atSeconds) { phases_.emplace_back(std::move(name), atSeconds); }
    // The renderer that drew the frames (SDL's name for it: "software", "opengl", ...).
    void SetRenderer(std::string name) { renderer_ = std::move(name); }
    // How many frames showed nothing new (neither drawn nor presented), were drawn in parts, and
    // drawn whole.
    void SetDrawnFrames(uint64_t unchanged, uint64_t parts, uint64_t whole) {
        unchanged_ = unchanged;
        parts_ = parts;
        whole_ = whole;
        haveDrawn_ = true;
    }
    // A figure of the run the backend knows (its memory for pictures, ...), printed after the
    // renderer as "stats: <text>".
    void AddFigure(std::string text) { figures_.push_back(std::move(text)); }

    size_t Frames() const { return frames_.size(); }
    // The p-th percentile (0..100) of the frame times, nearest rank; 0 without frames.
    double Percentile(double p) const;
    double Max() const;
    // CPU seconds of the whole loop (the first frame included) per frame.
    double CpuPerFrame() const {
        size_t n = frames_.size() + (haveFirst_ ? 1 : 0);
        return n ? cpu_ / static_cast<double>(n) : 0;
    }

    // The lines printed at exit: frame-time p50/p99/max and CPU per frame in milliseconds, the
    // frames per second of the loop, the renderer, the frames left out and drawn, then each phase with its
    // time since start in milliseconds.
    std::string Report() const;

private:
    std::vector<double> frames_;
    std::vector<std::pair<std::string, double>> phases_;
    std::vector<std::string> figures_;
    double cpu_ = 0;
    double loop_ = 0;
    std::string renderer_;
    uint64_t unchanged_ = 0, parts_ = 0, whole_ = 0;
    bool haveDrawn_ = false;
    double first_ = 0;
    bool haveFirst_ = false;
};

}  // namespace Platform

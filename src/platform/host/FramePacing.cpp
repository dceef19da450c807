#include "platform/host/FramePacing.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace Platform {

double PacingInterval(int refreshHz, int maxFps) {
    if (maxFps < 0) return 0;
    int hz = refreshHz > 0 ? refreshHz : 60;
    if (maxFps > 0) hz = std::min(hz, maxFps);
    return 1.0 / hz;
}

double FramePacer::AfterPresent(double now, bool presented) {
    if (interval_ <= 0) return 0;
    if (!started_) {
        // The first frame sets the schedule: the next one may start now, later ones follow it.
        started_ = true;
        lastPresent_ = now;
        deadline_ = now;
        return 0;
    }
    if (!presented && vsync_ && !vsyncIneffective_) {
        // Nothing waited for the display: the frame keeps the slot the last present began.
        if (now >= deadline_) deadline_ += interval_ * std::floor((now - deadline_) / interval_ + 1);
        // The next present is judged against this slot: one that does not block comes early.
        lastPresent_ = deadline_;
        return deadline_ - now;
    }
    double since = now - lastPresent_;
    lastPresent_ = now;
    if (vsync_ && !vsyncIneffective_) {
        // A blocking present spaces frames about one interval apart (give or take the display's
        // jitter); frames that keep coming clearly sooner mean vsync does not hold the loop, however
        // long each frame's own work takes (a busy frame of 12 ms at 60 Hz must still wait).
        earlyPresents_ = since < interval_ * 0.9 ? earlyPresents_ + 1 : 0;
        if (earlyPresents_ < 8) {
            deadline_ = now + interval_;
            return 0;
        }
        vsyncIneffective_ = true;
    }
    // Deadline pacing: the next frame is due one interval after the previous one was. A frame
    // that overran its slot starts a new schedule instead of being followed by frames that try
    // to catch up.
    deadline_ += interval_;
    if (now > deadline_) deadline_ = now;
    return deadline_ - now;
}

double FrameStats::Percentile(double p) const {
    if (frames_.empty()) return 0;
    std::vector<double> sorted(frames_);
    std::sort(sorted.begin(), sorted.end());
    double rank = std::ceil(std::clamp(p, 0.0, 100.0) / 100.0 * static_cast<double>(sorted.size()));
    size_t index = rank < 1 ? 0 : static_cast<size_t>(rank) - 1;
    return sorted[std::min(index, sorted.size() - 1)];
}

double FrameStats::Max() const { return frames_.empty() ? 0 : *std::max_element(frames_.begin(), frames_.end()); }

std::string FrameStats::Report() const {
    char line[256];
    std::string out;
    std::snprintf(line, sizeof line,
                  "stats: first frame %.2f ms, then %zu frames: frame time p50 %.2f ms, p99 %.2f ms, max %.2f ms; "
                  "cpu %.2f ms per frame\n",
                  first_ * 1e3, frames_.size(), Percentile(50) * 1e3, Percentile(99) * 1e3, Max() * 1e3, CpuPerFrame() * 1e3);
    out += line;
    if (loop_ > 0) {
        double n = static_cast<double>(frames_.size() + (haveFirst_ ? 1 : 0));
        std::snprintf(line, sizeof line, "stats: %.1f frames per second over %.2f s\n", n / loop_, loop_);
        out += line;
    }
    if (!renderer_.empty()) out += "stats: renderer " + renderer_ + "\n";
    if (haveDrawn_) {
        std::snprintf(line, sizeof line,
                      "stats: frames unchanged %llu, drawn in parts %llu, drawn whole %llu\n",
                      static_cast<unsigned long long>(unchanged_), static_cast<unsigned long long>(parts_),
                      static_cast<unsigned long long>(whole_));
        out += line;
    }
    for (const std::string& f : figures_) out += "stats: " + f + "\n";
    for (const auto& [name, at] : phases_) {
        std::snprintf(line, sizeof line, "stats: %s at %.1f ms\n", name.c_str(), at * 1e3);
        out += line;
    }
    return out;
}

}  // namespace Platform

#pragma once
// Ratios between benchmarks of the same run, printed after all benchmarks have run:
//   BRINDLE_RATIO("TriggerEvent vs std::function, 1 listener", "BM_TriggerEvent/1", "BM_StdFunction/1");
// The value is numerator time / baseline time (per iteration, real time).
#include <string>
#include <vector>

namespace Bench {

struct Ratio {
    std::string label, numerator, baseline;
    double goal;        // 0: none
    bool atMost;        // goal is an upper bound (else a lower bound)
};

std::vector<Ratio>& Ratios();
bool AddRatio(Ratio r);

// A benchmark's time per iteration in milliseconds, against an upper goal (0: none).
struct Absolute {
    std::string label, benchmark;
    double goalMs;
};
std::vector<Absolute>& Absolutes();
bool AddAbsolute(Absolute a);

// A figure that is not a time (allocations per operation, MB/s, ...), printed with the ratios.
void ReportFigure(const std::string& label, double value, const std::string& unit);

}  // namespace Bench

#define BRINDLE_RATIO_CAT2(a, b) a##b
#define BRINDLE_RATIO_CAT(a, b) BRINDLE_RATIO_CAT2(a, b)
// goal: e.g. 4.0 with atMost = true means "at most 4x the baseline".
#define BRINDLE_ABSOLUTE(label, benchmark, goalMs) \
    static const bool BRINDLE_RATIO_CAT(brindleAbsolute_, __LINE__) = ::Bench::AddAbsolute({label, benchmark, goalMs});
#define BRINDLE_RATIO(label, numerator, baseline, goal, atMost) \
    static const bool BRINDLE_RATIO_CAT(brindleRatio_, __LINE__) = ::Bench::AddRatio({label, numerator, baseline, goal, atMost});

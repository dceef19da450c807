// Runs every benchmark, then prints the ratios between benchmarks measured in this same run; exits 1
// when any goal is missed.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

#include "Ratios.h"

namespace Bench {
// Keeps the registries that the BRINDLE_ macros fill before main starts, then runs the benchmarks
// and judges the results. CollectingReporter notes the seconds per iteration under each
// benchmark's name, and main looks up those names for ratios and absolute times. Figures arrive
// separately, from the benchmark bodies. Each registry is a static inside a function, so it is
// created on first use, whichever source file's initializers run first.
std::vector<Ratio>& Ratios() {
    static std::vector<Ratio> r;
    return r;
}
bool AddRatio(Ratio r) {
    Ratios().push_back(std::move(r));
    // The value exists only so that the macros can initialize a static bool, which is what makes
    // the call happen at startup.
    return true;
}
std::vector<Absolute>& Absolutes() {
    static std::vector<Absolute> a;
    return a;
}
bool AddAbsolute(Absolute a) {
    Absolutes().push_back(std::move(a));
    return true;
}
// Label to line; a benchmark body runs several times, the last report of a figure stands.
static std::map<std::string, std::string>& Figures() {
    static std::map<std::string, std::string> f;
    return f;
}
void ReportFigure(const std::string& label, double value, const std::string& unit) {
    // A line that does not fit is cut short by snprintf, not written past the buffer.
    char buf[256];
    std::snprintf(buf, sizeof buf, "  %-64s %12.3f %s", label.c_str(), value, unit.c_str());
    Figures()[label] = buf;
}
}  // namespace Bench

namespace {
class CollectingReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        // Single runs by name; with --benchmark_repetitions the median stands for the name.
        for (const Run& r : runs) {
            // A run that called SkipWithError leaves no time, so ratios that need it are skipped.
            if (r.error_occurred) continue;
            // The multiplier is the number of units in a second, so 250 us / 1e6 = 0.00025 s.
            // Storing seconds lets benchmarks with different display units be compared.
            double seconds = r.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(r.time_unit);
            // Keeps the first repetition only; the median, when there is one, overwrites it below.
            // The name includes the argument, as in "BM_TriggerEvent/1".
            if (r.run_type == Run::RT_Iteration && !times.count(r.run_name.str())) times[r.run_name.str()] = seconds;
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median") times[r.run_name.str()] = seconds;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};
}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    CollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::printf("\nRatios (same run; numerator / baseline):\n");
    int failed = 0;
    for (const auto& r : Bench::Ratios()) {
        auto n = reporter.times.find(r.numerator), b = reporter.times.find(r.baseline);
        // A benchmark that was filtered out or failed has no entry; its ratio is passed over and
        // does not count as a miss. The last test avoids dividing by zero.
        if (n == reporter.times.end() || b == reporter.times.end() || b->second <= 0) continue;
        double ratio = n->second / b->second;
        std::string verdict;
        if (r.goal > 0) {
            // A goal that is hit exactly is met in both directions: for at most 4.0, 4.0 passes
            // and 4.1 misses.
            bool ok = r.atMost ? ratio <= r.goal : ratio >= r.goal;
            failed += ok ? 0 : 1;
            char g[64];
            std::snprintf(g, sizeof g, "  (goal %s %.3g: %s)", r.atMost ? "<=" : ">=", r.goal, ok ? "met" : "MISSED");
            verdict = g;
        }
        std::printf("  %-64s %8.3f%s\n", r.label.c_str(), ratio, verdict.c_str());
    }
    if (!Bench::Absolutes().empty()) std::printf("\nPer iteration:\n");
    for (const auto& a : Bench::Absolutes()) {
        auto t = reporter.times.find(a.benchmark);
        if (t == reporter.times.end()) continue;
        double ms = t->second * 1e3;
        std::string verdict;
        if (a.goalMs > 0) {
            bool ok = ms <= a.goalMs;
            failed += ok ? 0 : 1;
            char g[64];
            std::snprintf(g, sizeof g, "  (goal <= %.3g ms: %s)", a.goalMs, ok ? "met" : "MISSED");
            verdict = g;
        }
        std::printf("  %-64s %8.3f%s\n", a.label.c_str(), ms, verdict.c_str());
    }
    if (!Bench::Figures().empty()) {
        std::printf("\nFigures:\n");
        // The map is sorted, so figures come out in order of label, not in the order they were
        // reported.
        for (auto& [label, line] : Bench::Figures()) std::printf("%s\n", line.c_str());
    }
    if (failed) std::printf("\n%d goal(s) missed\n", failed);
    // A missed goal fails the run (make bench, CI), as a failed test does.
    return failed ? 1 : 0;
}

// Locale table: loading the shipped table and a generated 5 MB table of 16 languages, in MB/s, each
// against a plain memchr line-and-tab split of the same bytes in the same run (time ratio load /
// split; the goal for 5 MB is at most 7, i.e. at least 1/7 of the split's speed); the shipped
// table's load in ms (goal under 2 ms); and one lookup with and without labels, in ns.
#include <benchmark/benchmark.h>

#include "Ratios.h"

#include <chrono>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "locale/LocaleManager.h"
#include "platform/base/Log.h"
#include "platform/system/PreferenceStore.h"
#include "platform/system/ResourceStore.h"
#include "platform/system/Services.h"
#include "platform/system/SystemServices.h"

namespace {

// Measures how fast LocaleManager loads a table and looks up a text. LocaleServices puts a table
// and a stored language into in-memory services; since LocaleManager keeps its state in statics,
// it resets that state both on entry and on exit. RunLoad and RunMemchr read the clock themselves
// besides the library's timing, because the MB/s figures are worked out inside the benchmark body.
// The column order of this list is shared by the generated table and the extra row with labels.
const char* const kCodes[] = {"en", "es", "de", "pt-br", "fr", "it", "pl", "tw",
                              "ru", "zh", "ja", "vi", "cs", "tr", "uk", "ca"};

std::string ShippedTable() {
    // Binary mode keeps the line ends as they are in the file, so the byte counts are true.
    std::ifstream in(std::string(BRINDLE_ASSETS) + "/locales/locales.tsv", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// About 5 MB: 16 language columns of short and long texts, Latin, Cyrillic and CJK, some with
// line-break escapes and some cells left empty.
std::string GeneratedTable(size_t targetBytes) {
    static const char* const kWords[] = {"cow", "Vache", "Kuh", "elefante", "Слон", "лягушка", "大象", "青蛙",
                                         "ぞう", "Con voi", "Žabka", "Kurbağa", "the", "and", "little", "friend"};
    // A fixed seed makes the load and the split benchmark work on identical bytes.
    std::mt19937 rng(12345);
    std::string text = "key";
    for (const char* code : kCodes) text += std::string("\t") + code;
    // The header ends in a bare line feed and the later rows in CR LF, so the table holds both
    // kinds of line end.
    text += "\nLanguage_name";
    for (const char* code : kCodes) text += std::string("\tname ") + code;
    text += "\r\n";
    // The size is checked only between rows, so the table ends up at or slightly over the target;
    // 5u << 20 asks for 5,242,880 bytes.
    for (size_t row = 0; text.size() < targetBytes; ++row) {
        text += "generated_key_" + std::to_string(row);
        for (size_t col = 0; col < std::size(kCodes); ++col) {
            text += '\t';
            // The tab is already written, so the cell is empty but the row keeps its 17 columns.
            // Column 0, English, is exempt and is filled in each row.
            if (col > 0 && rng() % 10 == 0) continue;  // English shows
            const size_t words = 1 + rng() % 5;
            for (size_t w = 0; w < words; ++w) {
                if (w) text += ' ';
                text += kWords[rng() % std::size(kWords)];
            }
            // Adds a backslash and the letter n, not a real line feed, which would cut the row in
            // two.
            if (rng() % 20 == 0) text += "\\nmore";
        }
        text += "\r\n";
    }
    return text;
}

// The baseline: every line and every cell found with memchr, nothing else done.
size_t MemchrSplit(const std::string& text) {
    size_t cells = 0;
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end) {
        const char* lf = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
        // A last line without a line feed runs to the end of the text.
        const char* lineEnd = lf ? lf : end;
        const char* c = p;
        for (;;) {
            // Counted before looking for a tab, so the last cell of a line is included: "a\tb\n"
            // gives 2, and an empty line gives 1.
            ++cells;
            const char* tab = static_cast<const char*>(std::memchr(c, '\t', static_cast<size_t>(lineEnd - c)));
            if (!tab) break;
            c = tab + 1;
        }
        // Without a line feed this is one past end, which ends the outer loop.
        p = lineEnd + 1;
    }
    return cells;
}

// Keeps the module's log lines off the terminal while it is measured.
class SilentLog : public Platform::LogSink {
public:
    SilentLog() { Platform::Debug::AddSink(this); }
    ~SilentLog() override { Platform::Debug::RemoveSink(this); }
    void Write(Platform::LogLevel, std::string_view) override {}
};

// The member order matters: services_ receives the addresses of the three stores, so they must be
// built before it and destroyed after it. silent_ is in place before the constructor body runs and
// stays until the destructor body is done, so both resets happen under it.
class LocaleServices {
public:
    explicit LocaleServices(std::string table)
        : services_(Platform::Services{&prefs_, &resources_, &system_}) {
        resources_.texts["locales/locales"] = std::move(table);
        prefs_.values["LANGUAGE"] = "fr";
        LocaleManager::RestoreInitialState();
    }
    ~LocaleServices() { LocaleManager::RestoreInitialState(); }
    // Refers to the stored text without copying it, so the result is valid only while this object
    // lives.
    const std::string& Table() const { return resources_.texts.at("locales/locales"); }

private:
    Platform::MemoryPreferenceStore prefs_;
    Platform::MemoryResourceStore resources_;
    Platform::RecordingSystemServices system_;
    Platform::ScopedServices services_;
    SilentLog silent_;
};

// A whole language selection with a stored choice: the header pass, English, then French over it.
void RunLoad(benchmark::State& state, std::string table, const std::string& name) {
    LocaleServices services(std::move(table));
    const std::string& text = services.Table();
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    for (auto _ : state) {
        // Puts the manager back to its unloaded state so that each iteration does a whole load;
        // the reset itself is included in the time.
        LocaleManager::RestoreInitialState();
        LocaleManager::loadCurrentLocale();
        benchmark::DoNotOptimize(LocaleManager::isInitialized);
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    // Guards against timing a load that failed or settled on another language; the error also
    // keeps the run out of the ratios.
    if (!LocaleManager::isInitialized || LocaleManager::currentLanguage != "fr") state.SkipWithError("table did not load");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
    state.SetLabel(std::to_string(text.size()) + " bytes");
    // Seconds for one load. With 5,242,880 bytes, 0.010 s per load is reported as 10 ms and about
    // 524 MB/s, a megabyte being 1e6 bytes.
    const double perLoad = seconds / static_cast<double>(state.iterations());
    Bench::ReportFigure("locale load, " + name + ", per load", perLoad * 1e3, "ms");
    Bench::ReportFigure("locale load, " + name, static_cast<double>(text.size()) / perLoad / 1e6, "MB/s");
}

void BM_LocaleLoad_ShippedTable(benchmark::State& state) { RunLoad(state, ShippedTable(), "shipped table (goal < 2 ms)"); }
void BM_LocaleLoad_Generated5MB(benchmark::State& state) { RunLoad(state, GeneratedTable(5u << 20), "generated 5 MB table"); }

void RunMemchr(benchmark::State& state, const std::string& text, const std::string& name) {
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    for (auto _ : state) benchmark::DoNotOptimize(MemchrSplit(text));
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
    // Total bytes over total seconds, in the same 1e6-byte megabytes as RunLoad, so the two
    // figures can be set side by side.
    Bench::ReportFigure("memchr split, " + name, static_cast<double>(text.size()) * static_cast<double>(state.iterations()) / seconds / 1e6, "MB/s");
}
void BM_MemchrSplit_ShippedTable(benchmark::State& state) { RunMemchr(state, ShippedTable(), "shipped table"); }
void BM_MemchrSplit_Generated5MB(benchmark::State& state) { RunMemchr(state, GeneratedTable(5u << 20), "generated 5 MB table"); }

std::string ShippedTableWithLabels() {
    std::string table = ShippedTable();
    // The row is appended directly, so the shipped table has to end with a line break. One English
    // cell and 15 copies of the French one fill the 16 language columns.
    table += "bench_labels\tYou have [count] stars, [name]!";
    for (size_t i = 1; i < std::size(kCodes); ++i) table += "\tVous avez [count] étoiles, [name] !";
    table += "\n";
    return table;
}

void BM_GetLiteral(benchmark::State& state) {
    LocaleServices services(ShippedTableWithLabels());
    LocaleManager::GetLiteral("animal_cow");  // loads the table
    for (auto _ : state) benchmark::DoNotOptimize(LocaleManager::GetLiteral("animal_cow"));
}

void BM_GetLiteral_MissingKey(benchmark::State& state) {
    LocaleServices services(ShippedTableWithLabels());
    // As in BM_GetLiteral, a first lookup keeps the loading of the table out of the timed loop.
    LocaleManager::GetLiteral("animal_cow");
    for (auto _ : state) benchmark::DoNotOptimize(LocaleManager::GetLiteral("no_such_key"));
}

void BM_GetLiteral_TwoLabels(benchmark::State& state) {
    LocaleServices services(ShippedTableWithLabels());
    LocaleManager::GetLiteral("animal_cow");
    // The trailing arguments are pairs of label and value, matching [count] and [name] in the
    // added row.
    for (auto _ : state)
        benchmark::DoNotOptimize(LocaleManager::GetLiteral("bench_labels", "count", "42", "name", "Lola"));
}

}  // namespace

BENCHMARK(BM_MemchrSplit_ShippedTable)->Unit(benchmark::kMicrosecond);  // ratios compare like units
BENCHMARK(BM_LocaleLoad_ShippedTable)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MemchrSplit_Generated5MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LocaleLoad_Generated5MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GetLiteral);
BENCHMARK(BM_GetLiteral_MissingKey);
BENCHMARK(BM_GetLiteral_TwoLabels);

// Only the 5 MB ratio has a goal that can fail the run: a split of 2 ms allows a load of up to 14
// ms.
BRINDLE_RATIO("locale load vs memchr split, shipped table", "BM_LocaleLoad_ShippedTable", "BM_MemchrSplit_ShippedTable", 0, true)
BRINDLE_RATIO("locale load vs memchr split, 5 MB table (goal: at least 1/7 the speed)", "BM_LocaleLoad_Generated5MB",
              "BM_MemchrSplit_Generated5MB", 7.0, true)
BRINDLE_RATIO("GetLiteral with two labels vs without", "BM_GetLiteral_TwoLabels", "BM_GetLiteral", 0, true)

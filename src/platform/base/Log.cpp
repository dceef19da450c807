#include "platform/base/Log.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <utility>

namespace Platform {
namespace {
std::vector<LogSink*>& Sinks() {
    static std::vector<LogSink*> sinks;
    return sinks;
}
bool g_alwaysEcho = false;
std::set<std::pair<LogLevel, std::string>, std::less<>>& WrittenOnce() {
    static std::set<std::pair<LogLevel, std::string>, std::less<>> written;
    return written;
}
}  // namespace

const char* LogLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Log: return "log";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    return "log";
}

namespace Debug {
void Write(LogLevel level, std::string_view text) {
    auto& sinks = Sinks();
    if (sinks.empty() || g_alwaysEcho) {
        std::fprintf(stderr, "[%s] %.*s\n", LogLevelName(level), static_cast<int>(text.size()), text.data());
    }
    // A sink may remove itself while writing; walk a copy of the (short) list.
    auto copy = sinks;
    for (LogSink* sink : copy) sink->Write(level, text);
}
void WriteOnce(LogLevel level, std::string_view text) {
    if (!WrittenOnce().emplace(level, std::string(text)).second) return;
    Write(level, text);
}

void ForgetWrittenOnce() { WrittenOnce().clear(); }

void Log(std::string_view text) { Write(LogLevel::Log, text); }
void LogWarning(std::string_view text) { Write(LogLevel::Warning, text); }
void LogError(std::string_view text) { Write(LogLevel::Error, text); }
void AddSink(LogSink* sink) { Sinks().push_back(sink); }
void RemoveSink(LogSink* sink) {
    auto& sinks = Sinks();
    sinks.erase(std::remove(sinks.begin(), sinks.end(), sink), sinks.end());
}
void SetEcho(bool alwaysEcho) { g_alwaysEcho = alwaysEcho; }
}  // namespace Debug

LogCapture::LogCapture() {
    Debug::ForgetWrittenOnce();
    Debug::AddSink(this);
}
LogCapture::~LogCapture() { Debug::RemoveSink(this); }
void LogCapture::Write(LogLevel level, std::string_view text) { lines_.push_back({level, std::string(text)}); }

std::vector<std::string> LogCapture::Texts(LogLevel level) const {
    std::vector<std::string> out;
    for (const auto& l : lines_)
        if (l.level == level) out.push_back(l.text);
    return out;
}
size_t LogCapture::Count(LogLevel level) const {
    return static_cast<size_t>(
        std::count_if(lines_.begin(), lines_.end(), [&](const LogLine& l) { return l.level == level; }));
}
bool LogCapture::Contains(std::string_view substring) const {
    return std::any_of(lines_.begin(), lines_.end(),
                       [&](const LogLine& l) { return l.text.find(substring) != std::string::npos; });
}

}  // namespace Platform

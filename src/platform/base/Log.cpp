/*
 * Turns each message into escaped text and passes it to the registered sinks, to standard error,
 * or to both. The logging functions all end in Write, so escaping happens in one place. Two
 * memories suppress repeats: WriteOnce remembers pairs of level and text, while Refuse remembers
 * keys until Loaded removes them. ForgetWrittenOnce empties both, and a new LogCapture calls it
 * before registering itself.
 */
#include "platform/base/Log.h"

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <set>
#include <utility>

namespace Platform {
namespace {
// A local static is built on first use, so a sink can register even during static initialisation
// elsewhere.
std::vector<LogSink*>& Sinks() {
    static std::vector<LogSink*> sinks;
    return sinks;
}
bool g_alwaysEcho = false;
std::set<std::pair<LogLevel, std::string>, std::less<>>& WrittenOnce() {
    static std::set<std::pair<LogLevel, std::string>, std::less<>> written;
    return written;
}
struct Refusals {
    std::mutex mutex;
    std::set<std::string, std::less<>> keys;
};
Refusals& RefusalKeys() {
    static Refusals refusals;
    return refusals;
}

// The length of the valid UTF-8 sequence at text[i] (shortest form, no surrogates, at most
// U+10FFFF), or 0 when the byte there does not begin one.
size_t Utf8SequenceAt(std::string_view text, size_t i) {
    const auto b = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char c = b(i);
    if (c < 0x80) return 1;
    size_t n;
    // These bounds apply to the second byte only. Narrowing them rejects overlong forms after E0
    // and F0, surrogates after ED and values above U+10FFFF after F4: ED A0 80 would be U+D800,
    // and A0 exceeds 9F, so the result is 0.
    unsigned lo = 0x80, hi = 0xBF;
    // C0 and C1 are left out because they could only begin overlong forms of ASCII.
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        if (c == 0xE0) lo = 0xA0;
        if (c == 0xED) hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        if (c == 0xF0) lo = 0x90;
        if (c == 0xF4) hi = 0x8F;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text is invalid; testing this first keeps the reads
    // below in range.
    if (i + n > text.size()) return 0;
    if (b(i + 1) < lo || b(i + 1) > hi) return 0;
    for (size_t k = 2; k < n; ++k)
        if (b(i + k) < 0x80 || b(i + k) > 0xBF) return 0;
    return n;
}

bool NeedsEscape(unsigned char c) {
    return (c < 0x20 && c != '\t' && c != '\n') || c == 0x7F;
}
}  // namespace

std::string EscapeForLog(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const size_t n = Utf8SequenceAt(text, i);
        const auto c = static_cast<unsigned char>(text[i]);
        // Only one byte is consumed on failure, so a valid character right after a bad byte
        // survives: the bytes C3 41 become \xC3 followed by A.
        if (n == 0 || (n == 1 && NeedsEscape(c))) {
            static const char kHex[] = "0123456789ABCDEF";
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 15];
            ++i;
        } else {
            out.append(text, i, n);
            i += n;
        }
    }
    return out;
}

const char* LogLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Log: return "log";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    return "log";
}

namespace Debug {
void Write(LogLevel level, std::string_view raw) {
    const std::string escaped = EscapeForLog(raw);
    // The view points into the local string, so a sink that keeps the text must copy it, as
    // LogCapture does.
    const std::string_view text = escaped;
    auto& sinks = Sinks();
    if (sinks.empty() || g_alwaysEcho) {
        std::fprintf(stderr, "[%s] %.*s\n", LogLevelName(level), static_cast<int>(text.size()), text.data());
    }
    // A sink may remove itself while writing; walk a copy of the (short) list.
    auto copy = sinks;
    for (LogSink* sink : copy) sink->Write(level, text);
}
void WriteOnce(LogLevel level, std::string_view text) {
    // The level is part of the entry, so the same text can appear once as a warning and once as an
    // error. The text is compared before escaping.
    if (!WrittenOnce().emplace(level, std::string(text)).second) return;
    Write(level, text);
}

void ForgetWrittenOnce() {
    WrittenOnce().clear();
    Refusals& r = RefusalKeys();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.keys.clear();
}

bool Refuse(std::string_view key, LogLevel level, std::string_view text) {
    {
        // The inner scope releases the mutex before Write runs. A sink that calls Refuse, Loaded
        // or Refused would otherwise lock it a second time on the same thread.
        Refusals& r = RefusalKeys();
        std::lock_guard<std::mutex> lock(r.mutex);
        if (!r.keys.emplace(key).second) return false;
    }
    Write(level, text);
    return true;
}

void Loaded(std::string_view key) {
    Refusals& r = RefusalKeys();
    std::lock_guard<std::mutex> lock(r.mutex);
    // The transparent comparator lets find take the view without building a string. A key with no
    // refusal on record is ignored.
    if (auto it = r.keys.find(key); it != r.keys.end()) r.keys.erase(it);
}

bool Refused(std::string_view key) {
    Refusals& r = RefusalKeys();
    std::lock_guard<std::mutex> lock(r.mutex);
    return r.keys.find(key) != r.keys.end();
}

void Log(std::string_view text) { Write(LogLevel::Log, text); }
void LogWarning(std::string_view text) { Write(LogLevel::Warning, text); }
void LogError(std::string_view text) { Write(LogLevel::Error, text); }
void AddSink(LogSink* sink) { Sinks().push_back(sink); }
void RemoveSink(LogSink* sink) {
    auto& sinks = Sinks();
    // Removes every entry for this sink, even if it was added twice; an unregistered sink changes
    // nothing.
    sinks.erase(std::remove(sinks.begin(), sinks.end(), sink), sinks.end());
}
void SetEcho(bool alwaysEcho) { g_alwaysEcho = alwaysEcho; }
}  // namespace Debug

LogCapture::LogCapture() {
    // Clearing the memories lets this capture receive lines that were already written once before
    // it existed.
    Debug::ForgetWrittenOnce();
    Debug::AddSink(this);
}
// The destructor body runs before lines_ is destroyed, so the sink is unregistered while its
// storage still exists.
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
// Lines logged through Debug arrive escaped, so a carriage return must be searched for as \x0D. An
// empty substring matches as soon as one line is recorded.
bool LogCapture::Contains(std::string_view substring) const {
    return std::any_of(lines_.begin(), lines_.end(),
                       [&](const LogLine& l) { return l.text.find(substring) != std::string::npos; });
}

}  // namespace Platform

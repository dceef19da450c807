#pragma once
// The debug log: ordinary, warning and error lines. Lines go to every installed sink; with no
// sink installed they go to standard error. Tests install a LogCapture to read them back.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Platform {

enum class LogLevel { Log, Warning, Error };

struct LogLine {
    LogLevel level;
    std::string text;
};

class LogSink {
public:
    virtual ~LogSink() = default;
    virtual void Write(LogLevel level, std::string_view text) = 0;
};

namespace Debug {
void Log(std::string_view text);
void LogWarning(std::string_view text);
void LogError(std::string_view text);
void Write(LogLevel level, std::string_view text);
// For faults that many callers meet (a broken asset that every object asks for): the first
// line of a given level and text in a run is written, later identical ones are dropped.
void WriteOnce(LogLevel level, std::string_view text);
inline void LogErrorOnce(std::string_view text) { WriteOnce(LogLevel::Error, text); }
// Starts a fresh run for WriteOnce (a LogCapture does this when it is made, so each test sees
// its own first lines).
void ForgetWrittenOnce();

// Sinks are not owned; remove a sink before it is destroyed.
void AddSink(LogSink* sink);
void RemoveSink(LogSink* sink);
// Whether lines also go to standard error (default: only while no sink is installed).
void SetEcho(bool alwaysEcho);
}  // namespace Debug

// Records every line written while it exists (RAII).
class LogCapture : public LogSink {
public:
    LogCapture();
    ~LogCapture() override;
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    void Write(LogLevel level, std::string_view text) override;

    const std::vector<LogLine>& Lines() const { return lines_; }
    std::vector<std::string> Texts(LogLevel level) const;
    size_t Count(LogLevel level) const;
    bool Contains(std::string_view substring) const;
    void Clear() { lines_.clear(); }

private:
    std::vector<LogLine> lines_;
};

const char* LogLevelName(LogLevel level);

}  // namespace Platform

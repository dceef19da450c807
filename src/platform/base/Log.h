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
// Starts a fresh run for WriteOnce and for the refusal log (a LogCapture does this when it is
// made, so each test sees its own first lines).
void ForgetWrittenOnce();

// One line for one refusal. A loader that refuses something it was asked for by a key (a file's
// path, a clip, a preference file) calls Refuse with the reason each time it fails: the first
// failure of a key writes `text`, later ones write nothing, until Loaded(key) says the key works
// again (a file mended while the game runs, a save that went through). True when it wrote.
// Safe to call from any thread.
bool Refuse(std::string_view key, LogLevel level, std::string_view text);
void Loaded(std::string_view key);
// Whether a refusal of `key` is on record (its line was written and it has not loaded since).
bool Refused(std::string_view key);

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

// `text` as a log line shows it: valid UTF-8 and tabs and line feeds stay as they are; any other
// byte that is not part of a valid UTF-8 sequence, and every other control character, becomes
// "\xNN". Every line written goes through it, so text taken from a file (a scene's name, a
// broken key) never puts raw bytes into a log or a terminal.
std::string EscapeForLog(std::string_view text);

}  // namespace Platform

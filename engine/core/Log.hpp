// Platform-layer logging: Log(level, category, message) into one pluggable sink.
// Thread-safe. The default sink writes warnings and errors to stderr.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

enum class LogLevel { Debug, Info, Warning, Error };

using LogSink = std::function<void(LogLevel, std::string_view category, std::string_view message)>;

void Log(LogLevel level, std::string_view category, std::string_view message);

// Replaces the sink and returns the previous one; an empty sink drops everything.
LogSink SetLogSink(LogSink sink);
// Messages below this level are dropped before reaching the sink (default Warning).
void SetMinLogLevel(LogLevel level);
[[nodiscard]] LogLevel MinLogLevel();
[[nodiscard]] std::string_view LogLevelName(LogLevel level);

struct LogEntry {
    LogLevel level;
    std::string category;
    std::string message;
};

// Test helper: captures every message (all levels) while alive, then restores the previous sink and level.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    [[nodiscard]] std::vector<LogEntry> Entries() const;
    // True when a captured message of at least `level` contains `text`.
    [[nodiscard]] bool Contains(std::string_view text, LogLevel level = LogLevel::Debug) const;
    void Clear();

private:
    mutable std::mutex m_mutex;
    std::vector<LogEntry> m_entries;
    LogSink m_previous;
    LogLevel m_previousLevel;
};

} // namespace eng

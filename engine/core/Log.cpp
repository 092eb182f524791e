/*
 * Drops messages below a minimum level and hands the rest to one replaceable sink, stderr at
 * first. Delivery and sink swaps share a mutex, so they cannot overlap. LogCapture swaps in a
 * recording sink for its lifetime, then restores the previous sink and level.
 */
#include "engine/core/Log.hpp"

#include <atomic>
#include <cstdio>
#include <utility>

namespace eng {
namespace {

void StderrSink(LogLevel level, std::string_view category, std::string_view message) {
    // The precisions bound each read, since a string_view need not end in a null.
    std::fprintf(stderr, "[%.*s] %.*s: %.*s\n", static_cast<int>(LogLevelName(level).size()),
                 LogLevelName(level).data(), static_cast<int>(category.size()), category.data(),
                 static_cast<int>(message.size()), message.data());
}

std::mutex& SinkMutex() {
    static std::mutex mutex;
    return mutex;
}

LogSink& Sink() {
    static LogSink sink = StderrSink;
    return sink;
}

std::atomic<LogLevel> g_minLevel{LogLevel::Warning};

} // namespace

void Log(LogLevel level, std::string_view category, std::string_view message) {
    if (level < g_minLevel.load(std::memory_order_relaxed)) return;
    std::lock_guard lock(SinkMutex());
    // Runs with the mutex held, so a sink must not call SetLogSink or log anything that passes the
    // level.
    if (Sink()) Sink()(level, category, message);
}

LogSink SetLogSink(LogSink sink) {
    std::lock_guard lock(SinkMutex());
    return std::exchange(Sink(), std::move(sink));
}

void SetMinLogLevel(LogLevel level) {
    g_minLevel.store(level, std::memory_order_relaxed);
}

LogLevel MinLogLevel() {
    return g_minLevel.load(std::memory_order_relaxed);
}

std::string_view LogLevelName(LogLevel level) {
    switch (level) {
    case LogLevel::Debug:
        return "debug";
    case LogLevel::Info:
        return "info";
    case LogLevel::Warning:
        return "warning";
    case LogLevel::Error:
        return "error";
    }
    return "?";
}

LogCapture::LogCapture() : m_previousLevel(MinLogLevel()) {
    m_previous = SetLogSink([this](LogLevel level, std::string_view category, std::string_view message) {
        std::lock_guard lock(m_mutex);
        m_entries.push_back({level, std::string(category), std::string(message)});
    });
    SetMinLogLevel(LogLevel::Debug);
}

LogCapture::~LogCapture() {
    // Once this returns, no Log call can still be using the lambda's pointer to this object.
    // Nested captures must end in reverse order, or a dead capture's sink gets reinstalled.
    SetLogSink(std::move(m_previous));
    SetMinLogLevel(m_previousLevel);
}

std::vector<LogEntry> LogCapture::Entries() const {
    std::lock_guard lock(m_mutex);
    return m_entries;
}

bool LogCapture::Contains(std::string_view text, LogLevel level) const {
    std::lock_guard lock(m_mutex);
    for (const LogEntry& entry : m_entries) {
        // The level is a lower bound, and an empty text matches any entry that reaches it.
        if (entry.level >= level && entry.message.find(text) != std::string::npos) return true;
    }
    return false;
}

void LogCapture::Clear() {
    std::lock_guard lock(m_mutex);
    m_entries.clear();
}

} // namespace eng

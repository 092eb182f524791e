/*
 * Checks level filtering in the log and the scoped capture that temporarily replaces the sink.
 * Sink and minimum level are shared settings, so each test puts back what it changed.
 */
#include "engine/core/Log.hpp"

#include <gtest/gtest.h>

namespace eng {
namespace {

TEST(LogTest, SinkReceivesMessagesAtOrAboveTheMinimumLevel) {
    std::vector<LogEntry> seen;
    LogSink previous = SetLogSink([&](LogLevel level, std::string_view category, std::string_view message) {
        seen.push_back({level, std::string(category), std::string(message)});
    });
    const LogLevel previousLevel = MinLogLevel();
    SetMinLogLevel(LogLevel::Info);
    Log(LogLevel::Debug, "net", "dropped");
    Log(LogLevel::Warning, "net", "kept");
    SetMinLogLevel(previousLevel);
    // Restored before the assertion below, which returns on failure and would otherwise leave a
    // sink installed that refers to the dead local vector.
    SetLogSink(std::move(previous));

    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].category, "net");
    EXPECT_EQ(seen[0].message, "kept");
}

TEST(LogTest, CaptureRestoresThePreviousSink) {
    int outer = 0;
    LogSink previous = SetLogSink([&](LogLevel, std::string_view, std::string_view) { ++outer; });
    {
        LogCapture capture;
        Log(LogLevel::Debug, "core", "inside");
        EXPECT_TRUE(capture.Contains("inside"));
        EXPECT_FALSE(capture.Contains("inside", LogLevel::Warning));
    }
    Log(LogLevel::Error, "core", "outside");
    SetLogSink(std::move(previous));
    // Only "outside" reaches the outer sink; the capture kept "inside" to itself.
    EXPECT_EQ(outer, 1);
}

} // namespace
} // namespace eng

// Glue of the crash-reporting SDK: custom keys on pause, log lines and non-fatal reports once crash
// reporting is initialised. Needs eng_core (time) and eng_device.
#pragma once

#include <exception>
#include <string_view>

namespace ZVCore {

// Least form: filled in with crash reporting.
class SentrixManager {
public:
    // Runs the engine at the display's refresh rate.
    SentrixManager();

    void DoOnApplicationPause(bool /*paused*/) {}

    // Both are dropped until crash reporting is initialised, which this form never does.
    static void LogMessage(std::string_view /*text*/) {}
    static void LogException(const std::exception& /*exception*/) {}
};

} // namespace ZVCore

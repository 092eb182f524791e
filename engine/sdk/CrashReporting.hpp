// The analytics and crash-reporting SDK simulator: a dependency check that completes on a worker thread
// after a scripted latency with a scripted result, the default app, crash collection, the user id, custom
// keys, log lines (breadcrumbs), non-fatal exceptions and analytics events. What it was told is kept for
// tests. Thread-safe. Needs the SDK pump.
#pragma once

#include "engine/sdk/SdkCallLog.hpp"

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace eng::sdk {

// One analytics event: its name and its parameters as (name, value text).
struct CrashReportingEvent {
    std::string name;
    std::vector<std::pair<std::string, std::string>> parameters;
};

class CrashReporting {
public:
    static constexpr double DEFAULT_CHECK_SECONDS = 0.1;

    // The check's answer (true when the dependencies are available) comes on a worker thread.
    static void CheckAndFixDependencies(std::function<void(bool)> done);
    static void CreateDefaultApp();
    static void SetCrashCollectionEnabled(bool enabled);
    static void SetUserId(std::string id);
    static void SetCustomKey(std::string key, std::string value);
    static void Log(std::string line);
    static void RecordException(std::string message);
    static void LogEvent(CrashReportingEvent event);

    // NEVER as the delay: the check never answers.
    static void ScriptDependencyCheck(bool available, double delaySeconds = DEFAULT_CHECK_SECONDS);

    [[nodiscard]] static std::map<std::string, std::string> CustomKeys();
    [[nodiscard]] static std::vector<std::string> Logs();
    [[nodiscard]] static std::vector<std::string> Exceptions();
    [[nodiscard]] static std::vector<CrashReportingEvent> Events();
    [[nodiscard]] static std::string UserId();
    [[nodiscard]] static bool IsCollectionEnabled();
    // "CheckAndFixDependencies", "CreateDefaultApp", "SetCrashCollectionEnabled", "SetUserId", and the
    // check's answer as "DependenciesChecked" (true/false) with the thread it ran on ("worker").
    [[nodiscard]] static std::vector<SdkCall> Calls();
    // Waits for a running check thread, then forgets everything.
    static void Reset();
};

} // namespace eng::sdk

// The social SDK simulator: initialisation that completes on a later main-thread frame (or never), whether
// it then reports itself initialised, and app-activation reports. Thread-safe. Needs the SDK pump.
#pragma once

#include "engine/sdk/SdkCallLog.hpp"

#include <functional>
#include <string>
#include <vector>

namespace eng::sdk {

class SocialSdk {
public:
    static constexpr double DEFAULT_INIT_SECONDS = 0.2;

    static void Init(std::function<void()> completed);
    [[nodiscard]] static bool IsInitialized();
    static void ActivateApp();

    // NEVER as the delay: initialisation never completes. `initialised`: what IsInitialized reports
    // once it has.
    static void ScriptInit(bool initialised, double delaySeconds = DEFAULT_INIT_SECONDS);

    // "Init", "ActivateApp", and "InitCompleted" when the completion ran.
    [[nodiscard]] static std::vector<SdkCall> Calls();
    static void Reset();
};

// The location-data SDK simulator: the start-recording call with its activity and API key.
class LocationDataSdk {
public:
    static void StartRecording(std::string activity, std::string apiKey);
    // "StartRecording" (activity, key).
    [[nodiscard]] static std::vector<SdkCall> Calls();
    static void Reset();
};

} // namespace eng::sdk

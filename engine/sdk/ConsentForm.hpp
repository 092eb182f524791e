// The consent-form SDK simulator: the consent-information update, whether a form is available, the form's
// load, the consent status, and the form shown to the player, whose dismissal comes on the main thread or
// on a worker thread as scripted and leaves the purpose-consent string in the shared preferences. Each
// answer comes on a later frame after a scripted latency, with a scripted error or none. Thread-safe.
// Needs the SDK pump and the shared preferences simulator.
#pragma once

#include "engine/sdk/SdkCallLog.hpp"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace eng::sdk {

enum class ConsentStatus { Unknown, Required, NotRequired, Obtained };

// A loaded form; empty ones show nothing.
struct ConsentFormHandle {
    std::uint64_t id = 0;
    [[nodiscard]] explicit operator bool() const noexcept { return id != 0; }
};

class ConsentForm {
public:
    static constexpr double DEFAULT_SECONDS = 0.1;

    // `error` is none on success.
    static void RequestConsentInfoUpdate(bool underAgeOfConsent,
                                         std::function<void(std::optional<std::string> error)> done);
    [[nodiscard]] static bool IsConsentFormAvailable();
    [[nodiscard]] static ConsentStatus GetConsentStatus();
    static void LoadForm(std::function<void(ConsentFormHandle form, std::optional<std::string> error)> done);
    // The player's answer leaves the scripted purpose string under "IABTCF_PurposeConsents" and the status
    // Obtained before the dismissal is reported.
    static void Show(ConsentFormHandle form, std::function<void(std::optional<std::string> error)> dismissed);

    static void ScriptUpdate(std::optional<std::string> error, double delaySeconds = DEFAULT_SECONDS);
    static void ScriptFormAvailable(bool available);
    static void ScriptLoad(std::optional<std::string> error, double delaySeconds = DEFAULT_SECONDS);
    static void ScriptStatus(ConsentStatus status);
    // What the player answers: the purpose string (none: nothing is written), a dismissal error, and
    // whether the dismissal comes on a worker thread.
    static void ScriptAnswer(std::optional<std::string> purposeConsents,
                             std::optional<std::string> error = {}, bool onWorkerThread = false,
                             double delaySeconds = DEFAULT_SECONDS);

    // "RequestConsentInfoUpdate" (underAge), "LoadForm", "Show" (form id), and "Dismissed" (error or "",
    // "main" or "worker").
    [[nodiscard]] static std::vector<SdkCall> Calls();
    [[nodiscard]] static std::vector<SdkCall> Calls(const std::string& operation);
    static void Reset();
};

} // namespace eng::sdk

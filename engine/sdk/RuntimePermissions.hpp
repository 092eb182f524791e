// The Android runtime permissions simulator: whether a named permission is granted, and a request whose
// answer (granted, denied, denied for good) arrives on the main thread after a scripted latency. Nothing
// is granted until a test grants it or a request is answered "granted". Needs the SDK pump.
#pragma once

#include "engine/sdk/SdkCallLog.hpp"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace eng::sdk {

enum class PermissionAnswer { Granted, Denied, DeniedForGood };

[[nodiscard]] std::string_view PermissionAnswerName(PermissionAnswer answer);

class RuntimePermissions {
public:
    using AnswerCallback = std::function<void(const std::string& permission, PermissionAnswer answer)>;

    // Seconds a scripted answer takes by default (the time a player needs to tap the dialog).
    static constexpr double DEFAULT_ANSWER_SECONDS = 0.5;

    [[nodiscard]] static bool IsGranted(std::string_view permission);
    // Shows the system dialog. An already granted permission answers Granted, and one denied for good
    // answers DeniedForGood, without a dialog (on the next frame). `onAnswer` may be empty.
    static void Request(std::string permission, AnswerCallback onAnswer = {});
    [[nodiscard]] static int PendingRequests();

    // ---- scripting ----
    static void SetGranted(std::string permission, bool granted);
    // How later dialogs for `permission` are answered (default: Granted after DEFAULT_ANSWER_SECONDS).
    // NEVER as the delay: the dialog is never answered.
    static void ScriptAnswer(std::string permission, PermissionAnswer answer,
                             double delaySeconds = DEFAULT_ANSWER_SECONDS);

    // "IsGranted" and "Request" with the permission name; answers as "Answer" (permission, answer name).
    [[nodiscard]] static std::vector<SdkCall> Calls();
    static void Reset();
};

} // namespace eng::sdk

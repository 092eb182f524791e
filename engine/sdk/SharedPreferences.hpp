// The Android default shared preferences simulator: string values by key, written by the consent-form
// simulator (and tests) and read by the game, directly or through the bridge. Thread-safe. Needs eng_events.
#pragma once

#include "engine/sdk/SdkCallLog.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace eng::sdk {

// The purpose-consent string a consent form leaves behind.
inline constexpr std::string_view PURPOSE_CONSENTS_KEY = "IABTCF_PurposeConsents";

class SharedPreferences {
public:
    [[nodiscard]] static std::optional<std::string> GetString(std::string_view key);
    [[nodiscard]] static std::string GetString(std::string_view key, std::string_view fallback);
    [[nodiscard]] static bool Contains(std::string_view key);
    static void SetString(std::string key, std::string value);
    static void Remove(std::string_view key);
    [[nodiscard]] static std::vector<std::string> Keys();

    // Reads ("GetString", "Contains") and writes ("SetString", "Remove") with their keys.
    [[nodiscard]] static std::vector<SdkCall> Calls();
    // Empties the store.
    static void Reset();
};

} // namespace eng::sdk

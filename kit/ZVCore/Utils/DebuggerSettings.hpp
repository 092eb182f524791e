// Per-category log switches of the kit's Debugger, as the settings resource holds them.
#pragma once

#include "kit/ZVCore/Utils/SharedSystems.hpp"

#include <optional>
#include <string_view>
#include <vector>

namespace ZVCore {

struct DebuggerSetting {
    SharedSystems::Systems m_debugSystem = SharedSystems::Systems::SERVER;
    bool m_isEnabled = false;

    [[nodiscard]] std::string_view SystemName() const noexcept { return SharedSystems::Name(m_debugSystem); }
    [[nodiscard]] DebuggerSetting Clone() const { return *this; }
};

class DebuggerSettingsScriptable {
public:
    static constexpr bool DEFAULT_SYSTEM_VALUE = false;
    // Where the app's resources hold the settings.
    static constexpr std::string_view RESOURCE_PATH = "DebuggerSettings/DebuggerSettings";

    // One setting per category, all at DEFAULT_SYSTEM_VALUE, sorted by category name.
    DebuggerSettingsScriptable();

    void SetAllEnabled(bool value);
    // The switch of a category; false for values outside the categories.
    [[nodiscard]] bool IsEnabled(SharedSystems::Systems system) const noexcept;

    // The settings resource: a JSON object {"debugConsoleEnabled": bool, "debuggerSettings":
    // [{"debugSystem": "SERVER", "isEnabled": true}, ...]} over the defaults above. None when there is no
    // such resource, or (logged) when it is not such an object; entries naming no category are logged
    // and skipped.
    [[nodiscard]] static std::optional<DebuggerSettingsScriptable>
    Load(std::string_view resourcePath = RESOURCE_PATH);

    std::vector<DebuggerSetting> m_debuggerSettings;
    bool m_debugConsoleEnabled = true;
};

} // namespace ZVCore

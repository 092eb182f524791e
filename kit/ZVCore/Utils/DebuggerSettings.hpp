// Per-category log switches of the kit's Debugger, as the settings resource holds them.
#pragma once

#include "kit/ZVCore/Utils/SharedSystems.hpp"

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

    std::vector<DebuggerSetting> m_debuggerSettings;
    bool m_debugConsoleEnabled = true;
};

} // namespace ZVCore

#include "kit/ZVCore/Utils/DebuggerSettings.hpp"

#include "kit/ZVCore/Utils/TextOrder.hpp"

#include <algorithm>

namespace ZVCore {

DebuggerSettingsScriptable::DebuggerSettingsScriptable() {
    m_debuggerSettings.reserve(SharedSystems::MAX_SYSTEMS);
    for (int i = 0; i < SharedSystems::MAX_SYSTEMS; ++i) {
        m_debuggerSettings.push_back({static_cast<SharedSystems::Systems>(i), DEFAULT_SYSTEM_VALUE});
    }
    std::sort(m_debuggerSettings.begin(), m_debuggerSettings.end(),
              [](const DebuggerSetting& a, const DebuggerSetting& b) {
                  return CompareText(a.SystemName(), b.SystemName()) < 0;
              });
}

void DebuggerSettingsScriptable::SetAllEnabled(bool value) {
    for (DebuggerSetting& setting : m_debuggerSettings)
        setting.m_isEnabled = value;
}

} // namespace ZVCore

/*
 * Builds the table of per-category log switches and fills it from a JSON resource. Load starts
 * from a default table with one entry per category and only changes entries it can match by name,
 * so a resource can neither add nor remove categories. A missing or unusable resource gives no
 * value, while one bad entry costs just that entry.
 */
#include "kit/ZVCore/Utils/DebuggerSettings.hpp"

#include "engine/core/Log.hpp"
#include "engine/scenes/Resources.hpp"
#include "kit/ZVCore/Utils/JsonSerializer.hpp"
#include "kit/ZVCore/Utils/TextOrder.hpp"

#include <algorithm>
#include <string>

namespace ZVCore {

DebuggerSettingsScriptable::DebuggerSettingsScriptable() {
    m_debuggerSettings.reserve(SharedSystems::MAX_SYSTEMS);
    for (int i = 0; i < SharedSystems::MAX_SYSTEMS; ++i) {
        m_debuggerSettings.push_back({static_cast<SharedSystems::Systems>(i), DEFAULT_SYSTEM_VALUE});
    }
    // After sorting by name an entry's position is no longer its category's number, so lookups
    // have to search instead of indexing.
    std::sort(m_debuggerSettings.begin(), m_debuggerSettings.end(),
              [](const DebuggerSetting& a, const DebuggerSetting& b) {
                  return CompareText(a.SystemName(), b.SystemName()) < 0;
              });
}

void DebuggerSettingsScriptable::SetAllEnabled(bool value) {
    for (DebuggerSetting& setting : m_debuggerSettings)
        setting.m_isEnabled = value;
}

bool DebuggerSettingsScriptable::IsEnabled(SharedSystems::Systems system) const noexcept {
    for (const DebuggerSetting& setting : m_debuggerSettings)
        if (setting.m_debugSystem == system) return setting.m_isEnabled;
    return false;
}

std::optional<DebuggerSettingsScriptable> DebuggerSettingsScriptable::Load(std::string_view resourcePath) {
    const std::optional<std::string> text = eng::Resources::LoadText(resourcePath);
    if (!text) return std::nullopt;
    const auto fail = [&](std::string_view why) {
        eng::Log(eng::LogLevel::Error, "debugger",
                 "the debugger settings " + std::string(resourcePath) + " are not read: " + std::string(why));
        return std::nullopt;
    };
    bool parsed = true;
    const Value json = JsonSerializer::JsonDecode(*text, parsed);
    const Hashtable* root = parsed ? json.AsHashtable() : nullptr;
    if (root == nullptr) return fail("not a JSON object");

    DebuggerSettingsScriptable settings;
    if (const Value* console = root->Find("debugConsoleEnabled"); console != nullptr && console->IsBool())
        settings.m_debugConsoleEnabled = console->ToBool();
    const Value* entries = root->Find("debuggerSettings");
    // An absent or null list is accepted and leaves the categories at their default, whereas a
    // value of another type fails the whole load.
    if (entries == nullptr || entries->IsNull()) return settings;
    const ArrayList* list = entries->AsArrayList();
    if (list == nullptr) return fail("\"debuggerSettings\" is not a list");
    for (const Value& entry : *list) {
        const Hashtable* table = entry.AsHashtable();
        // Each lookup passes null on when the one before it found nothing, so an entry that is not
        // an object ends in the skip below instead of a null access.
        const Value* name = table ? table->Find("debugSystem") : nullptr;
        const Value* enabled = table ? table->Find("isEnabled") : nullptr;
        const std::string* systemName = name ? name->AsString() : nullptr;
        const auto setting = std::find_if(
            settings.m_debuggerSettings.begin(), settings.m_debuggerSettings.end(),
            [&](const DebuggerSetting& s) { return systemName && s.SystemName() == *systemName; });
        if (setting == settings.m_debuggerSettings.end() || enabled == nullptr || !enabled->IsBool()) {
            eng::Log(eng::LogLevel::Warning, "debugger",
                     "a debugger setting naming no category, or without an on/off value, is skipped");
            continue;
        }
        // When a category is named twice, the later valid entry wins.
        setting->m_isEnabled = enabled->ToBool();
    }
    return settings;
}

} // namespace ZVCore

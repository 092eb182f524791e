/*
 * Holds the one loaded copy of the debugger settings, which Init fills and Settings hands out by
 * pointer.
 */
#include "kit/ZVCore/Utils/Debugger.hpp"

#include "engine/events/StaticRegistry.hpp"

#include <optional>

namespace ZVCore {
namespace {

std::optional<DebuggerSettingsScriptable>& LoadedSettings() {
    static std::optional<DebuggerSettingsScriptable> settings;
    return settings;
}

} // namespace

void Debugger::Init(std::span<const std::string_view> /*gameSystems*/) {
    // Once this callback runs, Settings returns null until the next Init.
    eng::StaticRegistry::Register("ZVCore::Debugger", [] { LoadedSettings().reset(); });
    // A load that yields nothing also clears what an earlier Init had stored.
    LoadedSettings() = DebuggerSettingsScriptable::Load();
}

const DebuggerSettingsScriptable* Debugger::Settings() noexcept {
    const std::optional<DebuggerSettingsScriptable>& settings = LoadedSettings();
    return settings ? &*settings : nullptr;
}

} // namespace ZVCore

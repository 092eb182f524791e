/*
 * Answers SDK key lookups from two layers: values set in code first, then a JSON table loaded on
 * the first lookup that needs it. Both layers sit in one static state that the reset hook empties
 * together, so the next lookup after a reset reads the file again.
 */
#include "kit/ZVCore/Glue/SdkSettings.hpp"

#include "engine/core/Log.hpp"
#include "engine/events/StaticRegistry.hpp"
#include "engine/scenes/Resources.hpp"
#include "kit/ZVCore/Utils/JsonSerializer.hpp"

#include <map>
#include <optional>

namespace ZVCore {
namespace {

struct Loaded {
    std::optional<Hashtable> file;
    std::map<std::string, std::string, std::less<>> overrides;
};

Loaded& State() {
    static Loaded state;
    static const eng::ResetHookId hook = eng::StaticRegistry::Register("ZVCore::SdkSettings", [] {
        State().file.reset();
        State().overrides.clear();
    });
    (void)hook;
    return state;
}

const Hashtable& File() {
    Loaded& state = State();
    if (state.file) return *state.file;
    // The empty table is stored before loading, so a missing or malformed file is tried and logged
    // once, not on each lookup.
    state.file.emplace();
    const std::optional<std::string> text = eng::Resources::LoadText(SdkSettings::FILE_PATH);
    if (!text) {
        eng::Log(eng::LogLevel::Warning, "SdkSettings", "no SDK settings file: SDK keys read as empty");
        return *state.file;
    }
    const Value decoded = JsonSerializer::JsonDecode(*text);
    if (const Hashtable* table = decoded.AsHashtable())
        *state.file = *table;
    else
        eng::Log(eng::LogLevel::Error, "SdkSettings", "the SDK settings file is not a JSON object; ignored");
    return *state.file;
}

} // namespace

std::string SdkSettings::Get(std::string_view key) {
    const Loaded& state = State();
    // An override wins even when its value is an empty string, and the file is then not loaded.
    if (const auto it = state.overrides.find(key); it != state.overrides.end()) return it->second;
    return File().GetString(key);
}

void SdkSettings::Set(std::string_view key, std::string value) {
    State().overrides[std::string(key)] = std::move(value);
}

} // namespace ZVCore

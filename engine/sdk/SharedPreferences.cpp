/*
 * Holds string preferences in a sorted map in memory, together with a log of the calls made on
 * them. Lookups and changes first write to the log, which has its own lock, and then take the
 * store's mutex, so the two locks are not held together. Values are returned as copies.
 */
#include "engine/sdk/SharedPreferences.hpp"

#include "engine/events/StaticRegistry.hpp"

#include <map>
#include <mutex>
#include <utility>

namespace eng::sdk {
namespace {

struct PreferencesState {
    std::mutex mutex;
    // The transparent comparator allows lookups by string_view.
    std::map<std::string, std::string, std::less<>> values;
    SdkCallLog calls;
};

PreferencesState& State() {
    static PreferencesState state;
    static const ResetHookId hook =
        StaticRegistry::Register("eng.sdk.SharedPreferences", [] { SharedPreferences::Reset(); });
    (void)hook;
    return state;
}

} // namespace

std::optional<std::string> SharedPreferences::GetString(std::string_view key) {
    auto& state = State();
    state.calls.Add("GetString", {std::string(key)});
    std::lock_guard lock(state.mutex);
    const auto found = state.values.find(key);
    if (found == state.values.end()) return std::nullopt;
    return found->second;
}

std::string SharedPreferences::GetString(std::string_view key, std::string_view fallback) {
    // Goes through the other overload, so it logs one GetString without the fallback. A stored
    // empty string is returned as it is; the fallback covers a missing key.
    return GetString(key).value_or(std::string(fallback));
}

bool SharedPreferences::Contains(std::string_view key) {
    auto& state = State();
    state.calls.Add("Contains", {std::string(key)});
    std::lock_guard lock(state.mutex);
    return state.values.contains(key);
}

void SharedPreferences::SetString(std::string key, std::string value) {
    auto& state = State();
    // Copies both strings for the log; they are moved from below, so this has to come first.
    state.calls.Add("SetString", {key, value});
    std::lock_guard lock(state.mutex);
    state.values[std::move(key)] = std::move(value);
}

void SharedPreferences::Remove(std::string_view key) {
    auto& state = State();
    state.calls.Add("Remove", {std::string(key)});
    std::lock_guard lock(state.mutex);
    // Erases through the iterator because erasing by key would need a std::string. A missing key
    // changes nothing, though the call is logged.
    if (const auto found = state.values.find(key); found != state.values.end()) state.values.erase(found);
}

// Returns the keys in the map's sorted order, not in insertion order, and adds nothing to the log.
std::vector<std::string> SharedPreferences::Keys() {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    std::vector<std::string> keys;
    for (const auto& [key, value] : state.values)
        keys.push_back(key);
    return keys;
}

std::vector<SdkCall> SharedPreferences::Calls() {
    return State().calls.Entries();
}

void SharedPreferences::Reset() {
    auto& state = State();
    {
        std::lock_guard lock(state.mutex);
        state.values.clear();
    }
    state.calls.Clear();
}

} // namespace eng::sdk

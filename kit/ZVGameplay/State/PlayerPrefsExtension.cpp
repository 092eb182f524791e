/*
 * Stores long values as decimal text and bools as the integers 1 and 0, and undoes that on
 * reading.
 */
#include "kit/ZVGameplay/State/PlayerPrefsExtension.hpp"

#include "engine/storage/Preferences.hpp"

#include <charconv>
#include <string>

namespace ZVGameplay {

std::int64_t PlayerPrefsExtension::GetLong(std::string_view key, std::int64_t defaultValue) {
    const std::string text = eng::Preferences::Store().GetString(key);
    if (text.empty()) return defaultValue;
    std::int64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [next, error] = std::from_chars(text.data(), end, value);
    // Parsing has to use up the whole text: 12abc stops at the a and gives 0, as does a number too
    // large for 64 bits.
    if (error != std::errc() || next != end) return 0;
    return value;
}

void PlayerPrefsExtension::SetLong(std::string_view key, std::int64_t value) {
    eng::Preferences::Store().SetString(key, std::to_string(value));
}

bool PlayerPrefsExtension::GetBool(std::string_view key, bool defaultValue) {
    // A stored number other than 1 reads as false, 2 included.
    return eng::Preferences::Store().GetInt(key, defaultValue ? 1 : 0) == 1;
}

void PlayerPrefsExtension::SetBool(std::string_view key, bool value) {
    eng::Preferences::Store().SetInt(key, value ? 1 : 0);
}

} // namespace ZVGameplay

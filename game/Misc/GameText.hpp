// The game's texts: a localisation key's text in the current language, with {0}, {1}... filled in. A key
// the language has no text for shows as itself (so the screen still says what belongs there) and is
// logged once per key. No key, no text.
#pragma once

#include "kit/ZVCore/Zorvel/CompositeFormat.hpp"

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

[[nodiscard]] std::string GameText(std::string_view key, std::span<const ZVCore::FormatArg> formatting = {});
[[nodiscard]] inline std::string GameText(std::string_view key,
                                          std::initializer_list<ZVCore::FormatArg> formatting) {
    return GameText(key, std::span<const ZVCore::FormatArg>(formatting.begin(), formatting.size()));
}

// Long and bool values over the engine's player preferences (decimal text, and 1 or 0). Needs
// eng_storage.
#pragma once

#include <cstdint>
#include <string_view>

namespace ZVGameplay {

class PlayerPrefsExtension {
public:
    PlayerPrefsExtension() = delete;

    // Empty or missing text gives the default; text that is not a 64-bit decimal gives 0.
    [[nodiscard]] static std::int64_t GetLong(std::string_view key, std::int64_t defaultValue);
    static void SetLong(std::string_view key, std::int64_t value);
    [[nodiscard]] static bool GetBool(std::string_view key, bool defaultValue);
    static void SetBool(std::string_view key, bool value);
};

} // namespace ZVGameplay

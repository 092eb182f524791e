/*
 * Maps a running index onto a finite list whose last entries repeat, and reads the entry found
 * there.
 */
#include "kit/ZVGameSettings/Gameplay/SettingsGuards.hpp"

#include <limits>

namespace ZVGameSettings::GameSettings {

std::optional<std::size_t> SettingsGuards::WrapRepeatLast(std::int64_t index, std::size_t count,
                                                          std::int64_t repeatLast) noexcept {
    if (count == 0) return std::nullopt;
    // An index below 0 counts as the first entry.
    if (index < 0) return 0;
    constexpr auto LIMIT = static_cast<std::size_t>(std::numeric_limits<std::int64_t>::max());
    const auto size = static_cast<std::int64_t>(std::min(count, LIMIT));
    if (index < size) return static_cast<std::size_t>(index);
    // At least 1, so the remainder below never divides by zero; a repeat of 0 or less gives the
    // last entry again and again.
    const std::int64_t step = std::max<std::int64_t>(repeatLast, 1);
    // Stepping back by `step` until inside lands on size - step + (index - size) % step.
    const std::int64_t wrapped = size - step + (index - size) % step;
    return static_cast<std::size_t>(std::max<std::int64_t>(wrapped, 0));
}

std::optional<std::int32_t> SettingsGuards::WrappedEntry(const std::optional<std::vector<std::int32_t>>& list,
                                                         std::int64_t index,
                                                         std::int64_t repeatLast) noexcept {
    if (!list) return std::nullopt;
    const std::optional<std::size_t> position = WrapRepeatLast(index, list->size(), repeatLast);
    if (!position) return std::nullopt;
    // The position is below the list's size, so no further range check is needed.
    return (*list)[*position];
}

} // namespace ZVGameSettings::GameSettings

// Guarded reads of remote tuning values used as indexes, divisors, loop steps or durations: the backend
// may send 0, negative numbers or empty lists, and no reader may hang, divide by zero or index outside a
// list because of them. Needs the standard library only.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace ZVGameSettings::GameSettings {

class SettingsGuards {
public:
    SettingsGuards() = delete;

    // The position an order list is read at for `index`. Past the end the index steps back by
    // `repeatLast` until it is inside, so the last `repeatLast` entries repeat; a step below 1 counts as 1
    // (only the last entry repeats), a result below 0 (a step longer than the list) and a negative index
    // read the first entry. None for an empty list. Constant time for any index.
    [[nodiscard]] static std::optional<std::size_t> WrapRepeatLast(std::int64_t index, std::size_t count,
                                                                   std::int64_t repeatLast) noexcept;

    // The entry of an optional int list at the wrapped position; none for a missing or empty list.
    [[nodiscard]] static std::optional<std::int32_t>
    WrappedEntry(const std::optional<std::vector<std::int32_t>>& list, std::int64_t index,
                 std::int64_t repeatLast) noexcept;

    // Whole seconds of a millisecond setting (toward zero); a negative setting is 0.
    [[nodiscard]] static std::int64_t WholeSecondsFromMs(std::int64_t milliseconds) noexcept {
        return milliseconds > 0 ? milliseconds / 1000 : 0;
    }

    // Sorts records ascending by their CompareTo; equal keys keep their order, null entries go last.
    template <class T> static void SortAscending(std::vector<std::shared_ptr<T>>& items) {
        std::stable_sort(items.begin(), items.end(),
                         [](const std::shared_ptr<T>& left, const std::shared_ptr<T>& right) {
                             if (!left || !right) return left != nullptr && right == nullptr;
                             return left->CompareTo(*right) < 0;
                         });
    }

    // -1, 0 or 1 for two signed keys (no subtraction, so no overflow).
    [[nodiscard]] static constexpr std::int32_t CompareKeys(std::int64_t left, std::int64_t right) noexcept {
        return left < right ? -1 : (left > right ? 1 : 0);
    }
};

} // namespace ZVGameSettings::GameSettings

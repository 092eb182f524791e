// Helpers over std::vector the kit and the game share: random picks and shuffles (engine random
// generator, main thread only), index checks, string search, destroy-and-clear.
#pragma once

#include "engine/device/Random.hpp"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ZVCore {

class ListExtensions {
public:
    ListExtensions() = delete;

    // A uniformly chosen element; the type's default value for an empty list.
    template <class T> [[nodiscard]] static T GetRandom(const std::vector<T>& list) {
        if (list.empty()) return T{};
        return list[RandomIndex(list.size())];
    }

    template <class T>
    [[nodiscard]] static bool IsValidIndex(const std::vector<T>& list, int index) noexcept {
        return index >= 0 && static_cast<size_t>(index) < list.size();
    }
    template <class T>
    [[nodiscard]] static bool IsValidIndex(const std::vector<T>* list, int index) noexcept {
        return list != nullptr && IsValidIndex(*list, index);
    }

    // In place, from the last index down to 1: swap element i with one drawn from 0..i.
    template <class T> static void Shuffle(std::vector<T>& list) {
        for (size_t i = list.size(); i-- > 1;) {
            using std::swap;
            swap(list[i], list[RandomIndex(i + 1)]);
        }
    }

    // Ordinal comparison.
    [[nodiscard]] static bool Contains(const std::vector<std::string>& list, std::string_view element) {
        for (const std::string& item : list) {
            if (item == element) return true;
        }
        return false;
    }
    [[nodiscard]] static bool Contains(const std::vector<std::string>* list, std::string_view element) {
        return list != nullptr && Contains(*list, element);
    }

    // From the last element to the first, destroys each one that is set (`destroy(element)`), then
    // empties the list.
    template <class T, class Destroy>
    static void DestroyAllAndClear(std::vector<T>& list, Destroy&& destroy) {
        for (size_t i = list.size(); i-- > 0;) {
            if (static_cast<bool>(list[i])) destroy(list[i]);
        }
        list.clear();
    }

private:
    // An index in [0, count) from the engine's generator; kept in range whatever a scripted draw says.
    [[nodiscard]] static size_t RandomIndex(size_t count) {
        const int drawn = eng::Random::Range(0, static_cast<int>(count));
        if (drawn < 0) return 0;
        return static_cast<size_t>(drawn) < count ? static_cast<size_t>(drawn) : count - 1;
    }
};

} // namespace ZVCore

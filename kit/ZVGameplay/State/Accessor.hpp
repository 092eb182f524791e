// A singleton list with a persisted current index (in player preferences, or in the kit's save data when
// the derived class asks for buckets), with clamped or looping lookups. Needs zv_core (singleton, the
// static wrapper, list helpers) and eng_storage.
//
//   class WeaponSets final : public ZVGameplay::Accessor<WeaponSets, WeaponSet> {
//   protected:
//       std::string SetIndexSaveKey() override { return "weapon_index"; }
//   };
#pragma once

#include "engine/core/Log.hpp"
#include "engine/storage/Preferences.hpp"
#include "kit/ZVCore/Base/MonoSingleton.hpp"
#include "kit/ZVCore/Utils/ListExtensions.hpp"
#include "kit/ZVCore/Zorvel/Zorvel.hpp"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace ZVGameplay {

template <class T1, class T2> class Accessor : public ZVCore::MonoSingleton<T1> {
public:
    // Editor-set.
    std::vector<T2> m_list;
    bool m_clamp = false;
    bool m_loop = true;
    // With looping: -1 wraps over the whole list, N > 0 repeats the last N elements.
    int m_loopLastX = -1;

    void SetList(std::vector<T2> list) { m_list = std::move(list); }
    void Add(const std::vector<T2>& list) { m_list.insert(m_list.end(), list.begin(), list.end()); }
    void Add(T2 item) { m_list.push_back(std::move(item)); }
    // Each element of `list` once, first occurrence.
    void Remove(const std::vector<T2>& list) {
        for (const T2& item : list)
            Remove(item);
    }
    void Remove(const T2& item) {
        const auto found = std::find(m_list.begin(), m_list.end(), item);
        if (found != m_list.end()) m_list.erase(found);
    }
    [[nodiscard]] std::vector<T2>& GetList() noexcept { return m_list; }
    [[nodiscard]] T2 GetRandom() const { return ZVCore::ListExtensions::GetRandom(m_list); }

    [[nodiscard]] int GetIndex(int defaultValue) const {
        if (m_useBuckets) return ZVCore::Zorvel::GetInt(m_saveKey, defaultValue, m_saveSubKey);
        return eng::Preferences::Store().GetInt(m_saveKey + m_saveSubKey, defaultValue);
    }
    void SetIndex(int value) {
        if (m_useBuckets)
            ZVCore::Zorvel::SetInt(m_saveKey, value, m_saveSubKey);
        else
            eng::Preferences::Store().SetInt(m_saveKey + m_saveSubKey, value);
    }
    void IncrementIndex(int increment) { SetIndex(GetIndex(0) + increment); }
    [[nodiscard]] T2 GetCurrent() const { return Get(GetIndex(0)); }

    // An empty list gives the element type's default; so does an index past the end without looping or
    // clamping. Looping settings that would never bring an index back (0, or below -1) wrap over the
    // whole list, and a repeat span longer than the list repeats the whole list.
    [[nodiscard]] T2 Get(int index) const {
        const int n = static_cast<int>(m_list.size());
        if (n == 0) {
            eng::Log(eng::LogLevel::Error, "Accessor", "lookup in an empty list");
            return T2{};
        }
        if (!m_loop) {
            if (m_clamp) index = std::min(index, n - 1);
            if (index >= n) {
                eng::Log(eng::LogLevel::Error, "Accessor",
                         "index " + std::to_string(index) + " is past the end of " + std::to_string(n));
                return T2{};
            }
        } else if (m_loopLastX > 0) {
            const int span = std::min(m_loopLastX, n);
            if (index > n - 1) index = n - span + (index - (n - span)) % span;
        } else {
            if (m_loopLastX != -1)
                eng::Log(eng::LogLevel::Warning, "Accessor",
                         "loopLastX " + std::to_string(m_loopLastX) + " wraps over the whole list");
            index %= n;
        }
        return m_list[static_cast<size_t>(std::max(index, 0))];
    }

protected:
    void Init() override {
        m_saveKey = SetIndexSaveKey();
        m_saveSubKey = SetIndexSaveSubKey();
        m_useBuckets = UseBuckets();
    }
    [[nodiscard]] virtual std::string SetIndexSaveKey() { return {}; }
    [[nodiscard]] virtual std::string SetIndexSaveSubKey() { return {}; }
    [[nodiscard]] virtual bool UseBuckets() { return false; }

private:
    std::string m_saveKey;
    std::string m_saveSubKey;
    bool m_useBuckets = false;
};

} // namespace ZVGameplay

// Named 64-bit resources kept in player preferences ("Resource_" + id, as decimal text). Needs
// eng_events, eng_storage and zv_core (singleton).
#pragma once

#include "engine/events/Event.hpp"
#include "kit/ZVCore/Base/MonoSingleton.hpp"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace ZVGameplay {

class ResourcesManager final : public ZVCore::MonoSingleton<ResourcesManager> {
public:
    static constexpr std::string_view PREFS_RESOURCE = "Resource_";

    static eng::Event<const std::string&, std::int64_t> ResourceValueChanged;

    // Loads the stored value and reports it; a second registration keeps the first (logged).
    void RegisterResource(std::string_view resourceId);
    // An id that was never registered reads 0 and refuses changes (logged).
    [[nodiscard]] std::int64_t GetResource(std::string_view resourceId) const;
    void Add(std::string_view resourceId, std::int64_t value);
    void OverrideValue(std::string_view resourceId, std::int64_t newValue);
    bool Purchase(std::string_view resourceId, std::int64_t cost);
    [[nodiscard]] bool CanAfford(std::string_view resourceId, std::int64_t cost) const;

protected:
    void Init() override {}

private:
    [[nodiscard]] std::int64_t* Find(std::string_view resourceId, std::string_view operation);
    void Store(std::string_view resourceId, std::int64_t value);

    std::map<std::string, std::int64_t, std::less<>> m_resourcesValues;
};

} // namespace ZVGameplay

/*
 * Keeps registered resource amounts in a map and mirrors each change to player preferences. An id
 * has to be registered first, which loads its stored amount; after that, reads come from the map
 * alone. Changes look the id up through Find and then go through Store, so an accepted change is
 * saved, cached and announced together.
 */
#include "kit/ZVGameplay/State/ResourcesManager.hpp"

#include "engine/core/Log.hpp"
#include "kit/ZVGameplay/State/PlayerPrefsExtension.hpp"

namespace ZVGameplay {
namespace {

std::string PrefsKey(std::string_view resourceId) {
    return std::string(ResourcesManager::PREFS_RESOURCE) + std::string(resourceId);
}

} // namespace

eng::Event<const std::string&, std::int64_t> ResourcesManager::ResourceValueChanged{
    eng::STATIC_HUB, "ResourcesManager.ResourceValueChanged"};

void ResourcesManager::RegisterResource(std::string_view resourceId) {
    if (m_resourcesValues.contains(resourceId)) {
        eng::Log(eng::LogLevel::Error, "ResourcesManager",
                 "resource " + std::string(resourceId) + " is already registered");
        return;
    }
    const std::int64_t value = PlayerPrefsExtension::GetLong(PrefsKey(resourceId), 0);
    m_resourcesValues.emplace(std::string(resourceId), value);
    ResourceValueChanged.Raise(std::string(resourceId), value);
}

// The pointer leads straight into the map, so it is valid only while the entry stays there; null
// tells the caller to stop. The operation name is used for the log text only.
std::int64_t* ResourcesManager::Find(std::string_view resourceId, std::string_view operation) {
    const auto found = m_resourcesValues.find(resourceId);
    if (found != m_resourcesValues.end()) return &found->second;
    eng::Log(eng::LogLevel::Error, "ResourcesManager",
             std::string(operation) + " of unregistered resource " + std::string(resourceId));
    return nullptr;
}

std::int64_t ResourcesManager::GetResource(std::string_view resourceId) const {
    const auto found = m_resourcesValues.find(resourceId);
    return found != m_resourcesValues.end() ? found->second : 0;
}

// The event goes last, so a listener that reads the resource back gets the new amount.
void ResourcesManager::Store(std::string_view resourceId, std::int64_t value) {
    PlayerPrefsExtension::SetLong(PrefsKey(resourceId), value);
    m_resourcesValues[std::string(resourceId)] = value;
    ResourceValueChanged.Raise(std::string(resourceId), value);
}

void ResourcesManager::Add(std::string_view resourceId, std::int64_t value) {
    if (const std::int64_t* held = Find(resourceId, "Add")) Store(resourceId, *held + value);
}

void ResourcesManager::OverrideValue(std::string_view resourceId, std::int64_t newValue) {
    if (Find(resourceId, "OverrideValue")) Store(resourceId, newValue);
}

bool ResourcesManager::Purchase(std::string_view resourceId, std::int64_t cost) {
    const std::int64_t* held = Find(resourceId, "Purchase");
    // The amount may be spent to the last unit: holding 50 at a cost of 50 passes and leaves 0. A
    // refusal changes nothing and raises no event.
    if (!held || *held < cost) return false;
    Store(resourceId, *held - cost);
    return true;
}

// Unlike Purchase, this logs nothing for an unregistered id, which counts as unaffordable even at
// cost 0.
bool ResourcesManager::CanAfford(std::string_view resourceId, std::int64_t cost) const {
    const auto found = m_resourcesValues.find(resourceId);
    return found != m_resourcesValues.end() && found->second >= cost;
}

} // namespace ZVGameplay

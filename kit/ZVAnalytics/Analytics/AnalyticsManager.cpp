#include "kit/ZVAnalytics/Analytics/AnalyticsManager.hpp"

#include "engine/events/StaticRegistry.hpp"

namespace ZVAnalytics::Analytics {

std::string AnalyticsManager::SESSION_ID;

namespace {
const eng::ResetHookId RESET_HOOK = eng::StaticRegistry::Register(
    "ZVAnalytics::AnalyticsManager", [] { AnalyticsManager::SESSION_ID.clear(); });
} // namespace

AnalyticsManager::AnalyticsManager() = default;
AnalyticsManager::~AnalyticsManager() = default;

void AnalyticsManager::Initialize(const ZVCore::Value& /*first*/, const ZVCore::Value& /*second*/) {}

void AnalyticsManager::AddInstantEvent(const std::shared_ptr<ClosedSchema>& /*schema*/) {}

void AnalyticsManager::AddOpenEvent(const std::shared_ptr<OpenSchema>& schema) {
    if (!schema) return;
    schema->SetAsNewInstance();
    const OpenSchema& held = *schema;
    m_openEvents[std::type_index(typeid(held))] = schema;
}

int AnalyticsManager::AddOpenEventWithKey(const std::shared_ptr<OpenSchema>& schema) {
    if (!schema) return -1;
    schema->SetAsNewInstance();
    const int key = m_nextKey++;
    m_openEventsWithKey[key] = schema;
    return key;
}

std::shared_ptr<OpenSchema> AnalyticsManager::GetOpenOrJoinEvent(std::type_index type,
                                                                 const SchemaFactory& make) {
    if (const auto it = m_openEvents.find(type); it != m_openEvents.end()) return it->second;
    std::shared_ptr<OpenSchema> schema = make ? make() : nullptr;
    if (!schema) return nullptr;
    schema->SetAsNewInstance();
    m_openEvents[type] = schema;
    return schema;
}

std::shared_ptr<OpenSchema> AnalyticsManager::GetOpenOrJoinEventWithKey(int key, const SchemaMatcher& isType,
                                                                        const SchemaFactory& make) {
    if (key < 0) return nullptr;
    if (const auto it = m_openEventsWithKey.find(key); it != m_openEventsWithKey.end()) {
        return isType && isType(*it->second) ? it->second : nullptr;
    }
    std::shared_ptr<OpenSchema> schema = make ? make() : nullptr;
    if (!schema) return nullptr;
    schema->SetAsNewInstance();
    m_openEventsWithKey[key] = schema;
    if (key >= m_nextKey) m_nextKey = key + 1;
    return schema;
}

void AnalyticsManager::CloseOpenEvent(std::type_index type) {
    m_openEvents.erase(type);
}

void AnalyticsManager::CloseOpenEventWithKey(int key, const SchemaMatcher& isType) {
    const auto it = m_openEventsWithKey.find(key);
    if (it != m_openEventsWithKey.end() && isType && isType(*it->second)) m_openEventsWithKey.erase(it);
}

void AnalyticsManager::FlushSession() {
    m_openEvents.clear();
    m_openEventsWithKey.clear();
}

} // namespace ZVAnalytics::Analytics

/*
 * Collects analytics events and hands each to the providers that Initialize made, in the order
 * they were added. Instant events are logged at once; open events wait in one of two maps, by
 * class or by numeric key, until they are closed, which logs them. Pausing the app logs the
 * session's end, closes the open events and flushes the providers; resuming keeps the session id
 * or makes a new one before logging the start. The static session times link those two steps.
 */
#include "kit/ZVAnalytics/Analytics/AnalyticsManager.hpp"

#include "engine/core/Log.hpp"
#include "engine/events/StaticRegistry.hpp"
#include "kit/ZVAnalytics/Analytics/DebugProvider.hpp"
#include "kit/ZVAnalytics/Analytics/FirehoseProvider.hpp"
#include "kit/ZVAnalytics/Analytics/Schemas/GameSchemas.hpp"
#include "kit/ZVCore/Device/VendorID.hpp"
#include "kit/ZVCore/SaveData/KitBuckets.hpp"
#include "kit/ZVCore/Time/TimeUtils.hpp"
#include "kit/ZVCore/Umbrella/CoreAccess.hpp"
#include "kit/ZVCore/Umbrella/GameSettingsAccess.hpp"
#include "kit/ZVCore/Utils/Encryption.hpp"
#include "kit/ZVGameSettings/GameSettings/GameSettings.hpp"

#include <exception>
#include <random>

namespace ZVAnalytics::Analytics {

std::int64_t AnalyticsManager::PREVIOUS_SESSION_START_TIME = 0;
std::int64_t AnalyticsManager::PREVIOUS_SESSION_END_TIME = 0;
std::string AnalyticsManager::ZORVEL_APP_ID;

namespace {

constexpr std::string_view LOG_CATEGORY = "Analytics";

const eng::ResetHookId RESET_HOOK = eng::StaticRegistry::Register("ZVAnalytics::AnalyticsManager", [] {
    AnalyticsManager::PREVIOUS_SESSION_START_TIME = 0;
    AnalyticsManager::PREVIOUS_SESSION_END_TIME = 0;
    AnalyticsManager::ZORVEL_APP_ID.clear();
});

// Null when the access object, the document or its firehose part is missing. Looked up on each
// call, so IsDebugMode follows the current document.
std::shared_ptr<ZVGameSettings::GameSettings::FirehoseSettings> FirehoseSettings() {
    ZVCore::Umbrella::GameSettingsAccess* access = ZVCore::Umbrella::GameSettings();
    const auto document = access ? access->GetGameSettings() : nullptr;
    return document ? document->firehoseSettings : nullptr;
}

// The engine's own analytics session: one number per process run.
std::string EngineSessionNumber() {
    std::mt19937_64 engine{std::random_device{}()};
    // Shifting out one bit leaves at most 2^63 - 1, so the number fits a signed 64-bit integer.
    return std::to_string(engine() >> 1);
}

} // namespace

AnalyticsManager::AnalyticsManager() = default;
AnalyticsManager::~AnalyticsManager() = default;

// Call it once: with the settings enabled, each call adds another pair of providers.
void AnalyticsManager::Initialize(const ZVCore::Value& prototypeConfig, const ZVCore::Value& /*unused*/) {
    if (const std::string* appId = prototypeConfig.AsString()) ZORVEL_APP_ID = *appId;
    TryGenerateNewSessionID(false);
    if (const auto settings = FirehoseSettings(); settings && settings->enabled) {
        m_providersList.push_back(std::make_unique<FirehoseProvider>());
        m_providersList.push_back(std::make_unique<DebugProvider>());
    }
    ZVCore::Umbrella::CoreAccess* core = ZVCore::Umbrella::Core();
    if (!core || core->GetBool(ZVCore::BucketAnalytics::SENT_PLAYER_INSTALL_EVENT, false)) return;
    // Without a provider the event went nowhere: it is sent in a later run that posts.
    if (m_providersList.empty()) return;
    PlayerInstallSchema install;
    LogEvent(install);
    core->SetBool(ZVCore::BucketAnalytics::SENT_PLAYER_INSTALL_EVENT, true);
}

FirehoseProvider* AnalyticsManager::GetFirehoseProvider() const noexcept {
    for (const std::unique_ptr<BaseProvider>& provider : m_providersList)
        if (auto* firehose = dynamic_cast<FirehoseProvider*>(provider.get())) return firehose;
    return nullptr;
}

DebugProvider* AnalyticsManager::GetDebugProvider() const noexcept {
    for (const std::unique_ptr<BaseProvider>& provider : m_providersList)
        if (auto* debug = dynamic_cast<DebugProvider*>(provider.get())) return debug;
    return nullptr;
}

// An exception from one provider is logged here, so the remaining providers still get the call and
// the caller sees no failure. `what` serves only the log text.
void AnalyticsManager::Guarded(const char* what, const std::function<void(BaseProvider&)>& call) {
    for (const std::unique_ptr<BaseProvider>& provider : m_providersList) {
        try {
            call(*provider);
        } catch (const std::exception& error) {
            eng::Log(eng::LogLevel::Error, LOG_CATEGORY,
                     std::string("a provider failed in ") + what + ": " + error.what());
        } catch (...) {
            eng::Log(eng::LogLevel::Error, LOG_CATEGORY, std::string("a provider failed in ") + what);
        }
    }
}

void AnalyticsManager::AddInstantEvent(const std::shared_ptr<ClosedSchema>& schema) {
    if (schema) LogEvent(*schema);
}

// The providers get the same object in turn, so a change one makes to it is seen by the next.
void AnalyticsManager::LogEvent(BaseSchema& schema) {
    Guarded("LogEvent", [&schema](BaseProvider& provider) { provider.LogEvent(schema); });
}

void AnalyticsManager::AddOpenEvent(const std::shared_ptr<OpenSchema>& schema) {
    if (!schema) return;
    schema->SetAsNewInstance();
    const OpenSchema& held = *schema;
    // typeid on the reference gives the object's actual class, not OpenSchema. try_emplace keeps
    // an event of that class that is already open, and the new one is then not stored.
    m_openSchemas.try_emplace(std::type_index(typeid(held)), schema);
}

bool AnalyticsManager::IsDebugMode() const {
    const auto settings = FirehoseSettings();
    return settings && settings->debugMode;
}

void AnalyticsManager::AddOpenDebugEvent(const std::shared_ptr<OpenSchema>& schema) {
    if (IsDebugMode()) AddOpenEvent(schema);
}

int AnalyticsManager::AddOpenEventWithKey(const std::shared_ptr<OpenSchema>& schema) {
    if (!schema) return -1;
    schema->SetAsNewInstance();
    // GetOpenOrJoinEventWithKey can store under a key its caller chose, so the next index may be
    // taken; that event is kept and -1 returned.
    if (m_openKeySchemas.contains(m_openSchemaKeyIndex)) return -1;
    m_openKeySchemas[m_openSchemaKeyIndex] = schema;
    return m_openSchemaKeyIndex++;
}

int AnalyticsManager::AddOpenDebugEventWithKey(const std::shared_ptr<OpenSchema>& schema) {
    return IsDebugMode() ? AddOpenEventWithKey(schema) : -1;
}

std::shared_ptr<OpenSchema> AnalyticsManager::GetOpenEvent(std::type_index type) const {
    const auto it = m_openSchemas.find(type);
    return it != m_openSchemas.end() ? it->second : nullptr;
}

std::shared_ptr<OpenSchema> AnalyticsManager::GetOpenOrJoinEvent(std::type_index type,
                                                                 const SchemaFactory& make) {
    if (std::shared_ptr<OpenSchema> held = GetOpenEvent(type)) return held;
    std::shared_ptr<OpenSchema> schema = make ? make() : nullptr;
    // Stored under the type asked for, so the factory must make that class; otherwise
    // CloseOpenEvent for the made class would not find it.
    if (schema) m_openSchemas[type] = schema;
    return schema;
}

std::shared_ptr<OpenSchema> AnalyticsManager::GetOpenOrJoinEventWithKey(int key, const SchemaMatcher& isType,
                                                                        const SchemaFactory& make) {
    if (key < 0) return nullptr;
    // A key held by another class gives null and leaves that event alone; the factory runs only
    // for a free key.
    if (const auto it = m_openKeySchemas.find(key); it != m_openKeySchemas.end())
        return isType && isType(*it->second) ? it->second : nullptr;
    std::shared_ptr<OpenSchema> schema = make ? make() : nullptr;
    if (!schema) return nullptr;
    m_openKeySchemas[key] = schema;
    return schema;
}

void AnalyticsManager::CloseOpenEvent(std::type_index type) {
    const auto it = m_openSchemas.find(type);
    if (it == m_openSchemas.end()) return;
    const std::shared_ptr<OpenSchema> schema = it->second;
    // Taken out of the map before logging, so a provider that calls back finds the event closed;
    // the local pointer keeps it alive.
    m_openSchemas.erase(it);
    LogEvent(*schema);
}

void AnalyticsManager::CloseOpenEventWithKey(int key, const SchemaMatcher& isType) {
    const auto it = m_openKeySchemas.find(key);
    if (it == m_openKeySchemas.end() || !isType || !isType(*it->second)) return;
    const std::shared_ptr<OpenSchema> schema = it->second;
    m_openKeySchemas.erase(it);
    LogEvent(*schema);
}

void AnalyticsManager::CloseAnyOpenEvents() {
    const auto byClass = std::move(m_openSchemas);
    // The maps are emptied before their events are logged, so an event opened during the logging
    // does not disturb the loop over them. A moved-from map has no guaranteed content, hence the
    // clear.
    m_openSchemas.clear();
    for (const auto& [type, schema] : byClass)
        LogEvent(*schema);
    const auto byKey = std::move(m_openKeySchemas);
    m_openKeySchemas.clear();
    for (const auto& [key, schema] : byKey)
        LogEvent(*schema);
}

// Open events are closed first so that they reach the providers before the flush.
void AnalyticsManager::FlushSession() {
    CloseAnyOpenEvents();
    Guarded("FlushSession", [](BaseProvider& provider) { provider.FlushSession(); });
}

void AnalyticsManager::AppSuspendHasBegun(bool suspend) {
    Guarded("AppSuspendHasBegun",
            [suspend](BaseProvider& provider) { provider.AppSuspendHasBegun(suspend); });
}

void AnalyticsManager::DoOnApplicationPause(bool paused) {
    if (paused) {
        // The next resume measures the gap from this time. ENDED is logged before the flush so
        // that the flush comes after it.
        PREVIOUS_SESSION_END_TIME = ZVCore::TimeUtils::GetEpochTimeMills();
        SessionSchema ended(SessionSchema::State::ENDED);
        LogEvent(ended);
        FlushSession();
        return;
    }
    TryGenerateNewSessionID(true);
    SessionSchema started(SessionSchema::State::STARTED);
    LogEvent(started);
}

void AnalyticsManager::TryGenerateNewSessionID(bool fromPause) {
    const std::int64_t now = ZVCore::TimeUtils::GetEpochTimeMills();
    // Started at 1000, paused at 5000 and resumed at 8000, the gap is 3000 ms, and the id is kept
    // if SESSION_GAP_MS is at least that. An end before the start means no pause was recorded
    // since the last resume, so a new id is made.
    const bool keep = !SESSION_ID.empty() &&
                      !(PREVIOUS_SESSION_START_TIME == 0 && PREVIOUS_SESSION_END_TIME == 0) &&
                      PREVIOUS_SESSION_END_TIME >= PREVIOUS_SESSION_START_TIME &&
                      now - PREVIOUS_SESSION_END_TIME <= SESSION_GAP_MS;
    if (!keep)
        SESSION_ID = ZVCore::Encryption::CalculateMD5Hash(
            ZVCore::VendorID::get() + std::to_string(ZVCore::TimeUtils::GetEpochTimeMills()));
    PREVIOUS_SESSION_START_TIME = now;
    // On a resume the pause time stays, earlier than the new start, until the next pause replaces
    // it; at start-up both times are equal.
    if (!fromPause) PREVIOUS_SESSION_END_TIME = now;
    if (ENGINE_SESSION_ID.empty()) ENGINE_SESSION_ID = EngineSessionNumber();
}

} // namespace ZVAnalytics::Analytics

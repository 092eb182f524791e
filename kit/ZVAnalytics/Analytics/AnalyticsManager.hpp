// The analytics manager: the game session id, the open events, and the providers every posted event goes
// to (the collector's batching provider and the in-memory debug provider, when the settings switch
// posting on). Built once at start-up and reached through the facade. Main thread only; needs the core's
// event base classes, the settings and server facade areas.
#pragma once

#include "kit/ZVAnalytics/Analytics/BaseProvider.hpp"
#include "kit/ZVCore/Umbrella/AnalyticsAccess.hpp"
#include "kit/ZVCore/Umbrella/Schemas/ClosedSchema.hpp"
#include "kit/ZVCore/Umbrella/Schemas/OpenSchema.hpp"
#include "kit/ZVCore/Utils/Value.hpp"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

namespace ZVAnalytics::Analytics {

class DebugProvider;
class FirehoseProvider;

class AnalyticsManager {
public:
    using SchemaFactory = ZVCore::Umbrella::AnalyticsAccess::SchemaFactory;
    using SchemaMatcher = ZVCore::Umbrella::AnalyticsAccess::SchemaMatcher;

    // A resume within this many milliseconds of the pause keeps the session id.
    static constexpr std::int64_t SESSION_GAP_MS = 120000;

    // The game session id and the engine's session id (the same strings every event carries).
    static inline std::string& SESSION_ID = AnalyticsSessionIds::gameSessionId;
    static inline std::string& ENGINE_SESSION_ID = AnalyticsSessionIds::engineSessionId;
    // Device epoch ms; 0 until set.
    static std::int64_t PREVIOUS_SESSION_START_TIME;
    static std::int64_t PREVIOUS_SESSION_END_TIME;
    static std::string ZORVEL_APP_ID;

    AnalyticsManager();
    ~AnalyticsManager();
    AnalyticsManager(const AnalyticsManager&) = delete;
    AnalyticsManager& operator=(const AnalyticsManager&) = delete;

    // `prototypeConfig`: the app id text when one is given. Providers are made only when the settings in
    // hand switch posting on; the install event goes out once per install.
    void Initialize(const ZVCore::Value& prototypeConfig = {}, const ZVCore::Value& unused = {});

    void AddInstantEvent(const std::shared_ptr<ClosedSchema>& schema);
    // Every provider in turn; one that throws is skipped for this event.
    void LogEvent(BaseSchema& schema);

    // An open event of a class already open is not kept (the first stays).
    void AddOpenEvent(const std::shared_ptr<OpenSchema>& schema);
    void AddOpenDebugEvent(const std::shared_ptr<OpenSchema>& schema);
    // The key the event is held under; -1 for a null event or a taken key.
    [[nodiscard]] int AddOpenEventWithKey(const std::shared_ptr<OpenSchema>& schema);
    [[nodiscard]] int AddOpenDebugEventWithKey(const std::shared_ptr<OpenSchema>& schema);

    [[nodiscard]] std::shared_ptr<OpenSchema> GetOpenEvent(std::type_index type) const;
    // The held event, or a new one joined under its class.
    [[nodiscard]] std::shared_ptr<OpenSchema> GetOpenOrJoinEvent(std::type_index type,
                                                                 const SchemaFactory& make);
    // The event under the key when `isType` accepts it; one is joined under a free key. A key that holds
    // an event of another type gives none and keeps that event. Negative keys hold nothing.
    [[nodiscard]] std::shared_ptr<OpenSchema> GetOpenOrJoinEventWithKey(int key, const SchemaMatcher& isType,
                                                                        const SchemaFactory& make);
    // Posts the held event and forgets it.
    void CloseOpenEvent(std::type_index type);
    void CloseOpenEventWithKey(int key, const SchemaMatcher& isType);
    void CloseAnyOpenEvents();
    // Posts every open event, then flushes every provider.
    void FlushSession();

    void AppSuspendHasBegun(bool suspend);
    void DoOnApplicationPause(bool paused);
    void DoOnApplicationQuit() { FlushSession(); }

    [[nodiscard]] static const std::string& GetGameSessionID() noexcept { return SESSION_ID; }
    [[nodiscard]] static const std::string& GetEngineSessionID() noexcept { return ENGINE_SESSION_ID; }
    [[nodiscard]] static const std::string& GetZorvelAppID() noexcept { return ZORVEL_APP_ID; }

    [[nodiscard]] const std::vector<std::unique_ptr<BaseProvider>>& GetProviders() const noexcept {
        return m_providersList;
    }
    [[nodiscard]] FirehoseProvider* GetFirehoseProvider() const noexcept;
    [[nodiscard]] DebugProvider* GetDebugProvider() const noexcept;

    template <ZVCore::JoinableSchema T> [[nodiscard]] std::shared_ptr<T> GetOpenOrJoinEvent() {
        return std::dynamic_pointer_cast<T>(
            GetOpenOrJoinEvent(typeid(T), [] { return std::shared_ptr<OpenSchema>(std::make_shared<T>()); }));
    }
    template <std::derived_from<OpenSchema> T> [[nodiscard]] std::shared_ptr<T> GetOpenEvent() const {
        return std::dynamic_pointer_cast<T>(GetOpenEvent(typeid(T)));
    }
    template <std::derived_from<OpenSchema> T> void CloseOpenEvent() { CloseOpenEvent(typeid(T)); }

private:
    void TryGenerateNewSessionID(bool fromPause);
    [[nodiscard]] bool IsDebugMode() const;
    void Guarded(const char* what, const std::function<void(BaseProvider&)>& call);

    std::vector<std::unique_ptr<BaseProvider>> m_providersList;
    std::map<std::type_index, std::shared_ptr<OpenSchema>> m_openSchemas;
    std::map<int, std::shared_ptr<OpenSchema>> m_openKeySchemas;
    int m_openSchemaKeyIndex = 0;
};

} // namespace ZVAnalytics::Analytics

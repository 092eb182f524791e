// The analytics manager: sessions, instant events handed to the providers, and open events held until
// they are closed. Needs the event base classes in the core and the kit's Value.
#pragma once

#include "kit/ZVCore/Umbrella/AnalyticsAccess.hpp"
#include "kit/ZVCore/Umbrella/Schemas/ClosedSchema.hpp"
#include "kit/ZVCore/Umbrella/Schemas/OpenSchema.hpp"
#include "kit/ZVCore/Utils/Value.hpp"

#include <map>
#include <memory>
#include <string>
#include <typeindex>

namespace ZVAnalytics::Analytics {

// Least form: filled in with analytics.
// No providers yet: instant events go nowhere.
class AnalyticsManager {
public:
    using SchemaFactory = ZVCore::Umbrella::AnalyticsAccess::SchemaFactory;
    using SchemaMatcher = ZVCore::Umbrella::AnalyticsAccess::SchemaMatcher;

    // The current analytics session id ("" until sessions are made).
    static std::string SESSION_ID;

    AnalyticsManager();
    ~AnalyticsManager();

    void Initialize(const ZVCore::Value& first = {}, const ZVCore::Value& second = {});
    void AppSuspendHasBegun(bool /*suspended*/) {}
    void DoOnApplicationPause(bool /*paused*/) {}
    void DoOnApplicationQuit() {}

    void AddInstantEvent(const std::shared_ptr<ClosedSchema>& schema);
    // Holds the event as the open one of its type (replacing an older one).
    void AddOpenEvent(const std::shared_ptr<OpenSchema>& schema);
    // Debug events are held only in debug mode, which the settings do not switch on yet.
    void AddOpenDebugEvent(const std::shared_ptr<OpenSchema>& /*schema*/) {}
    // The key the event is held under; -1 for a null event.
    [[nodiscard]] int AddOpenEventWithKey(const std::shared_ptr<OpenSchema>& schema);
    [[nodiscard]] int AddOpenDebugEventWithKey(const std::shared_ptr<OpenSchema>& /*schema*/) { return -1; }

    [[nodiscard]] std::shared_ptr<OpenSchema> GetOpenOrJoinEvent(std::type_index type,
                                                                 const SchemaFactory& make);
    // The event under the key when `isType` accepts it; one is opened under the key when none is held
    // there. Negative keys hold nothing.
    [[nodiscard]] std::shared_ptr<OpenSchema> GetOpenOrJoinEventWithKey(int key, const SchemaMatcher& isType,
                                                                        const SchemaFactory& make);
    void CloseOpenEvent(std::type_index type);
    void CloseOpenEventWithKey(int key, const SchemaMatcher& isType);
    // Closes every open event.
    void FlushSession();

    template <ZVCore::JoinableSchema T> [[nodiscard]] std::shared_ptr<T> GetOpenOrJoinEvent() {
        return std::dynamic_pointer_cast<T>(
            GetOpenOrJoinEvent(typeid(T), [] { return std::shared_ptr<OpenSchema>(std::make_shared<T>()); }));
    }
    template <std::derived_from<OpenSchema> T> void CloseOpenEvent() { CloseOpenEvent(typeid(T)); }

private:
    std::map<std::type_index, std::shared_ptr<OpenSchema>> m_openEvents;
    std::map<int, std::shared_ptr<OpenSchema>> m_openEventsWithKey;
    int m_nextKey = 0;
};

} // namespace ZVAnalytics::Analytics

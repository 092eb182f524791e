// The facade's analytics area: forwards to the analytics manager.
#include "kit/ZVCore/Umbrella/AnalyticsAccess.hpp"

#include "kit/ZVAnalytics/Analytics/AnalyticsManager.hpp"

namespace ZVCore {
namespace {

using ZVAnalytics::Analytics::AnalyticsManager;

// Tests the manager pointer on every call and then forwards. Without a manager, events and close
// requests are dropped, the calls that return a key give -1 and the joins give null, so callers
// need no check of their own before sending.
class AnalyticsAccessImpl final : public Umbrella::AnalyticsAccess {
public:
    explicit AnalyticsAccessImpl(AnalyticsManager* analyticsManager) : m_analyticsManager(analyticsManager) {}

    // The pointer's static type picks the overload: a closed event goes to AddInstantEvent, an
    // open one to AddOpenEvent.
    void AddEvent(std::shared_ptr<ClosedSchema> schema) override {
        if (m_analyticsManager) m_analyticsManager->AddInstantEvent(schema);
    }
    void AddEvent(std::shared_ptr<OpenSchema> schema) override {
        if (m_analyticsManager) m_analyticsManager->AddOpenEvent(schema);
    }
    void AddDebugEvent(std::shared_ptr<OpenSchema> schema) override {
        if (m_analyticsManager) m_analyticsManager->AddOpenDebugEvent(schema);
    }
    // A result of -1 is what callers get without a manager, so they must not take it for the key
    // of an open event.
    int AddEventWithKey(std::shared_ptr<OpenSchema> schema) override {
        return m_analyticsManager ? m_analyticsManager->AddOpenEventWithKey(schema) : -1;
    }
    int AddDebugEventWithKey(std::shared_ptr<OpenSchema> schema) override {
        return m_analyticsManager ? m_analyticsManager->AddOpenDebugEventWithKey(schema) : -1;
    }
    void FlushSession() override {
        if (m_analyticsManager) m_analyticsManager->FlushSession();
    }
    // Without a manager, make is not called and the result is null, so test it before setting
    // values.
    std::shared_ptr<OpenSchema> GetOrJoinEventOfType(std::type_index type,
                                                     const SchemaFactory& make) override {
        return m_analyticsManager ? m_analyticsManager->GetOpenOrJoinEvent(type, make) : nullptr;
    }
    std::shared_ptr<OpenSchema> GetOrJoinEventWithKeyOfType(int key, const SchemaMatcher& isType,
                                                            const SchemaFactory& make) override {
        return m_analyticsManager ? m_analyticsManager->GetOpenOrJoinEventWithKey(key, isType, make)
                                  : nullptr;
    }
    void CloseEventOfType(std::type_index type) override {
        if (m_analyticsManager) m_analyticsManager->CloseOpenEvent(type);
    }
    void CloseEventWithKeyOfType(int key, const SchemaMatcher& isType) override {
        if (m_analyticsManager) m_analyticsManager->CloseOpenEventWithKey(key, isType);
    }

private:
    // Not owned and possibly null. A manager given here must outlive this object.
    AnalyticsManager* m_analyticsManager;
};

} // namespace

// The first call wins. A later call with another manager is ignored, even if the first one passed
// null, because the access object already exists by then.
void Umbrella::InitialiseAnalyticsUmbrella(ZVAnalytics::Analytics::AnalyticsManager* analyticsManager) {
    Umbrella& umbrella = Instance();
    if (umbrella.m_analyticsAccess) return;
    umbrella.m_analyticsAccess = std::make_unique<AnalyticsAccessImpl>(analyticsManager);
}

} // namespace ZVCore

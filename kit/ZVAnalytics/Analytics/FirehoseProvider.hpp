// The provider that batches events and posts them to the analytics collector through the backend request
// queue. Events with a network time wait in memory until a batch is full (or the session is flushed);
// events made before network time was known go to disk at once. A batch goes to disk (committed) before
// it is posted and leaves the disk only when the collector took it: a failed, timed-out or never-finished
// post is tried again later (and after a restart), one post at a time carrying every waiting page, so
// every event arrives once. Main
// thread only; needs the core, server and settings facade areas, and crash reporting for failures.
#pragma once

#include "engine/routines/Routine.hpp"
#include "kit/ZVAnalytics/Analytics/AnalyticProviderLocalStorage.hpp"
#include "kit/ZVAnalytics/Analytics/BaseProvider.hpp"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace ZVAnalytics::Analytics {

class FirehoseProvider final : public BaseProvider {
public:
    // A post the collector does not answer within this many real seconds counts as failed.
    static constexpr float POST_TIMEOUT_SECONDS = 30.0f;
    // The time-out in use (POST_TIMEOUT_SECONDS unless set; tests that run the clock fast raise it).
    static void SetPostTimeoutSeconds(float seconds) noexcept { s_postTimeoutSeconds = seconds; }
    // Real seconds before a failed post is tried again.
    static constexpr double RETRY_SECONDS = 15.0;

    // Posts what an earlier run left on disk.
    FirehoseProvider();
    ~FirehoseProvider() override;
    FirehoseProvider(const FirehoseProvider&) = delete;
    FirehoseProvider& operator=(const FirehoseProvider&) = delete;

    void StartSession() override {}
    void FlushSession() override { FlushCache(); }
    void LogEventInternal(BaseSchema& schema) override;
    void AppSuspendHasBegun(bool suspend) override { m_suspendHasBegun = suspend; }

    void CacheEvent(BaseSchema& schema);
    void TryFlushCacheOnNewEvents();
    void FlushCache();

    // The collector URL: the settings' endpoint in the live environment, else the fallback setting.
    [[nodiscard]] static std::string CollectorURL();
    // The posted body of these tables, as the collector receives it.
    [[nodiscard]] static std::string BodyOf(const std::vector<ZVCore::Hashtable>& tables);

    [[nodiscard]] const std::vector<ZVCore::Hashtable>& GetEventCache() const noexcept {
        return m_eventCache;
    }
    [[nodiscard]] const AnalyticProviderLocalStorage& GetLocalStorage() const noexcept {
        return m_localStorage;
    }
    [[nodiscard]] bool IsPostInFlight() const noexcept { return m_pagesInFlight > 0; }

private:
    using Self = std::weak_ptr<FirehoseProvider*>;

    void SendEventsToHTTP();
    void PostPending();
    void EventSuccessCallback();
    void EventErrorCallback(const ZVCore::Hashtable& error);
    [[nodiscard]] std::string BuildBody(std::size_t count) const;
    static eng::Routine RetryRoutine(Self self);

    static float s_postTimeoutSeconds;

    AnalyticProviderLocalStorage m_localStorage;
    std::vector<ZVCore::Hashtable> m_eventCache;
    bool m_suspendHasBegun = false;
    // Pages carried by the post on its way (0: none).
    std::size_t m_pagesInFlight = 0;
    bool m_retryScheduled = false;
    eng::RoutineHandle m_retry;
    std::shared_ptr<FirehoseProvider*> m_self;
};

} // namespace ZVAnalytics::Analytics

/*
 * Raises a watched-ad total kept in save data and sends every fifth total as a named event to a
 * replaceable sink, or to the log when none is set.
 */
#include "kit/ZVAds/SentrixAdsTracker.hpp"

#include "engine/core/Log.hpp"
#include "engine/events/StaticRegistry.hpp"
#include "kit/ZVCore/SaveData/KitBuckets.hpp"
#include "kit/ZVCore/Umbrella/CoreAccess.hpp"

#include <utility>

int SentrixAdsTracker::count = 0;

namespace {

// Built on first use, so another static initialiser may set it early.
std::function<void(const std::string&)>& Sink() {
    static std::function<void(const std::string&)> sink;
    return sink;
}

const eng::ResetHookId RESET_HOOK = eng::StaticRegistry::Register("SentrixAdsTracker", [] {
    SentrixAdsTracker::count = 0;
    Sink() = nullptr;
});

} // namespace

void SentrixAdsTracker::SetEventSink(std::function<void(const std::string&)> sink) {
    Sink() = std::move(sink);
}

void SentrixAdsTracker::SentrixAdWatchedEvent() {
    ZVCore::Umbrella::CoreAccess* core = ZVCore::Umbrella::Core();
    if (!core) return;
    // The saved total is the source, so resetting count loses nothing: a saved 9 gives 10 and
    // reports ads_watched_10.
    count = core->GetInt(ZVCore::BucketAds::CUSTOM_SENTRIX_AD, 0) + 1;
    if (count % 5 == 0) {
        const std::string name = "ads_watched_" + std::to_string(count);
        if (Sink())
            Sink()(name);
        else
            eng::Log(eng::LogLevel::Info, "ads", "crash-report event " + name);
    }
    core->SetInt(ZVCore::BucketAds::CUSTOM_SENTRIX_AD, count);
}

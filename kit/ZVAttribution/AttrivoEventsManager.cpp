/*
 * Turns the kit's feeds and direct calls into custom events for the attribution SDK. Every event
 * goes through SendAttrivoEvent, which checks the settings and remembers the filled-in names
 * already sent. Two routines keep the play time that feeds the minutes event: one counts seconds,
 * the other clears the count when the player is idle. Paid impressions add to a running total that
 * fires threshold events, and are also reported to the SDK's revenue part when that is enabled.
 */
#include "kit/ZVAttribution/AttrivoEventsManager.hpp"

#include "engine/core/Log.hpp"
#include "engine/sdk/InstallAttribution.hpp"
#include "engine/time/Time.hpp"
#include "kit/ZVAttribution/AttrivoEvents.hpp"
#include "kit/ZVCore/Base/CoroutineHelper.hpp"
#include "kit/ZVCore/Umbrella/AdShowingFlag.hpp"
#include "kit/ZVCore/Umbrella/CoreAccess.hpp"
#include "kit/ZVCore/Umbrella/GameCoreAccess.hpp"
#include "kit/ZVCore/Umbrella/GameSettingsAccess.hpp"
#include "kit/ZVGameSettings/GameSettings/AttributionSettings.hpp"
#include "kit/ZVGameSettings/GameSettings/GameSettings.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

namespace ZVAttribution {

namespace {

using Section = ZVGameSettings::GameSettings::GameSettings::AttrivoAttributionSettings;

// Null when the settings area, the document or the section is absent. Callers fetch it anew each
// time, except for the idle threshold, which the constructor reads once.
std::shared_ptr<Section> Settings() {
    ZVCore::Umbrella::GameSettingsAccess* access = ZVCore::Umbrella::GameSettings();
    const auto document = access ? access->GetGameSettings() : nullptr;
    return document ? document->attrivoAttributionSettings : nullptr;
}

// Fills the first placeholder only: "af_{0}mins_gameplay" with 5 gives "af_5mins_gameplay". A name
// without one comes back unchanged.
std::string Formatted(std::string_view name, int value) {
    std::string text(name);
    const std::size_t at = text.find(AttrivoEventsManager::PLACEHOLDER);
    if (at != std::string::npos)
        text.replace(at, AttrivoEventsManager::PLACEHOLDER.size(), std::to_string(value));
    return text;
}

std::string Lower(std::string text) {
    // The unsigned char parameter matters: tolower is undefined for negative values other than
    // EOF, which a plain char can hold.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

} // namespace

AttrivoEventsManager::AttrivoEventsManager(bool canLogAdRevenue)
    : m_canLogAttrivoAdRevenue(canLogAdRevenue), m_self(std::make_shared<AttrivoEventsManager*>(this)) {
    // Subscribes and stores the matching undo step together, so the destructor needs no list of
    // feeds. The event is captured by reference and must outlive this object.
    const auto listen = [this](eng::Event<>& event, std::function<void()> handler) {
        const eng::EventToken token = event.Subscribe(this, "attribution", std::move(handler));
        m_unsubscribe.push_back([&event, token] { event.Unsubscribe(token); });
    };
    listen(ZVCore::SdkFeeds::LevelCompleted, [this] { HandleLevelAchievedEvent(); });
    listen(ZVCore::SdkFeeds::InterstitialShown,
           [this] { SendAdEvent(ATTRIVO_AD_VIEW_EVENT, INTERSTITIAL_TYPE_NAME); });
    listen(ZVCore::SdkFeeds::InterstitialClicked,
           [this] { SendAdEvent(ATTRIVO_AD_CLICK_EVENT, INTERSTITIAL_TYPE_NAME); });
    listen(ZVCore::SdkFeeds::RewardedStarted,
           [this] { SendAdEvent(ATTRIVO_AD_VIEW_EVENT, REWARD_TYPE_NAME); });
    listen(ZVCore::SdkFeeds::RewardedClicked,
           [this] { SendAdEvent(ATTRIVO_AD_CLICK_EVENT, REWARD_TYPE_NAME); });
    const eng::EventToken revenue = ZVCore::SdkFeeds::RevenuePaid.Subscribe(
        this, "attribution",
        [this](const ZVCore::RevenueImpression& impression) { OnMediatorRevenuePaidEvent(impression); });
    m_unsubscribe.push_back([revenue] { ZVCore::SdkFeeds::RevenuePaid.Unsubscribe(revenue); });
    const auto settings = Settings();
    const int threshold = settings ? settings->idleThresholdSeconds : DEFAULT_IDLE_THRESHOLD;
    if (ZVCore::CoroutineHelper* helper = ZVCore::CoroutineHelper::Instance()) {
        // The routines get a weak handle instead of this, so one that resumes after destruction
        // ends by itself.
        m_routines.push_back(helper->Run(MinuteRoutine(m_self)));
        m_routines.push_back(helper->Run(IdleRoutine(m_self, threshold)));
    }
}

AttrivoEventsManager::~AttrivoEventsManager() {
    // Goes first, so the weak handles have expired before the feeds and routines are taken down.
    m_self.reset();
    for (const std::function<void()>& unsubscribe : m_unsubscribe)
        unsubscribe();
    if (ZVCore::CoroutineHelper* helper = ZVCore::CoroutineHelper::Instance())
        for (const eng::RoutineHandle& routine : m_routines)
            helper->Stop(routine);
}

void AttrivoEventsManager::SendAttrivoEvent(std::string_view eventName,
                                            const std::optional<Parameters>& parameters, int value) {
    const auto settings = Settings();
    if (!settings || !settings->customEventSettings) return;
    const auto& entries = *settings->customEventSettings;
    // The lookup uses the name as given, placeholder included, so the settings must list
    // "af_level{0}_completed" and not a filled-in name.
    const auto entry = std::find_if(entries.begin(), entries.end(), [eventName](const auto& candidate) {
        return candidate && candidate->eventName && *candidate->eventName == eventName;
    });
    if (entry == entries.end() || !(*entry)->enabled) return;
    std::string name(eventName);
    // A placeholder event also needs its value in the entry's list. With values 5 and 10, a level
    // event with value 5 goes out as "af_level5_completed", while value 6 sends nothing. Names
    // without a placeholder skip this block and may be sent any number of times.
    if (name.find(PLACEHOLDER) != std::string::npos) {
        name = Formatted(eventName, value);
        const auto& values = (*entry)->eventValues;
        if (!values || values->empty() || std::find(values->begin(), values->end(), value) == values->end())
            return;
        if (std::find(m_completedEvents.begin(), m_completedEvents.end(), name) != m_completedEvents.end())
            return;
        // Recorded for the life of this object; HandleOnRevenuePaid removes its own name again so
        // that it can repeat.
        m_completedEvents.push_back(name);
    }
    const Parameters sent = parameters.value_or(Parameters{});
    eng::sdk::InstallAttribution::SendEvent(name, sent);
    AttrivoEvents::AttrivoRegisteredEvent.Raise(name, sent);
}

void AttrivoEventsManager::SendLevelAchievedEvent(int level, std::optional<float> score) {
    Parameters parameters{{"af_level", std::to_string(level)}};
    if (score) {
        char text[64];
        std::snprintf(text, sizeof(text), "%.8f", static_cast<double>(*score));
        parameters["af_score"] = text;
    }
    SendAttrivoEvent("af_level_achieved", parameters, 0);
    // The placeholder event counts one higher than af_level: level 4 is sent as
    // "af_level5_completed".
    SendAttrivoEvent(X_LEVEL_ACHIEVED, std::nullopt, level + 1);
}

void AttrivoEventsManager::HandleLevelAchievedEvent() {
    ZVCore::Umbrella::GameCoreAccess* gameCore = ZVCore::Umbrella::GameCore();
    auto* progress = gameCore ? gameCore->ProgressManager() : nullptr;
    // The progress manager's level less one is the level just finished: at current level 5,
    // af_level is 4 and the second event carries 5 again.
    if (progress) SendLevelAchievedEvent(progress->GetCurrentLevel() - 1, std::nullopt);
}

void AttrivoEventsManager::SendAdEvent(std::string_view eventName, std::string_view type) {
    SendAttrivoEvent(
        eventName,
        Parameters{{std::string(ATTRIVO_AD_TYPE_PARAM), std::string(type)}, {"af_currency", "USD"}}, 0);
}

void AttrivoEventsManager::DoOnApplicationPause(bool paused) {
    // A pause while an ad is showing keeps the count; any other pause starts the play time over.
    // Resuming changes nothing.
    if (paused && !ZVCore::AdShowingFlag::IsShowing()) m_gameplayTime = 0;
}

void AttrivoEventsManager::MinuteTick() {
    if (!ZVCore::AdShowingFlag::IsShowing()) ++m_gameplayTime;
    // 120 seconds ask for the event with value 2. The count can stand still on a multiple during
    // an ad, or reach it again after a reset; the completed names stop a second sending.
    if (m_gameplayTime % MINUTE_LENGTH_SECONDS == 0)
        SendAttrivoEvent(X_MINS_GAMEPLAY, std::nullopt, m_gameplayTime / MINUTE_LENGTH_SECONDS);
}

eng::Routine AttrivoEventsManager::MinuteRoutine(Self self) {
    while (true) {
        eng::WaitRealSeconds wait(1.0);
        co_await wait;
        // Locked only after the wait, since the manager may have gone meanwhile. The lock keeps
        // the small pointer holder alive, not the manager itself.
        const auto alive = self.lock();
        if (!alive) co_return;
        (**alive).MinuteTick();
    }
}

eng::Routine AttrivoEventsManager::IdleRoutine(Self self, int threshold) {
    while (true) {
        co_await eng::NextFrame();
        const auto alive = self.lock();
        if (!alive) co_return;
        // A threshold below 1 turns the idle reset off.
        if (threshold < 1) continue;
        AttrivoEventsManager& manager = **alive;
        // Time under an ad counts neither as idle nor as a press: the idle time just stands still.
        if (ZVCore::AdShowingFlag::IsShowing()) continue;
        ZVCore::Umbrella::CoreAccess* core = ZVCore::Umbrella::Core();
        const bool pressed = core && (core->GetMouseButtonDown(0) || core->GetMouseButton(0));
        manager.m_idleTime = pressed ? 0.0 : manager.m_idleTime + eng::Time::UnscaledDeltaTime();
        // With a threshold of 20, twenty seconds without a press clear the play time, so the
        // minutes measure one stretch without a long gap.
        if (manager.m_idleTime >= threshold) {
            manager.m_idleTime = 0.0;
            manager.m_gameplayTime = 0;
        }
    }
}

void AttrivoEventsManager::OnMediatorRevenuePaidEvent(const ZVCore::RevenueImpression& impression) {
    // The threshold count takes interstitial and reward impressions only, whereas the revenue log
    // below takes every format.
    HandleOnRevenuePaid(impression);
    LogAttrivoAdRevenue(impression);
}

void AttrivoEventsManager::HandleOnRevenuePaid(const ZVCore::RevenueImpression& impression) {
    if (impression.format != INTERSTITIAL_TYPE_NAME && impression.format != REWARD_TYPE_NAME) return;
    const double revenue = impression.revenue.value_or(0.0);
    // One NaN or infinity would spoil the running total for good, and a negative amount would
    // lower it.
    if (!std::isfinite(revenue) || revenue < 0.0) {
        eng::Log(eng::LogLevel::Warning, "Attribution",
                 "an impression's revenue is not a usable number; not counted");
        return;
    }
    m_totalRevenue += revenue;
    // Single precision as the counter always was; halves go to the even cent.
    const float cents = static_cast<float>(m_totalRevenue) * 100.0f;
    const long totalCents = std::lrint(cents);
    const auto settings = Settings();
    if (!settings || !settings->customEventSettings) return;
    for (const auto& entry : *settings->customEventSettings) {
        if (!entry || !entry->eventName || *entry->eventName != X_C_ADS || !entry->eventValues) continue;
        for (const int threshold : *entry->eventValues) {
            // Counts how often the total has passed the threshold: at 35 cents a threshold of 10
            // is reached 3 times, so with 1 already fired, 2 more are due. The zero check avoids a
            // division by zero.
            const long reached = threshold == 0 ? 0 : totalCents / threshold;
            const long due = reached - m_monetaryEventsFired[threshold];
            for (long i = 0; i < due; ++i) {
                SendAttrivoEvent(X_C_ADS, std::nullopt, threshold);
                const std::string name = Formatted(X_C_ADS, threshold);
                // Forgets the name just sent; otherwise the once-only check would block the next
                // multiple of the same threshold.
                std::erase(m_completedEvents, name);
                ++m_monetaryEventsFired[threshold];
            }
        }
        // Only the first usable entry of this name is counted.
        break;
    }
}

void AttrivoEventsManager::LogAttrivoAdRevenue(const ZVCore::RevenueImpression& impression) {
    if (!m_canLogAttrivoAdRevenue) return;
    // Stays in use when the mediator is empty or matches no listed network.
    int code = 2;
    const std::string mediator = Lower(impression.mediatorName);
    for (const auto& [name, value] : eng::sdk::InstallAttribution::MediationNetworks()) {
        // Matches when a listed name contains the mediator's, ignoring case: "abc" finds
        // "ABCNetwork", and the first hit wins. An empty mediator is excluded because it would be
        // found in every name.
        if (!mediator.empty() && Lower(name).find(mediator) != std::string::npos) {
            code = value;
            break;
        }
    }
    eng::sdk::InstallAttribution::LogAdRevenue(impression.adNetworkName, code,
                                               impression.revenue.value_or(0.0), "USD");
}

} // namespace ZVAttribution

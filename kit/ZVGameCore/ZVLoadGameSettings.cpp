/*
 * Holds the loading gate from its first frame until a settings update or the end of a countdown
 * releases it. Both paths go through SendGameLoaded and UnregisterFromGate; whichever comes first
 * decides what the analytics event reports. The update subscription lasts until OnDestroy, and the
 * start time is static, so other code can read it without the component.
 */
#include "kit/ZVGameCore/ZVLoadGameSettings.hpp"

#include "engine/core/Log.hpp"
#include "engine/events/StaticRegistry.hpp"
#include "engine/time/Time.hpp"
#include "kit/ZVAnalytics/Analytics/Schemas/GameSchemas.hpp"
#include "kit/ZVCore/Umbrella/AnalyticsAccess.hpp"
#include "kit/ZVCore/Umbrella/CoreAccess.hpp"
#include "kit/ZVCore/Umbrella/GameCoreAccess.hpp"
#include "kit/ZVCore/Umbrella/GameSettingsAccess.hpp"
#include "kit/ZVCore/UseStats/UseStatsManager.hpp"
#include "kit/ZVGameSettings/GameSettings/CoreSettings.hpp"
#include "kit/ZVGameSettings/GameSettings/GameSettings.hpp"
#include "kit/ZVGameSettings/GameSettingsEvents.hpp"

#include <algorithm>
#include <memory>

namespace ZVGameCore {

eng::Event<> ZVLoadGameSettings::OnTimerRunOut{eng::STATIC_HUB, "ZVLoadGameSettings.OnTimerRunOut"};
std::int64_t ZVLoadGameSettings::LoadingStartTime = -1;

namespace {
// Puts the start time back to its "not started" value when the registry runs its hooks.
const eng::ResetHookId RESET_HOOK = eng::StaticRegistry::Register(
    "ZVGameCore::ZVLoadGameSettings", [] { ZVLoadGameSettings::LoadingStartTime = -1; });

ZVCore::UseStatsManager* UseStats() {
    ZVCore::Umbrella::CoreAccess* core = ZVCore::Umbrella::Core();
    return core ? core->GetUseStats() : nullptr;
}

std::int32_t NumberOfBoots() {
    ZVCore::UseStatsManager* useStats = UseStats();
    return useStats ? useStats->GetNumberOfBoots() : 0;
}
} // namespace

// Boot counts below 2 take the first-boot wait, including the 0 that NumberOfBoots gives without
// use statistics. On boot 3, a configured 4000 waits 4000 ms, 0 waits none and -5 falls back to
// 1000 ms.
std::int64_t ZVLoadGameSettings::WaitMs(std::int32_t bootCount) {
    if (bootCount < 2) return TIME_WAIT_MS_FIRST_BOOT;
    ZVCore::Umbrella::GameSettingsAccess* access = ZVCore::Umbrella::GameSettings();
    const auto settings = access ? access->GetGameSettings() : nullptr;
    if (!settings || !settings->gameCoreSettings) return TIME_WAIT_MS_OTHER_BOOT;
    const std::int64_t configured = settings->gameCoreSettings->timeoutOnSubsequentBoots;
    if (configured < 0) {
        eng::Log(eng::LogLevel::Error, "ZVLoadGameSettings",
                 "gameCoreSettings.timeoutOnSubsequentBoots is negative (" + std::to_string(configured) +
                     "): waiting " + std::to_string(TIME_WAIT_MS_OTHER_BOOT) + " ms");
        return TIME_WAIT_MS_OTHER_BOOT;
    }
    return configured;
}

void ZVLoadGameSettings::OnFirstFrame() {
    // Registered before subscribing, so the hold is already in place when a settings update comes
    // to release it.
    if (ZVCore::Umbrella::GameCoreAccess* gameCore = ZVCore::Umbrella::GameCore())
        gameCore->RegisterObject(this);
    ZVGameSettings::GameSettingsEvents::GameSettingsUpdated.Subscribe(
        this, &ZVLoadGameSettings::HandleGameSettingsUpdated);
    m_subscribed = true;
    m_timeRemaining = static_cast<float>(WaitMs(NumberOfBoots())) / 1000.0f;
    m_counting = true;
    LoadingStartTime = eng::Time::EpochMs();
}

void ZVLoadGameSettings::OnUpdate() {
    if (!m_counting) return;
    // Unscaled time keeps the wait running while game time is slowed or paused. With the cap, a
    // one-second stall uses up only 1/30 s, so a 2.5 s wait takes at least about 75 updates.
    m_timeRemaining -= std::min(eng::Time::UnscaledDeltaTime(), MAX_STEP_SECONDS);
    if (m_timeRemaining > 0.0f) return;
    // A wait of 0 runs out at the first update.
    m_timeRemaining = 0.0f;
    // Cleared first, so the run-out happens once.
    m_counting = false;
    TimerRunOut();
}

void ZVLoadGameSettings::OnDestroy() {
    // The component may be destroyed before its first frame, when there is no subscription to
    // remove.
    if (!m_subscribed) return;
    m_subscribed = false;
    ZVGameSettings::GameSettingsEvents::GameSettingsUpdated.Unsubscribe(
        this, &ZVLoadGameSettings::HandleGameSettingsUpdated);
}

void ZVLoadGameSettings::HandleGameSettingsUpdated() {
    SendGameLoaded(true);
    // The countdown goes on, so a later run-out still raises OnTimerRunOut.
    UnregisterFromGate();
}

void ZVLoadGameSettings::TimerRunOut() {
    SendGameLoaded(false);
    // Raised before the release, because the release may close the loading screen that carries
    // this component.
    OnTimerRunOut.Raise();
    UnregisterFromGate();
}

void ZVLoadGameSettings::SendGameLoaded(bool settingsReceived) {
    ZVCore::UseStatsManager* useStats = UseStats();
    // The first report wins: after settings arriving at 800 ms have posted true, a later run-out's
    // false is dropped. Without use statistics the flag stays clear, so a later call can still
    // post.
    if (!useStats || m_gameLoadedAnalyticSent) return;
    m_gameLoadedAnalyticSent = true;
    if (ZVCore::Umbrella::AnalyticsAccess* analytics = ZVCore::Umbrella::Analytics())
        analytics->AddEvent(std::make_shared<ZVAnalytics::Analytics::GameLoadedSchema>(
            useStats->GetNumberOfBoots(), settingsReceived));
}

void ZVLoadGameSettings::UnregisterFromGate() {
    if (ZVCore::Umbrella::GameCoreAccess* gameCore = ZVCore::Umbrella::GameCore())
        gameCore->UnregisterObject(this);
}

} // namespace ZVGameCore

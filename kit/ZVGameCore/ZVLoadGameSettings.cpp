#include "kit/ZVGameCore/ZVLoadGameSettings.hpp"

#include "engine/events/StaticRegistry.hpp"
#include "engine/time/Time.hpp"
#include "kit/ZVCore/Umbrella/CoreAccess.hpp"
#include "kit/ZVCore/Umbrella/GameCoreAccess.hpp"
#include "kit/ZVCore/UseStats/UseStatsManager.hpp"
#include "kit/ZVGameSettings/GameSettingsEvents.hpp"

#include <algorithm>

namespace ZVGameCore {

eng::Event<> ZVLoadGameSettings::OnTimerRunOut{eng::STATIC_HUB, "ZVLoadGameSettings.OnTimerRunOut"};
std::int64_t ZVLoadGameSettings::LoadingStartTime = -1;

namespace {
const eng::ResetHookId RESET_HOOK = eng::StaticRegistry::Register(
    "ZVGameCore::ZVLoadGameSettings", [] { ZVLoadGameSettings::LoadingStartTime = -1; });

std::int32_t NumberOfBoots() {
    ZVCore::Umbrella::CoreAccess* core = ZVCore::Umbrella::Core();
    ZVCore::UseStatsManager* useStats = core ? core->GetUseStats() : nullptr;
    return useStats ? useStats->GetNumberOfBoots() : 0;
}
} // namespace

void ZVLoadGameSettings::OnFirstFrame() {
    if (ZVCore::Umbrella::GameCoreAccess* gameCore = ZVCore::Umbrella::GameCore())
        gameCore->RegisterObject(this);
    ZVGameSettings::GameSettingsEvents::GameSettingsUpdated.Subscribe(
        this, &ZVLoadGameSettings::HandleGameSettingsUpdated);
    m_subscribed = true;
    // The settings document's own wait for later boots arrives with the settings classes.
    const std::int64_t waitMs = NumberOfBoots() < 2 ? TIME_WAIT_MS_FIRST_BOOT : TIME_WAIT_MS_OTHER_BOOT;
    m_timeRemaining = static_cast<float>(waitMs) / 1000.0f;
    LoadingStartTime = eng::Time::EpochMs();
}

void ZVLoadGameSettings::OnUpdate() {
    if (m_timeRemaining <= 0.0f) return;
    m_timeRemaining -= std::min(eng::Time::UnscaledDeltaTime(), MAX_STEP_SECONDS);
    if (m_timeRemaining > 0.0f) return;
    m_timeRemaining = 0.0f;
    TimerRunOut();
}

void ZVLoadGameSettings::OnDestroy() {
    if (!m_subscribed) return;
    m_subscribed = false;
    ZVGameSettings::GameSettingsEvents::GameSettingsUpdated.Unsubscribe(
        this, &ZVLoadGameSettings::HandleGameSettingsUpdated);
}

void ZVLoadGameSettings::HandleGameSettingsUpdated() {
    // The countdown goes on, so a later run-out still raises OnTimerRunOut.
    UnregisterFromGate();
}

void ZVLoadGameSettings::TimerRunOut() {
    OnTimerRunOut.Raise();
    UnregisterFromGate();
}

void ZVLoadGameSettings::UnregisterFromGate() {
    if (ZVCore::Umbrella::GameCoreAccess* gameCore = ZVCore::Umbrella::GameCore())
        gameCore->UnregisterObject(this);
}

} // namespace ZVGameCore

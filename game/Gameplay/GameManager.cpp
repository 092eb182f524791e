#include "game/Gameplay/GameManager.hpp"

#include "engine/core/Engine.hpp"
#include "engine/device/DeviceProfile.hpp"
#include "engine/events/StaticRegistry.hpp"
#include "engine/time/Time.hpp"
#include "kit/ZVCore/Zorvel/Zorvel.hpp"
#include "kit/ZVGameSettings/Game/ThresHold.hpp"
#include "kit/ZVGameSettings/Gameplay/GameplaySettings.hpp"

namespace {

// Memory in MB below which a device counts as low-end when the settings hold no threshold.
constexpr int DEFAULT_MEMORY_THRESHOLD_MB = 3700;

bool s_lowEnd = false;
bool s_modeSet = false;
int s_deathIcons = 0;

void EnsureResetHook() {
    [[maybe_unused]] static const eng::ResetHookId hook = eng::StaticRegistry::Register("GameManager", [] {
        s_lowEnd = false;
        s_modeSet = false;
        s_deathIcons = 0;
    });
}

void ApplyMode(bool lowEnd) {
    EnsureResetHook();
    s_lowEnd = lowEnd;
    s_modeSet = true;
    if (eng::Engine::Current() != nullptr) eng::Time::SetFixedDeltaTime(GameManager::FixedStep());
}

} // namespace

float GameManager::FORCE_MULTIPLIER() noexcept {
    return s_lowEnd ? LOW_END_FORCE_MULTIPLIER : NORMAL_FORCE_MULTIPLIER;
}

float GameManager::FixedStep() noexcept {
    return s_lowEnd ? LOW_END_FIXED_STEP : NORMAL_FIXED_STEP;
}

bool GameManager::IsLowEnd() noexcept {
    return s_lowEnd;
}

bool GameManager::IsLowEndDevice() {
    const std::int64_t memoryMb = eng::Device::Profile().systemMemoryMB;
    const auto settings = ZVCore::Zorvel::GetGameSettings();
    if (settings && settings->gameplaySettings) return settings->gameplaySettings->IsLowEndMemory(memoryMb);
    return memoryMb < DEFAULT_MEMORY_THRESHOLD_MB;
}

void GameManager::SetLowEndMode(bool lowEnd) {
    ApplyMode(lowEnd);
}

void GameManager::DisplayDeathIcon(eng::Object* /*target*/, bool /*enabled*/, const eng::Colour& /*colour*/,
                                   const eng::Sprite* /*sprite*/) {
    EnsureResetHook();
    ++s_deathIcons;
}

int GameManager::DeathIconCount() noexcept {
    return s_deathIcons;
}

eng::Object* GameManager::GetDustEffect() {
    return nullptr;
}

void GameManager::ShowStartScreen(bool push) {
    ++m_startScreenShows;
    m_lastStartScreenPushed = push;
}

eng::Routine GameManager::DelayedHaptics(float delay, ZVCore::HapticType type) {
    if (delay > 0.0f) co_await eng::WaitSeconds(delay);
    ZVCore::Zorvel::TriggerHaptics(type);
}

void GameManager::Init() {
    if (!s_modeSet) ApplyMode(IsLowEndDevice());
}

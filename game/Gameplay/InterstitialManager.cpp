/*
 * Holds back a callback until an interstitial has finished, and keeps the last battle's status in
 * a resettable static.
 */
#include "game/Gameplay/InterstitialManager.hpp"

#include "engine/events/StaticRegistry.hpp"
#include "kit/ZVCore/Zorvel/Zorvel.hpp"

#include <string>

void InterstitialManager::TryShowAd(std::string_view location, Callback closed) {
    // Stored before the ad is requested, because the finished handler may run at once.
    m_closed = std::move(closed);
    const int request = ++m_request;
    eng::Handle<InterstitialManager> self(this);
    ZVCore::Zorvel::ShowInterstitialAd(location, [self, request] {
        InterstitialManager* manager = self.Get();
        // If request 2 replaces request 1, a late report for 1 fails this test.
        if (!manager || request != manager->m_request || !manager->m_closed) return;
        // Emptied before the call, so the callback can itself request another ad.
        Callback closed = std::move(manager->m_closed);
        manager->m_closed = nullptr;
        closed();
    });
}

namespace {

LevelCompleteStatus s_statusOfLastGame = LevelCompleteStatus::PIP_FAIL;

void EnsureReset() {
    [[maybe_unused]] static const eng::ResetHookId hook = eng::StaticRegistry::Register(
        "PreviousGameStats", [] { s_statusOfLastGame = LevelCompleteStatus::PIP_FAIL; });
}

} // namespace

LevelCompleteStatus PreviousGameStats::GetStatusOfLastGame() noexcept {
    return s_statusOfLastGame;
}

void PreviousGameStats::SetStatusOfLastGame(LevelCompleteStatus status) noexcept {
    EnsureReset();
    s_statusOfLastGame = status;
}

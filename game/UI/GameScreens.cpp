#include "game/UI/GameScreens.hpp"

#include "game/Gameplay/FormationManager.hpp"
#include "game/Gameplay/FriendlyPlayerManager.hpp"
#include "game/Gameplay/GameManager.hpp"
#include "game/Gameplay/GameplayEvents.hpp"
#include "game/Gameplay/InterstitialManager.hpp"
#include "game/Gameplay/LevelManager.hpp"
#include "game/Gameplay/ProjectAnalyticsHandler.hpp"
#include "game/Gameplay/ProjectUpgradeManager.hpp"
#include "kit/ZVCore/Umbrella/GameCoreAccess.hpp"
#include "kit/ZVCore/Umbrella/Umbrella.hpp"
#include "kit/ZVCore/Zorvel/Zorvel.hpp"
#include "kit/ZVGameCore/BaseBank.hpp"
#include "kit/ZVGameCore/GameCoreEvents.hpp"

#include <cmath>

namespace {

constexpr const char* TOTAL_STAGE_PROGRESS_KEY = "total_stage_progress";

} // namespace

void StartScreen::OnFirstFrame() {
    switch (PreviousGameStats::GetStatusOfLastGame()) {
    case LevelCompleteStatus::PIP_WIN:
        if (FriendlyPlayerManager* friendly = FriendlyPlayerManager::Instance()) friendly->CheckNextUnlock();
        break;
    case LevelCompleteStatus::LEVEL_COMPLETE:
        if (FormationManager* formations = FormationManager::Instance()) formations->CheckNextUnlock();
        if (FriendlyPlayerManager* friendly = FriendlyPlayerManager::Instance()) friendly->CheckNextUnlock();
        break;
    case LevelCompleteStatus::PIP_FAIL:
        break;
    }
}

void StartScreen::StartGame() {
    if (m_started || !ZVCore::Zorvel::CheckCanPlay(nullptr)) return;
    ZVGameCore::GameCoreEvents::SendGameStartedEvent();
    m_started = true;
    ZVCore::Zorvel::RecordNewPlay();
    if (GameManager* game = GameManager::Instance()) game->ShowGameScreen(false);
    GameplayEvents::SendBattleStart();
    ProjectAnalyticsHandler::SendStageStartedEvent();
}

void GameScreen::Config(bool /*hideObjects*/) {}

void LevelCompleteScreen::Config(LevelCompleteStatus status) {
    const LevelManager* level = LevelManager::Instance();
    std::int64_t coins = level ? level->GetTotalRewardOfPip() : 0;
    const int progress = ZVCore::Zorvel::GetInt(TOTAL_STAGE_PROGRESS_KEY, 0);
    m_levelCompleteStatus = status;
    if (status == LevelCompleteStatus::PIP_FAIL) {
        const ProjectUpgradeManager* upgrades = ProjectUpgradeManager::Instance();
        const float percentage = upgrades ? static_cast<float>(upgrades->GetPercentageForLoss()) : 0.0f;
        coins = static_cast<std::int64_t>(std::nearbyint(static_cast<float>(coins) * percentage / 100.0f));
    } else {
        ZVCore::Zorvel::SetInt(TOTAL_STAGE_PROGRESS_KEY, progress + 1);
    }
    m_moneyEarnt = coins;
    PreviousGameStats::SetStatusOfLastGame(status);
}

void LevelCompleteScreen::OnCollectPressed() {
    if (m_collected) return;
    m_collected = true;
    if (ZVCore::Umbrella::GameCoreAccess* core = ZVCore::Umbrella::GameCore())
        if (ZVCore::Umbrella::GameCoreAccess::BankAccess* bank = core->Bank())
            if (ZVGameCore::BaseBank* wallet = bank->BaseBank())
                wallet->AddMoney(m_moneyEarnt, "none", "collect", {});
    ZVCore::Zorvel::Save();
    const LevelCompleteStatus status = m_levelCompleteStatus;
    auto proceed = [status] {
        switch (status) {
        case LevelCompleteStatus::LEVEL_COMPLETE:
            if (GameManager* game = GameManager::Instance()) game->ShowGameScreen(true);
            if (LevelManager* level = LevelManager::Instance()) level->GenerateNextLevel(-1, nullptr);
            break;
        case LevelCompleteStatus::PIP_WIN:
            if (LevelManager* level = LevelManager::Instance()) level->MoveOntoNextPip();
            break;
        case LevelCompleteStatus::PIP_FAIL:
            GameplayEvents::SendPipReset();
            break;
        }
        ZVGameCore::GameCoreEvents::SendGameRestartedEvent();
    };
    if (InterstitialManager* interstitials = InterstitialManager::Instance()) {
        interstitials->TryShowAd(AdLocations::AFTER_RESULTS, proceed);
    } else {
        proceed();
    }
}

/*
 * Carries the player from the start screen into a battle and from its result on to the next one.
 * LevelCompleteScreen::Config settles the coins, the intro and the reward buttons; a press then
 * passes through the key award, if the stage gives one, to those buttons, whose callbacks pay and
 * finally reach ContinueFlow. The result also goes into PreviousGameStats, where the next start
 * screen reads it to choose its unlock checks. Callbacks that can outlive the level-complete
 * screen hold a weak handle and test it first, and one-way flags keep repeated presses from paying
 * or moving on twice.
 */
#include "game/UI/GameScreens.hpp"

#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"
#include "engine/device/DeviceProfile.hpp"
#include "engine/events/StaticRegistry.hpp"
#include "engine/routines/Routine.hpp"
#include "engine/time/Time.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/Input.hpp"
#include "engine/ui/UIGroup.hpp"
#include "engine/ui/UIRect.hpp"
#include "engine/ui/UIText.hpp"
#include "game/Effects/GameSounds.hpp"
#include "game/Gameplay/FormationManager.hpp"
#include "game/Gameplay/FriendlyPlayerManager.hpp"
#include "game/Gameplay/GameManager.hpp"
#include "game/Gameplay/GameProgressManager.hpp"
#include "game/Gameplay/GameplayEvents.hpp"
#include "game/Gameplay/InterstitialManager.hpp"
#include "game/Gameplay/LevelManager.hpp"
#include "game/Gameplay/ProjectAnalyticsHandler.hpp"
#include "game/Gameplay/ProjectUpgradeManager.hpp"
#include "game/Misc/GameText.hpp"
#include "kit/ZVCore/UI/UIAnimator.hpp"
#include "kit/ZVCore/Umbrella/CrossPromotionAccess.hpp"
#include "kit/ZVCore/Umbrella/GameCoreAccess.hpp"
#include "kit/ZVCore/Umbrella/Umbrella.hpp"
#include "kit/ZVCore/Zorvel/Zorvel.hpp"
#include "kit/ZVGameCore/BaseBank.hpp"
#include "kit/ZVGameCore/GameCoreEvents.hpp"
#include "kit/ZVGameSettings/GameSettings/GameSettings.hpp"
#include "kit/ZVGameSettings/Gameplay/GameplaySettings.hpp"
#include "kit/ZVGameplay/Cosmetics/PopUpPrizeBox.hpp"
#include "kit/ZVGameplay/Cosmetics/PrizeManager.hpp"

#include <algorithm>
#include <cmath>
#include <random>
#include <utility>

using ZVCore::Zorvel;

namespace {

constexpr const char* LOG = "Screens";
constexpr const char* TOTAL_STAGE_PROGRESS_KEY = "total_stage_progress";
constexpr const char* LEVEL_TITLE_KEY = "HomeMenu.Castle";
constexpr int FIRST_FRAME_HAPTIC_PULSES = 15;
constexpr double FIRST_FRAME_HAPTIC_GAP = 0.1;

std::string LevelTitle() {
    // The title shows the level index plus one, so index 4 reads as 5.
    return GameText(LEVEL_TITLE_KEY, {GameProgressManager::CurrentLevel() + 1});
}

void SetText(const eng::Handle<eng::UIText>& text, std::string value) {
    if (eng::UIText* label = text.Get()) label->SetText(std::move(value));
}

void PayCoins(std::int64_t coins) {
    // A stage that earned nothing stops here, before the wallet is looked up, so it logs no error
    // even when there is no wallet.
    if (coins <= 0) return;
    ZVCore::Umbrella::GameCoreAccess* core = ZVCore::Umbrella::GameCore();
    // Each link of the chain may be missing. A gap anywhere leaves the wallet null, and the coins
    // are then logged and dropped, not kept for later.
    ZVCore::Umbrella::GameCoreAccess::BankAccess* bank = core ? core->Bank() : nullptr;
    ZVGameCore::BaseBank* wallet = bank ? bank->BaseBank() : nullptr;
    if (!wallet) {
        eng::Log(eng::LogLevel::Error, LOG, "no wallet: " + std::to_string(coins) + " coins not paid");
        return;
    }
    wallet->AddMoney(coins, "none", "collect", {});
}

auto Gameplay() {
    const auto settings = Zorvel::GetGameSettings();
    // Both branches must have one type, so missing settings give an empty value of the same kind.
    // Callers test the result before reading from it.
    return settings ? settings->gameplaySettings : decltype(settings->gameplaySettings){};
}

void UnlockFlow() {
    ZVGameplay::PrizeManager::TryDoUnlockFlow(nullptr);
}

// A coroutine, so the frames go on between pulses: 15 pulses with a wait of 0.1 s after each take
// about 1.5 s.
eng::Routine HapticBurst() {
    for (int pulse = 0; pulse < FIRST_FRAME_HAPTIC_PULSES; ++pulse) {
        Zorvel::TriggerHaptics(ZVCore::HapticType::MEDIUM);
        co_await eng::WaitSeconds(FIRST_FRAME_HAPTIC_GAP);
    }
}

} // namespace

namespace UI {

void PlayThen(ZVCore::UIAnimator* animator, std::string_view name, std::function<void()> then) {
    // The callback is passed as a copy, not moved, because it is still needed below when the
    // animation can't be played.
    if (animator && animator->PlayAnimation(name, then)) return;
    if (then) then();
}

} // namespace UI

// ---- start screen ----

bool StartScreen::s_initialised = false;

namespace {
// Registered during static initialisation, so the reset is in place before the first start screen
// exists.
const auto START_SCREEN_RESET = eng::StaticRegistry::Register([] { StartScreen::ResetStatics(); });
}

void StartScreen::OnCreate() {
    eng::UIGroup* group = Owner().GetComponent<eng::UIGroup>();
    // A template without a group gets one here, because SetInput and StartGame work through it.
    m_canvasGroup = group ? group : &Owner().AddComponent<eng::UIGroup>();
    // The handlers capture the bare screen pointer, so both tokens are kept and OnDestroy must
    // unsubscribe them before the screen goes away.
    m_zoomInStart =
        GameplayEvents::UpgradeZoomInStart.Subscribe(this, "zoom in start", [this] { SetInput(false); });
    m_zoomInFinished =
        GameplayEvents::UpgradeZoomInFinished.Subscribe(this, "zoom in finished", [this] { SetInput(true); });
}

void StartScreen::OnDestroy() {
    GameplayEvents::UpgradeZoomInStart.Unsubscribe(m_zoomInStart);
    GameplayEvents::UpgradeZoomInFinished.Unsubscribe(m_zoomInFinished);
}

void StartScreen::SetInput(bool on) {
    eng::UIGroup* group = m_canvasGroup.Get();
    if (!group) return;
    group->SetBlocksRaycasts(on);
    // A started screen's buttons stay off while it plays out.
    group->SetInteractable(on && !m_started);
    // Input and visibility switch together: the screen is fully transparent during the zoom and
    // comes back when it ends, even if it has already been started.
    group->SetAlpha(on ? 1.0f : 0.0f);
}

bool StartScreen::TakesInput() const noexcept {
    // Reads the raycast flag and not the interactable one, which StartGame turns off for another
    // reason. Without a group nothing can block the screen, so it counts as open.
    const eng::UIGroup* group = m_canvasGroup.Get();
    return !group || group->BlocksRaycasts();
}

void StartScreen::OnFirstFrame() {
    Zorvel::EnableBannerAds(true);
    SetText(m_levelText, LevelTitle());
    if (ZVCore::Umbrella::CrossPromotionAccess* promotion = ZVCore::Umbrella::CrossPromotion())
        promotion->TryShowCrossPromotionAmbient(m_ambientContainer.Get());
    // The order of the calls is the order in which the unlocks are offered. After a completed
    // level the formation comes first, then the prize box, the special unit and the rating
    // request; a lost stage offers none of them.
    switch (PreviousGameStats::GetStatusOfLastGame()) {
    case LevelCompleteStatus::PIP_WIN:
        UnlockFlow();
        if (FriendlyPlayerManager* friendly = FriendlyPlayerManager::Instance()) friendly->CheckNextUnlock();
        break;
    case LevelCompleteStatus::LEVEL_COMPLETE:
        if (FormationManager* formations = FormationManager::Instance()) formations->CheckNextUnlock();
        UnlockFlow();
        if (FriendlyPlayerManager* friendly = FriendlyPlayerManager::Instance()) friendly->CheckNextUnlock();
        Zorvel::ShowRateUs();
        break;
    case LevelCompleteStatus::PIP_FAIL:
        break;
    }
    // Runs whatever the last result was, so a first start screen after a loss still gets the flow,
    // and one after a win runs it a second time.
    if (!s_initialised) {
        s_initialised = true;
        UnlockFlow();
    }
    Zorvel::TryToShowSpecialOfferAtLocation("home");
}

void StartScreen::StartGame() {
    // The play check comes last, so it isn't run for a repeated press or while the screen is
    // hidden by the zoom.
    if (m_started || !TakesInput() || !Zorvel::CheckCanPlay(nullptr)) return;
    ZVGameCore::GameCoreEvents::SendGameStartedEvent();
    // Set before the animation starts: a second press during it is turned away above, and a zoom
    // that ends meanwhile can't make the buttons interactable again.
    m_started = true;
    // Nothing else on the screen (an upgrade, the formation) is bought or changed while it plays out;
    // the screen is replaced when "StartOut" ends, so the block goes with it.
    if (eng::UIGroup* group = m_canvasGroup.Get()) group->SetInteractable(false);
    // The callback captures nothing, so it doesn't depend on this screen still being there. The
    // game screen is put up before the battle start is announced, so listeners to that event run
    // after the change of screens.
    UI::PlayThen(m_animator.Get(), ANIM_OUT, [] {
        Zorvel::RecordNewPlay();
        if (GameManager* game = GameManager::Instance()) game->ShowGameScreen(false);
        GameplayEvents::SendBattleStart();
        ProjectAnalyticsHandler::SendStageStartedEvent();
    });
}

// ---- game screen ----

void GameScreen::Config(bool hideObjects) {
    if (hideObjects)
        for (const eng::Handle<eng::Object>& object : m_objectsToHide)
            if (eng::Object* hidden = object.Get()) hidden->SetActive(false);
    SetText(m_levelNumberText, LevelTitle());
    GameManager* game = GameManager::Instance();
    // Without a game manager the handle stays empty and OnUpdate shows no touch effect.
    m_gameplayCanvas = game ? game->m_canvas.Get() : nullptr;
}

void GameScreen::OnUpdate() {
    eng::Object* effect = m_touchInputPS.Get();
    // The countdown runs before the input checks below, so a showing effect is still switched off
    // when there is no input or canvas.
    if (effect && m_touchEffectLeft > 0.0) {
        m_touchEffectLeft -= eng::Time::DeltaTime();
        if (m_touchEffectLeft <= 0.0) effect->SetActive(false);
    }
    const eng::Input* input = eng::Input::Find();
    eng::Canvas* canvas = m_gameplayCanvas.Get();
    if (!input || !canvas || !effect || !input->WentDown(0)) return;
    eng::UIRect* canvasRect = canvas->Owner().GetComponent<eng::UIRect>();
    eng::UIRect* effectRect = effect->GetComponent<eng::UIRect>();
    if (!canvasRect || !effectRect) return;
    // The effect sits on the canvas's own rectangle, so the local point is its position there.
    effectRect->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    effectRect->SetAnchoredPosition(canvasRect->ScreenToLocalPoint(input->Position(0)));
    // A press while the effect still shows switches it off and on again, and the full 0.35 s count
    // from the newest press.
    effect->SetActive(false);
    effect->SetActive(true);
    m_touchEffectLeft = TOUCH_EFFECT_SECONDS;
    ++m_touchesShown;
}

// ---- level-complete screen ----

void LevelCompleteScreen::Config(LevelCompleteStatus status) {
    const LevelManager* level = LevelManager::Instance();
    std::int64_t coins = level ? level->GetTotalRewardOfPip() : 0;
    // Read once here and written back plus one by either kind of win; a loss leaves the stored
    // total as it is.
    const int progress = Zorvel::GetInt(TOTAL_STAGE_PROGRESS_KEY, 0);
    m_levelCompleteStatus = status;
    const auto gameplay = Gameplay();
    std::int64_t claimDelayMs = 0;
    bool forceTriple = false;
    const char* intro = ANIM_STAGE_INTRO;
    switch (status) {
    case LevelCompleteStatus::LEVEL_COMPLETE:
        GameSounds::PlayEntry(&ZVAudio::AudioSoundList::LevelWin, "LevelWin");
        Zorvel::TriggerHaptics(ZVCore::HapticType::MEDIUM);
        intro = ANIM_LEVEL_WIN_INTRO;
        // Without settings the claim delay stays 0 and no triple is forced.
        if (gameplay) {
            claimDelayMs = gameplay->timeBeforeClaimAppearsWinLevel;
            forceTriple = gameplay->forceTripleOnLevelWin;
        }
        Zorvel::SetInt(TOTAL_STAGE_PROGRESS_KEY, progress + 1);
        Zorvel::TryToShowSpecialOfferAtLocation("level_complete");
        SetText(m_titleText, GameText("LevelCompleteScreen.LevelWon"));
        break;
    case LevelCompleteStatus::PIP_WIN:
        GameSounds::PlayEntry(&ZVAudio::AudioSoundList::LevelWin, "LevelWin");
        Zorvel::TriggerHaptics(ZVCore::HapticType::MEDIUM);
        if (gameplay) claimDelayMs = gameplay->timeBeforeClaimAppearsWinBattle;
        Zorvel::SetInt(TOTAL_STAGE_PROGRESS_KEY, progress + 1);
        SetText(m_titleText, GameText("LevelCompleteScreen.BattleWon"));
        break;
    case LevelCompleteStatus::PIP_FAIL: {
        GameSounds::PlayEntry(&ZVAudio::AudioSoundList::LevelFail, "LevelFail");
        if (!m_niceTryKeys.empty()) {
            static std::mt19937 random{std::random_device{}()};
            // The upper bound is inclusive, hence the minus one. With an empty list the unsigned
            // subtraction would wrap round, which the check above rules out.
            std::uniform_int_distribution<std::size_t> pick(0, m_niceTryKeys.size() - 1);
            SetText(m_niceTryText, GameText(m_niceTryKeys[pick(random)]));
        }
        const ProjectUpgradeManager* upgrades = ProjectUpgradeManager::Instance();
        const float percentage = upgrades ? static_cast<float>(upgrades->GetPercentageForLoss()) : 0.0f;
        // A loss pays only a share of the stage's coins: 200 at 30 percent gives 60. Halves go to
        // the even number in the default rounding mode, so 250 at 25 percent is 62.5 and pays 62.
        // Without the upgrade manager the share is 0.
        coins = static_cast<std::int64_t>(std::nearbyint(static_cast<float>(coins) * percentage / 100.0f));
        intro = ANIM_LEVEL_LOST_INTRO;
        if (gameplay) claimDelayMs = gameplay->timeBeforeClaimAppearsLose;
        Zorvel::TryToShowSpecialOfferAtLocation("game_over");
        SetText(m_titleText, GameText("FightOverScreen.Failed"));
        break;
    }
    }
    // Stored after the switch, so a loss keeps its reduced amount. The payment, the video's extra
    // and the shown figure all start from this number.
    m_moneyEarnt = coins;
    const eng::Handle<LevelCompleteScreen> self(*this);
    UI::PlayThen(m_animator.Get(), intro, [self] {
        if (LevelCompleteScreen* screen = self.Get()) screen->m_introAnimFinished = true;
    });
    // The settings hold milliseconds and the division drops the remainder: 2500 becomes 2 seconds,
    // 900 becomes 0, and a negative value counts as 0.
    const std::int64_t claimDelaySeconds = std::max<std::int64_t>(claimDelayMs, 0) / 1000;

    if (eng::Object* holder = m_keyRewardHolder.Get())
        holder->SetActive(ZVGameplay::PrizeManager::IsEnabled());
    const int keys = ZVGameplay::PrizeManager::GetKeyCount();
    for (std::size_t i = 0; i < m_keyCells.size(); ++i) {
        ZVGameplay::PrizeBoxKeyCell* cell = m_keyCells[i].Get();
        if (!cell) continue;
        // Cells fill from the front: with 2 keys, cells 0 and 1 play unlocked and cell 2 plays
        // locked.
        if (static_cast<int>(i) < keys)
            cell->PlayUnlockedAnim();
        else
            cell->PlayLockedAnim();
    }

    if (ZVGameplay::VideoEarningsButtons* buttons = m_earningsButtons.Get()) {
        const auto settings = Zorvel::GetGameSettings();
        // The buttons answer through three callbacks: the press itself, a video that succeeded and
        // a video that failed. Each can arrive late, so each looks the screen up again through the
        // weak handle.
        buttons->Config(
            coins, settings ? settings->gameOverVideoRewardButton : nullptr,
            [self](ButtonType button) {
                if (LevelCompleteScreen* screen = self.Get()) screen->OnButtonSelection(button);
            },
            [self, coins](ButtonType button, int multiplier) {
                if (LevelCompleteScreen* screen = self.Get()) {
                    screen->OnVideoSuccess(button, multiplier);
                    return;
                }
                // The screen is gone: the extra is still the coins fixed at the press.
                if (multiplier > 1) PayCoins(coins * (multiplier - 1));
            },
            forceTriple,
            // A video that fails leaves the single payment and goes on.
            [self] {
                if (LevelCompleteScreen* screen = self.Get()) screen->ContinueFlow();
            },
            static_cast<float>(claimDelaySeconds));
    } else {
        eng::Log(eng::LogLevel::Warning, LOG, "level-complete screen without reward buttons: collect pays");
    }
    SetText(m_earningsText, std::to_string(coins));
    // Stored while the screen is being set up, not when it closes, so the result is already known
    // whichever way the player leaves.
    PreviousGameStats::SetStatusOfLastGame(status);
}

void LevelCompleteScreen::OnFirstFrame() {
    StartRoutine(HapticBurst());
}

bool LevelCompleteScreen::GivesKey() const {
    // A lost stage gives no key, whatever the prize manager would say about the level.
    return m_levelCompleteStatus != LevelCompleteStatus::PIP_FAIL &&
           ZVGameplay::PrizeManager::WillLevelGiveKey(GameProgressManager::CurrentLevel());
}

// Presses are handed to the reward buttons and not handled here; the buttons come back through the
// callbacks given to them in Config.
void LevelCompleteScreen::PressOnButtons(ButtonType button) {
    ZVGameplay::VideoEarningsButtons* buttons = m_earningsButtons.Get();
    if (!buttons) {
        // Without reward buttons the screen still pays once and goes on.
        OnButtonSelection(ButtonType::COLLECT);
        OnVideoSuccess(ButtonType::COLLECT, 1);
        return;
    }
    switch (button) {
    case ButtonType::COLLECT:
        buttons->OnCollectPressed();
        break;
    case ButtonType::DOUBLE:
        buttons->OnDoublePressed();
        break;
    case ButtonType::TRIPLE:
        buttons->OnTriplePressed();
        break;
    case ButtonType::NONE:
        break;
    }
}

void LevelCompleteScreen::OnCollectPressed() {
    if (m_continued) return;
    if (GivesKey()) {
        // A collect while the award of a double or triple still plays is dropped, not queued.
        if (m_collectKeyPressed || (m_keyAnimPlayedVideoReward && !m_keyAwardFinished)) return;
        // Set before the award starts, so a second collect during it is dropped. If a video press
        // has already played the award to its end, PlayKeyAnim runs the callback at once.
        m_collectKeyPressed = true;
        const eng::Handle<LevelCompleteScreen> self(*this);
        PlayKeyAnim([self] {
            if (LevelCompleteScreen* screen = self.Get()) screen->PressOnButtons(ButtonType::COLLECT);
        });
        return;
    }
    // Without a key to give, a press before the intro has ended is ignored and must be made again.
    if (m_introAnimFinished) PressOnButtons(ButtonType::COLLECT);
}

void LevelCompleteScreen::OnVideoPressed(ButtonType button) {
    if (m_continued) return;
    if (GivesKey()) {
        // Tests that the award has started, not that it has ended: on a key-giving screen a video
        // press is dropped once either kind of press has begun it.
        if (m_keyAnimPlayedVideoReward) return;
        // Checked before the award begins. An offline press only shows the message and sets no
        // flag, so the player can still collect or try the video again.
        if (eng::Device::Profile().reachability == eng::Reachability::None) {
            Zorvel::ShowPopUpInfo(nullptr, {});
            return;
        }
        const eng::Handle<LevelCompleteScreen> self(*this);
        PlayKeyAnim([self, button] {
            if (LevelCompleteScreen* screen = self.Get()) screen->PressOnButtons(button);
        });
        return;
    }
    if (m_introAnimFinished) PressOnButtons(button);
}

void LevelCompleteScreen::PlayKeyAnim(std::function<void()> then) {
    // The award plays once per screen: after it, a press goes straight on.
    if (!GivesKey() || m_keyAwardFinished) {
        then();
        return;
    }
    // An award that is still playing drops the new callback; only the press that started it goes
    // on.
    if (m_keyAnimPlayedVideoReward) return;
    if (eng::Object* award = m_keyRewardObject.Get()) award->SetActive(true);
    // Set before PlayThen, which runs its callback at once when there is no animation to play.
    m_keyAnimPlayedVideoReward = true;
    const eng::Handle<LevelCompleteScreen> self(*this);
    UI::PlayThen(m_keyRewardAnim.Get(), ANIM_AWARD_KEY, [self, then = std::move(then)]() mutable {
        LevelCompleteScreen* screen = self.Get();
        if (!screen) return;
        ZVGameplay::PrizeBoxKeyCell* cell = nullptr;
        if (!screen->m_keyCells.empty()) {
            const auto last = static_cast<int>(screen->m_keyCells.size()) - 1;
            // The key hasn't been given yet, so the current count is the index of the next free
            // cell: with 1 key it is cell 1, the second. With 3 cells and 3 keys the clamp keeps
            // it on cell 2.
            cell = screen
                       ->m_keyCells[static_cast<std::size_t>(
                           std::clamp(ZVGameplay::PrizeManager::GetKeyCount(), 0, last))]
                       .Get();
        }
        auto award = [self, then = std::move(then)] {
            LevelCompleteScreen* target = self.Get();
            if (!target || target->m_keyAwardFinished) return;
            target->m_keyAwardFinished = true;
            // Comes before the waiting press is carried out, because that press can move the game
            // on and the key is asked for with the current level.
            ZVGameplay::PrizeManager::TryGiveKey(GameProgressManager::CurrentLevel());
            then();
        };
        if (cell)
            cell->PlayRewardedAnim(std::move(award));
        else
            award();
    });
}

void LevelCompleteScreen::AnimEventTryShowKeyReward() {
    // Also hides the object when the prize box is off or the stage gives no key.
    if (eng::Object* award = m_keyRewardObject.Get())
        award->SetActive(ZVGameplay::PrizeManager::IsEnabled() && GivesKey());
}

void LevelCompleteScreen::OnButtonSelection(ButtonType button) {
    if (m_continued || button == ButtonType::NONE) return;
    // The stage's coins are paid by the first press only, whichever button it was.
    if (!m_paid) {
        m_paid = true;
        if (button == ButtonType::COLLECT)
            GameSounds::PlayEntry(&ZVAudio::AudioSoundList::WinningsCollect, "WinningsCollect");
        // Paid and saved at the press, before any video or interstitial starts, so the single
        // payment doesn't depend on how the ad ends.
        PayCoins(m_moneyEarnt);
        Zorvel::Save();
    }
    if (button != ButtonType::COLLECT) return; // goes on when the video answers
    const eng::Handle<LevelCompleteScreen> self(*this);
    auto proceed = [self] {
        if (LevelCompleteScreen* screen = self.Get()) screen->ContinueFlow();
    };
    // With a manager the flow waits for its answer about the ad; without one it goes on straight
    // away.
    if (InterstitialManager* interstitials = InterstitialManager::Instance()) {
        interstitials->TryShowAd(AdLocations::AFTER_RESULTS, proceed);
    } else {
        proceed();
    }
}

void LevelCompleteScreen::OnVideoSuccess(ButtonType /*button*/, int multiplier) {
    if (multiplier > 1 && !m_continued) {
        GameSounds::PlayEntry(&ZVAudio::AudioSoundList::WinningsCollectDouble, "WinningsCollectDouble");
        // The press has already paid the coins once, so only the rest is added: 100 coins at
        // multiplier 3 add 200, making 300.
        PayCoins(m_moneyEarnt * (multiplier - 1));
        Zorvel::Save();
        ContinueFlow();
    }
}

void LevelCompleteScreen::LoadLevelBehindFade() {
    // Once per screen, whether the outro's event or its end asks first.
    if (m_levelLoaded) return;
    m_levelLoaded = true;
    // Runs only after the flag is set, so a second request, even one made while the level is being
    // built, returns early.
    if (LevelManager* level = LevelManager::Instance()) level->GenerateNextLevel(-1, nullptr);
}

void LevelCompleteScreen::ContinueFlow() {
    if (m_continued) return;
    // Set first, so a press or a late video answer that arrives during the outro can't run the
    // flow again.
    m_continued = true;
    const auto restarted = [] { ZVGameCore::GameCoreEvents::SendGameRestartedEvent(); };
    switch (m_levelCompleteStatus) {
    case LevelCompleteStatus::LEVEL_COMPLETE: {
        // The outro's fade hides the next level being built (its event builds it); without the event
        // the level is built when the outro ends.
        const eng::Handle<LevelCompleteScreen> self(*this);
        UI::PlayThen(m_animator.Get(), ANIM_LEVEL_WIN_OUTRO, [self, restarted] {
            LevelCompleteScreen* screen = self.Get();
            // The flag is read and set before the game screen is shown, since that can replace
            // this screen; its pointer isn't used afterwards.
            const bool loaded = !screen || screen->m_levelLoaded;
            if (screen) screen->m_levelLoaded = true;
            if (GameManager* game = GameManager::Instance()) game->ShowGameScreen(true);
            if (!loaded)
                if (LevelManager* level = LevelManager::Instance()) level->GenerateNextLevel(-1, nullptr);
            restarted();
        });
        return;
    }
    case LevelCompleteStatus::PIP_WIN:
        if (LevelManager* level = LevelManager::Instance()) level->MoveOntoNextPip();
        break;
    case LevelCompleteStatus::PIP_FAIL:
        // A loss changes no level data here: it only announces the reset and leaves the work to
        // the listeners.
        GameplayEvents::SendPipReset();
        break;
    }
    // Reached at once after a won or lost stage. A completed level returns earlier and sends the
    // same event when its outro ends.
    restarted();
}

// ---- screens without a role ----

void GameOverScreen::ResetGame() {
    // Only changes the screen: no coins are paid here and no restart event is sent.
    GameScreenManager::ReplaceScreen(GameScreenManager::ScreenID::START_SCREEN, false);
}

/*
 * Fills a bar towards the next cosmetic and offers that cosmetic when the bar reaches the target.
 * ProgressRewardManager::TryDoUnlockFlow opens the popup, whose Config has the bar item choose a
 * cosmetic and start its fill. FillEnded then saves the progress and reports to
 * ProgressFlowComplete, which either closes after a delay or goes on to the reward. Progress is
 * stored in Zorvel for each client id, and m_answered keeps the caller's callback to one run at
 * most.
 */
#include "kit/ZVGameplay/Cosmetics/ProgressReward.hpp"

#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"
#include "engine/time/Time.hpp"
#include "engine/ui/UIImage.hpp"
#include "engine/ui/UIText.hpp"
#include "kit/ZVAnalytics/Analytics/Schemas/GameSchemas.hpp"
#include "kit/ZVCore/UI/UIAnimator.hpp"
#include "kit/ZVCore/Umbrella/AnalyticsAccess.hpp"
#include "kit/ZVCore/Umbrella/HapticsAccess.hpp"
#include "kit/ZVCore/Umbrella/Umbrella.hpp"
#include "kit/ZVCore/Zorvel/CompositeFormat.hpp"
#include "kit/ZVCore/Zorvel/Zorvel.hpp"
#include "kit/ZVGameSettings/GameSettings/GameSettings.hpp"
#include "kit/ZVGameSettings/Gameplay/GameplaySettings.hpp"
#include "kit/ZVGameSettings/Gameplay/ProgressRewardSettings.hpp"
#include "kit/ZVGameplay/Cosmetics/CosmeticManager.hpp"
#include "kit/ZVGameplay/Cosmetics/PopUpPrizeBox.hpp"

#include <algorithm>
#include <cmath>

namespace {

using ZVCore::Zorvel;
using Result = ProgressRewardManager::Result;

// Null when a link in the chain is missing; the callers then act as if the feature were off or its
// amounts were 0.
std::shared_ptr<ZVGameSettings::GameSettings::GameSettings::ProgressRewardSettings> RewardSettings() {
    const auto settings = Zorvel::GetGameSettings();
    return settings && settings->gameplaySettings ? settings->gameplaySettings->progressRewardSettings
                                                  : nullptr;
}

void PostGameItem(const std::string& id, int quantity) {
    if (ZVCore::Umbrella::AnalyticsAccess* analytics = ZVCore::Umbrella::Analytics())
        analytics->AddEvent(
            std::make_shared<ZVAnalytics::Analytics::GameItemSchema>(id, quantity, "progress_reward"));
}

void SetActive(const eng::Handle<eng::Object>& object, bool active) {
    if (eng::Object* target = object.Get()) target->SetActive(active);
}

} // namespace

bool ProgressRewardManager::IsEnabled() {
    const auto settings = RewardSettings();
    return settings && settings->isEnabled;
}

float ProgressRewardManager::GetRewardProgressFromClientID(const std::string& id) {
    return Zorvel::GetFloat(PROGRESS_KEY, 0.0f, id);
}

void ProgressRewardManager::SetNewProgressForClientID(const std::string& id, float progress) {
    // NaN is replaced first because std::clamp would let it through, and a stored NaN would never
    // compare as reaching the target.
    Zorvel::SetFloat(PROGRESS_KEY, std::clamp(std::isnan(progress) ? 0.0f : progress, 0.0f, TARGET_PERCENT),
                     id);
}

int ProgressRewardManager::GetRewardIncreaseForLevel(int levelCompletionIndex) {
    const auto settings = RewardSettings();
    return settings ? settings->GetRewardIncreaseForLevel(levelCompletionIndex) : 0;
}

int ProgressRewardManager::GetDefaultReward() {
    const auto settings = RewardSettings();
    return settings ? settings->progressTowardsRewardDefault : 0;
}

bool ProgressRewardManager::HasProgressedEnoughToUnlock(const std::string& id) {
    return GetRewardProgressFromClientID(id) >= TARGET_PERCENT;
}

void ProgressRewardManager::UserSkippedReward(const std::string& id) {
    SetNewProgressForClientID(id, 0.0f);
}

void ProgressRewardManager::TryDoUnlockFlow(int levelForOverride, Callback callback) {
    if (!ZVGameplay::CosmeticManager::HasUnlockedAllItemsInCosmeticOrder()) {
        // The new callback is dropped here without a call; the popup on screen answers only the
        // one it was given.
        if (ZVGameplay::PopUpProgressReward::IsShowing()) return;
        if (IsEnabled()) {
            auto* popup = ZVCore::PopUpBase::ShowPopup<ZVGameplay::PopUpProgressReward>(POPUP_PATH, nullptr);
            if (popup) {
                // The callback is moved only on the path that returns, so the call at the end
                // still has it when the popup could not be made.
                popup->Config(levelForOverride, std::move(callback));
                return;
            }
            eng::Log(eng::LogLevel::Error, "ProgressRewardManager",
                     std::string("no popup template at ") + POPUP_PATH);
        }
    }
    if (callback) callback(Result::PopupNotShown);
}

namespace ZVGameplay {

// ---- the bar ----

bool ProgressRewardItem::Config(int levelForOverride, PopUpProgressReward& popup) {
    // Kept as a handle and looked up again in FillEnded, since the popup may be gone by the time
    // the fill ends.
    m_progressRewardPopup = eng::Handle<PopUpProgressReward>(popup);
    m_levelForOverride = levelForOverride;
    // Each pass skips one cosmetic already at 100 %, so the walk ends within the order's length.
    const std::size_t limit = CosmeticManager::GetAllCosmetics().size() + 1;
    std::optional<CosmeticData> target;
    for (std::size_t pass = 0; pass <= limit; ++pass) {
        // Asked with false, so a cosmetic that is part of the way there is chosen again and goes
        // on filling. The prize box asks with true, which can pass such cosmetics over.
        target = CosmeticManager::GetNextUnlock(false);
        if (!target || !ProgressRewardManager::HasProgressedEnoughToUnlock(target->clientID)) break;
        // Skipping is what lets the next pass find another cosmetic; its progress goes back to 0
        // so that it would start afresh if it came up again.
        CosmeticManager::SkipItemWithClientID(target->clientID);
        ProgressRewardManager::SetNewProgressForClientID(target->clientID, 0.0f);
        // Emptied so that a walk that runs into its limit reports no cosmetic instead of the last
        // one skipped.
        target.reset();
    }
    // The popup answers false by closing with PopupNotShown.
    if (!target) return false;
    m_cosmeticData = *target;
    m_currentProgress = ProgressRewardManager::GetRewardProgressFromClientID(m_cosmeticData.clientID);
    if (eng::UIImage* image = m_displayImage.Get()) image->SetSprite(m_cosmeticData.displayImage);
    UpdateDisplay(m_currentProgress);
    StartRoutine(Fill());
    return true;
}

// The text is rounded but the images are not: 49.6 reads as 50 and fills 0.496 of the bar. The
// display image runs the other way, so at 30 the bar is at 0.3 and the display at 0.7.
void ProgressRewardItem::UpdateDisplay(float newPercentage) {
    const ZVCore::FormatArg percent(static_cast<std::int64_t>(std::nearbyint(newPercentage)));
    if (eng::UIText* text = m_progressDisplayText.Get())
        text->SetText(
            ZVCore::FormatComposite(m_percentageFormat, std::span<const ZVCore::FormatArg>(&percent, 1)));
    if (eng::UIImage* bar = m_fillImageBar.Get()) bar->SetFillAmount(newPercentage / 100.0f);
    if (eng::UIImage* display = m_fillImageDisplay.Get())
        display->SetFillAmount(1.0f - newPercentage / 100.0f);
}

eng::Routine ProgressRewardItem::Fill() {
    co_await eng::WaitSeconds(LERP_WAIT);
    ProgressRewardManager::ItemFillStartedEvent.Raise();
    const auto settings = RewardSettings();
    const float duration = settings ? settings->GetFillLerpSeconds() : 0.0f;
    const float start = m_currentProgress;
    // Progress above the target is cut off, not carried over: 80 with an increase of 35 ends at
    // 100.
    const float target = std::clamp(
        start + static_cast<float>(ProgressRewardManager::GetRewardIncreaseForLevel(m_levelForOverride)),
        0.0f, ProgressRewardManager::TARGET_PERCENT);
    float timer = 0.0f;
    // Without settings, or with a fill time of 0, the loop is skipped and the bar jumps straight
    // to its target.
    while (duration > 0.0f && timer < duration) {
        co_await eng::NextFrame();
        // Unscaled time keeps the bar moving when the game's time scale is 0.
        timer += eng::Time::UnscaledDeltaTime();
        // Worked out from the start each frame, so errors do not add up, and the clamp stops a
        // long last frame from overshooting.
        m_currentProgress = start + (target - start) * std::clamp(timer / duration, 0.0f, 1.0f);
        UpdateDisplay(m_currentProgress);
    }
    // Set exactly, since the interpolated value can be off by a rounding error and FillEnded
    // compares it with the full target.
    m_currentProgress = target;
    FillEnded();
}

void ProgressRewardItem::FillEnded() {
    UpdateDisplay(m_currentProgress);
    const std::string id = m_cosmeticData.clientID;
    // Saved before the popup is looked up, so the progress is kept even when the popup has gone.
    ProgressRewardManager::SetNewProgressForClientID(id, m_currentProgress);
    ProgressRewardManager::ItemFillEndedEvent.Raise(id);
    PopUpProgressReward* popup = m_progressRewardPopup.Get();
    if (!popup) return;
    // Must come before ProgressFlowComplete, which uses this id for its event and for the award.
    popup->SetUnlockID(id);
    const eng::Handle<PopUpProgressReward> weak = m_progressRewardPopup;
    if (m_currentProgress >= ProgressRewardManager::TARGET_PERCENT) {
        if (ZVCore::Umbrella::HapticsAccess* haptics = ZVCore::Umbrella::Haptics())
            haptics->TriggerBurst(15, 0.1f, ZVCore::HapticType::MEDIUM, false, nullptr);
        // The reward step waits for the unlock animation, or follows at once when that cannot
        // play.
        PlayOrFinish(m_uiAnimator.Get(), UNLOCKED_ANIM, [weak] {
            if (PopUpProgressReward* live = weak.Get()) live->ProgressFlowComplete(true);
        });
        return;
    }
    popup->ProgressFlowComplete(false);
    if (ZVCore::UIAnimator* animator = m_uiAnimator.Get()) animator->PlayAnimation(STILL_LOCKED_ANIM);
}

// ---- the popup ----

bool PopUpProgressReward::s_isShowing = false;
// Resets the static flag together with the registry; left true, it would make TryDoUnlockFlow
// return without opening anything.
const eng::ResetHookId PopUpProgressReward::s_resetHook =
    eng::StaticRegistry::Register("PopUpProgressReward", [] { s_isShowing = false; });

void PopUpProgressReward::Config(int levelForOverride, ProgressRewardManager::Callback callback) {
    s_isShowing = true;
    // Stored before the item is configured, because a failure there answers through it at once.
    m_levelCompleteCallback = std::move(callback);
    SetActive(m_rewardedVideoButton, false);
    SetActive(m_noThanksButton, false);
    ProgressRewardItem* item = m_progressRewardItem.Get();
    if (!item || !item->Config(levelForOverride, *this)) CloseAndTryCallback(Result::PopupNotShown);
}

void PopUpProgressReward::ProgressFlowComplete(bool hasUnlocked) {
    if (!hasUnlocked) {
        StartRoutine(CloseLater());
        return;
    }
    SetActive(m_rewardedVideoButton, true);
    Zorvel::IncreaseRewardAdOfferedCount();
    ProgressRewardManager::ItemAtTargetPercent.Raise(m_unlockClientID);
    const auto settings = RewardSettings();
    if (settings && settings->useRewardAd) {
        // The way to refuse appears only after the configured delay, while the video button is
        // there from the start.
        StartRoutine(ShowNoThanksLater(static_cast<double>(settings->GetTimeBeforeNoThanksSeconds())));
        return;
    }
    SetActive(m_rewardedVideoButton, false);
    AwardCosmetic(false);
    SetActive(m_noThanksButton, true);
}

eng::Routine PopUpProgressReward::CloseLater() {
    // The new percentage stays on screen for this delay before the caller is told that the reward
    // is still in progress.
    co_await eng::WaitSeconds(CONTINUE_DELAY);
    CloseAndTryCallback(Result::RewardInProgress);
}

eng::Routine PopUpProgressReward::ShowNoThanksLater(double seconds) {
    co_await eng::WaitSeconds(seconds);
    SetActive(m_noThanksButton, true);
}

void PopUpProgressReward::OnRewardVideoClicked() {
    if (m_answered) return;
    const auto settings = RewardSettings();
    const eng::Handle<PopUpProgressReward> self(*this);
    // A failed or skipped ad leaves the no-thanks button as the way out.
    Zorvel::ShowRewardAd(
        settings ? settings->adLocation.value_or("") : std::string(),
        [self] {
            if (PopUpProgressReward* popup = self.Get()) popup->OnRewardVideoComplete();
        },
        nullptr);
}

void PopUpProgressReward::OnRewardVideoComplete() {
    AwardCosmetic(true);
}

void PopUpProgressReward::AwardCosmetic(bool) {
    // A video that completes after the player has refused, or a second completion, awards nothing
    // and posts no event.
    if (m_answered) return;
    if (!m_unlockClientID.empty()) CosmeticManager::UnlockItemWithClientID(m_unlockClientID, true);
    PostGameItem(m_unlockClientID, 1);
    CloseAndTryCallback(Result::AdRewardShown);
}

void PopUpProgressReward::OnNoThanksPressed() {
    if (m_answered) return;
    // Quantity 0 records a refusal, where AwardCosmetic posts 1 for a cosmetic taken.
    PostGameItem(m_unlockClientID, 0);
    CosmeticManager::SkipItemWithClientID(m_unlockClientID);
    ProgressRewardManager::UserSkippedReward(m_unlockClientID);
    CloseAndTryCallback(Result::RewardRejected);
}

void PopUpProgressReward::CloseAndTryCallback(Result result) {
    if (m_answered) return;
    // Set before the callback runs, so neither a call back into the popup from there nor OnDestroy
    // can answer a second time.
    m_answered = true;
    if (m_levelCompleteCallback) m_levelCompleteCallback(result);
    Close(true);
}

void PopUpProgressReward::OnDestroy() {
    PopUpBase::OnDestroy();
    // Cleared before the callback below, so a caller that starts the flow again from it is not
    // turned away by this popup.
    s_isShowing = false;
    // A popup that goes without an answer still answers its caller.
    if (!m_answered && m_levelCompleteCallback) {
        m_answered = true;
        m_levelCompleteCallback(Result::PopupNotShown);
    }
}

} // namespace ZVGameplay

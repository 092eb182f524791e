// The progress reward: each time its popup opens, the next cosmetic's saved progress fills towards 100 %
// by the settings' amount for the level; at 100 % the cosmetic is won (for a rewarded ad when the settings
// ask for one) or refused, which skips it and resets its progress. The caller's callback hears the result
// exactly once, also when the popup cannot show or goes without an answer. Needs the popup base, the
// facade (ads, haptics, analytics) and the cosmetic manager.
#pragma once

#include "kit/ZVCore/UI/PopUpBase.hpp"
#include "kit/ZVGameplay/Cosmetics/CosmeticData.hpp"

#include "engine/core/Handle.hpp"
#include "engine/events/Event.hpp"
#include "engine/routines/Routine.hpp"

#include <functional>
#include <string>

namespace eng {
class UIImage;
class UIText;
} // namespace eng
namespace ZVCore {
class UIAnimator;
}

class ProgressRewardManager {
public:
    enum class Result { AdRewardShown = 0, RewardRejected = 1, RewardInProgress = 2, PopupNotShown = 3 };
    using Callback = std::function<void(Result)>;

    static constexpr float TARGET_PERCENT = 100.0f;
    static constexpr const char* PROGRESS_KEY = "progress_reward_current_progress";
    static constexpr const char* POPUP_PATH = "Prefabs/Popups/PopUpProgressReward";

    static inline eng::Event<> ItemFillStartedEvent{eng::STATIC_HUB, "ProgressRewardManager.ItemFillStarted"};
    static inline eng::Event<const std::string&> ItemFillEndedEvent{eng::STATIC_HUB,
                                                                    "ProgressRewardManager.ItemFillEnded"};
    static inline eng::Event<const std::string&> ItemAtTargetPercent{
        eng::STATIC_HUB, "ProgressRewardManager.ItemAtTargetPercent"};

    ProgressRewardManager() = delete;

    [[nodiscard]] static bool IsEnabled();
    [[nodiscard]] static float GetRewardProgressFromClientID(const std::string& id);
    static void SetNewProgressForClientID(const std::string& id, float progress);
    [[nodiscard]] static int GetRewardIncreaseForLevel(int levelCompletionIndex);
    [[nodiscard]] static int GetDefaultReward();
    [[nodiscard]] static bool HasProgressedEnoughToUnlock(const std::string& id);
    static void UserSkippedReward(const std::string& id);
    static void TryDoUnlockFlow(int levelForOverride, Callback callback);
};

namespace ZVGameplay {

class PopUpProgressReward;

class ProgressRewardItem : public eng::Component {
public:
    static constexpr const char* UNLOCKED_ANIM = "Unlocked";
    static constexpr const char* STILL_LOCKED_ANIM = "StillLocked";
    static constexpr double LERP_WAIT = 0.5;

    // Editor-set.
    eng::Handle<eng::UIImage> m_displayImage;
    eng::Handle<eng::UIImage> m_fillImageDisplay;
    eng::Handle<eng::UIImage> m_fillImageBar;
    eng::Handle<eng::UIText> m_progressDisplayText;
    eng::Handle<ZVCore::UIAnimator> m_uiAnimator;
    std::string m_percentageFormat = "{0}%";

    // False when there is no cosmetic to fill towards.
    bool Config(int levelForOverride, PopUpProgressReward& popup);
    [[nodiscard]] const CosmeticData& GetUnlockData() const noexcept { return m_cosmeticData; }
    void UpdateDisplay(float newPercentage);
    [[nodiscard]] float CurrentProgress() const noexcept { return m_currentProgress; }

private:
    eng::Routine Fill();
    void FillEnded();

    eng::Handle<PopUpProgressReward> m_progressRewardPopup;
    CosmeticData m_cosmeticData;
    float m_currentProgress = 0.0f;
    int m_levelForOverride = 0;
};

class PopUpProgressReward : public ZVCore::PopUpBase {
public:
    static constexpr double CONTINUE_DELAY = 2.0;

    // Editor-set.
    eng::Handle<ProgressRewardItem> m_progressRewardItem;
    eng::Handle<eng::Object> m_rewardedVideoButton;
    eng::Handle<eng::Object> m_noThanksButton;

    void Config(int levelForOverride, ProgressRewardManager::Callback callback);
    void SetUnlockID(std::string id) { m_unlockClientID = std::move(id); }
    [[nodiscard]] static bool IsShowing() noexcept { return s_isShowing; }
    void ProgressFlowComplete(bool hasUnlocked);
    void OnRewardVideoClicked();
    void OnRewardVideoComplete();
    void AwardCosmetic(bool rewardAd);
    void OnNoThanksPressed();
    void CloseAndTryCallback(ProgressRewardManager::Result result);

protected:
    void OnDestroy() override;

private:
    eng::Routine CloseLater();
    eng::Routine ShowNoThanksLater(double seconds);

    std::string m_unlockClientID;
    ProgressRewardManager::Callback m_levelCompleteCallback;
    bool m_answered = false;
    static bool s_isShowing;
    static const eng::ResetHookId s_resetHook;
};

} // namespace ZVGameplay

// The prize-box popup: nine chests and three keys. Each chest tapped uses a key and shows its coins, or
// the cosmetic when it is the chest that holds it; when the keys are used up, up to two rewarded videos
// give three more each. Closing pays the coins won and unlocks and equips the cosmetic won. Needs the
// popup base, the facade (wallet, ads) and the cosmetic manager.
#pragma once

#include "kit/ZVCore/UI/PopUpBase.hpp"
#include "kit/ZVGameplay/Cosmetics/PrizeManager.hpp"

#include "engine/core/Handle.hpp"
#include "engine/events/Event.hpp"
#include "engine/routines/Routine.hpp"
#include "engine/scenes/Template.hpp"
#include "engine/ui/Sprite.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace eng {
class UIImage;
class UIText;
} // namespace eng
namespace ZVCore {
class UIAnimator;
}

namespace ZVGameplay {

class PopUpPrizeBox;

// Plays `name` on the animator and runs `finished` at its end, or at once when it cannot play.
void PlayOrFinish(ZVCore::UIAnimator* animator, std::string_view name, std::function<void()> finished);

class PrizeBoxCell : public eng::Component {
public:
    static constexpr const char* ANIM_PRIZECHESTCELL_IDLESHAKE = "PrizeChestCell-IdleShake";
    static constexpr const char* ANIM_PRIZECHESTCELL_CHESTOPEN = "PrizeChestCell-ChestOpen";
    static constexpr const char* ANIM_PRIZECHESTCELL_CHESTOPENLOOP = "PrizeChestCell-ChestOpenLoop";
    static constexpr const char* ANIM_PRIZECHESTCELL_DEFAULT = "PrizeChestCell-Default";
    static constexpr const char* ANIM_PRIZECHESTCELL_TOPPRIZEOPEN = "PrizeChestCell-TopPrizeOpen";
    static constexpr const char* ANIM_PRIZECHESTCELL_TOPPRIZELOOP = "PrizeChestCell-TopPrizeLoop";

    // Editor-set.
    eng::Handle<ZVCore::UIAnimator> m_anim;
    eng::Handle<eng::UIText> m_prizeAmount;
    eng::Handle<eng::UIImage> m_prizeImage;

    void Config(PopUpPrizeBox& parent);
    // Bound to the chest's button.
    void OnPress();
    void Wiggle();

    [[nodiscard]] bool IsOpen() const noexcept { return m_isOpen; }
    // -1 for the cosmetic.
    [[nodiscard]] int PrizeValue() const noexcept { return m_prizeValue; }

private:
    bool m_isOpen = false;
    int m_prizeValue = 0;
    eng::Handle<PopUpPrizeBox> m_parent;
};

class PrizeBoxKeyCell : public eng::Component {
public:
    static constexpr const char* ANIM_KEY_IDLE = "PrizeChest-KeyIdle";
    static constexpr const char* ANIM_KEY_AWARDED = "PrizeChest-KeyAwarded";
    static constexpr const char* ANIM_KEY_LOCKED = "PrizeChest-KeyLocked";
    static constexpr const char* ANIM_KEY_UNLOCKED = "PrizeChest-KeyUnlocked";

    eng::Handle<ZVCore::UIAnimator> m_anim;

    void UseKey();
    void ShowKey();
    // "PrizeChest-KeyAwarded", then the callback.
    void PlayRewardedAnim(std::function<void()> callback);
    void PlayLockedAnim();
    void PlayUnlockedAnim();
};

class PopUpPrizeBox : public ZVCore::PopUpBase {
public:
    static constexpr const char* POPUP_PATH = "Prefabs/Popups/PopUpPrizeBox";
    static constexpr int NUMBER_OF_CELLS = 9;
    static constexpr int NUMBER_OF_KEYS = 3;
    static constexpr int MAX_CELLS_CAN_UNLOCK = 9;
    static constexpr int MAX_REWARD_VIDEOS = 2;
    static constexpr double TIME_BETWEEN_WIGGLES = 2.5;
    static constexpr double CLOSE_DELAY = 2.0;
    static constexpr const char* ANIM_DOUBLEBUTTON_INTRO = "DoubleButton-Intro";
    static constexpr const char* ANIM_DOUBLEBUTTON_PULSE = "DoubleButton-Pulse";

    // Raised as the popup goes: whether a cosmetic was won, and the coins won.
    static inline eng::Event<bool, std::int64_t> PopUpClosed{eng::STATIC_HUB, "PopUpPrizeBox.PopUpClosed"};

    // Editor-set.
    std::optional<eng::Template> m_cell;
    std::optional<eng::Template> m_key;
    eng::Handle<eng::Object> m_cellGrid;
    eng::Handle<eng::Object> m_keyGrid;
    eng::Handle<eng::Object> m_moreKeys;
    eng::Handle<ZVCore::UIAnimator> m_moreKeysAnim;
    eng::Handle<eng::Object> m_closeButton;
    eng::Handle<eng::UIImage> m_bestUnlock;
    std::optional<eng::Sprite> m_bestFallback;

    void Config(const std::array<int, PrizeManager::NUMBER_OF_PRIZES>& unlocks);
    [[nodiscard]] static bool IsShowing() noexcept { return s_isShowing; }
    void SetUnlockID(std::string id) { m_clientIDOfUnlock = std::move(id); }
    void AddToPrizeMoney(int amount);
    [[nodiscard]] bool IsScreenResolved() const noexcept { return m_cellsWaitingToOpenFinish <= 0; }
    [[nodiscard]] bool CanOpenMore() const noexcept {
        return m_keyIndex >= 0 && m_unlockIndex < MAX_CELLS_CAN_UNLOCK;
    }
    [[nodiscard]] std::optional<eng::Sprite> GetBestUnlock() const;
    // The next chest's coins, or -1 for the cosmetic; counts the chest as opened.
    int GetNextUnlockValue();
    // The chest position (0-8, in opening order) of this visit's cosmetic; -1 for none.
    [[nodiscard]] int GetCosmeticUnlockIndex() const;
    [[nodiscard]] std::int64_t GetNoThanksDelayTime() const;
    void OpenBox();
    void OpenAnimFinished();
    void OnMoreKeysPressed();
    void OnClosePrizePopUpPressed();
    void OnAdSuccess();
    void OnAdFailed();

    [[nodiscard]] const std::vector<eng::Handle<PrizeBoxCell>>& Cells() const noexcept { return m_cells; }
    [[nodiscard]] const std::vector<eng::Handle<PrizeBoxKeyCell>>& Keys() const noexcept { return m_keys; }
    [[nodiscard]] int PrizeMoney() const noexcept { return m_prizeMoney; }
    [[nodiscard]] const std::string& ClientIDOfUnlock() const noexcept { return m_clientIDOfUnlock; }
    [[nodiscard]] int ChestsOpened() const noexcept { return m_unlockIndex; }
    [[nodiscard]] int VideosWatched() const noexcept { return m_numberOfRewardVideosWatched; }

    [[nodiscard]] bool AllowHardBackButtonPress() override { return false; }

protected:
    void OnDestroy() override;

private:
    eng::Routine Wiggles();
    eng::Routine OfferMoreKeys();
    eng::Routine CloseWhenResolved();
    static void SetActive(const eng::Handle<eng::Object>& object, bool active);

    std::array<int, PrizeManager::NUMBER_OF_PRIZES> m_unlocks{};
    std::vector<eng::Handle<PrizeBoxCell>> m_cells;
    std::vector<eng::Handle<PrizeBoxKeyCell>> m_keys;
    std::int32_t m_unlockIndex = 0;
    std::int32_t m_keyIndex = 2;
    std::int32_t m_numberOfRewardVideosWatched = 0;
    std::string m_clientIDOfUnlock;
    std::int32_t m_prizeMoney = 0;
    std::int32_t m_cellsWaitingToOpenFinish = 0;
    eng::RoutineHandle m_closeDelay;
    eng::RoutineHandle m_wiggles;
    bool m_forceCosmeticApplied = false;
    bool m_closed = false;
    static bool s_isShowing;
    static const eng::ResetHookId s_resetHook;
};

} // namespace ZVGameplay

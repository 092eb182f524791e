/*
 * Runs one visit to the prize box. A tap on a chest draws the next value in opening order, spends
 * a key and plays an animation, whose end lowers the count of openings still running. When the
 * last key is spent, a routine waits for that count to reach zero, then offers a rewarded video
 * for more keys or closes the popup. Coins and the cosmetic's id only collect in the popup until
 * OnClosePrizePopUpPressed pays them out and saves. Config must run first, as it creates the cells
 * and keys.
 */
#include "kit/ZVGameplay/Cosmetics/PopUpPrizeBox.hpp"

#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"
#include "engine/device/Random.hpp"
#include "engine/ui/UIImage.hpp"
#include "engine/ui/UIText.hpp"
#include "kit/ZVCore/UI/UIAnimator.hpp"
#include "kit/ZVCore/Umbrella/GameCoreAccess.hpp"
#include "kit/ZVCore/Umbrella/Umbrella.hpp"
#include "kit/ZVCore/Zorvel/SoundListClip.hpp"
#include "kit/ZVCore/Zorvel/Zorvel.hpp"
#include "kit/ZVGameCore/BaseBank.hpp"
#include "kit/ZVGameSettings/GameSettings/GameSettings.hpp"
#include "kit/ZVGameSettings/Gameplay/GameplaySettings.hpp"
#include "kit/ZVGameSettings/Gameplay/PrizeBoxSettings.hpp"
#include "kit/ZVGameplay/Cosmetics/CosmeticManager.hpp"
#include "kit/ZVGameplay/Cosmetics/PopUpCosmeticUnlock.hpp"

namespace ZVGameplay {

using ZVCore::Zorvel;

bool PopUpPrizeBox::s_isShowing = false;
// Clears the static flag on a registry reset; left true, it would make
// PrizeManager::TryDoUnlockFlow refuse to open a box.
const eng::ResetHookId PopUpPrizeBox::s_resetHook =
    eng::StaticRegistry::Register("PopUpPrizeBox", [] { s_isShowing = false; });

namespace {

std::shared_ptr<ZVGameSettings::GameSettings::GameSettings::PrizeBoxSettings> BoxSettings() {
    const auto settings = Zorvel::GetGameSettings();
    return settings && settings->gameplaySettings ? settings->gameplaySettings->prizeBoxSettings : nullptr;
}

} // namespace

void PlayOrFinish(ZVCore::UIAnimator* animator, std::string_view name, std::function<void()> finished) {
    // `finished` is not moved into the call because it is still needed when PlayAnimation returns
    // false. Without that fallback a chest that cannot animate would never count as finished, and
    // the popup would wait on it for ever.
    if (animator && animator->PlayAnimation(name, finished)) return;
    if (finished) finished();
}

// ---- chests ----

void PrizeBoxCell::Config(PopUpPrizeBox& parent) {
    m_parent = eng::Handle<PopUpPrizeBox>(parent);
    m_isOpen = false;
}

void PrizeBoxCell::OnPress() {
    PopUpPrizeBox* parent = m_parent.Get();
    // An open chest must not draw again: each draw moves m_unlockIndex on and OpenBox spends a
    // key.
    if (!parent || m_isOpen || !parent->CanOpenMore()) return;
    m_isOpen = true;
    // The value depends on the order of opening, not on the chest's place in the grid: the first
    // tap takes m_unlocks[0] whichever chest it hits.
    m_prizeValue = parent->GetNextUnlockValue();
    const eng::Handle<PopUpPrizeBox> weakParent = m_parent;
    auto finished = [weakParent] {
        if (PopUpPrizeBox* popup = weakParent.Get()) popup->OpenAnimFinished();
    };
    if (m_prizeValue < 0) {
        const std::optional<CosmeticData> cosmetic = CosmeticManager::GetNextUnlock(true);
        if (cosmetic) {
            // From here on GetNextUnlockValue draws coins only, and closing the box unlocks this
            // id. That is why the unlock popup below is told not to award on close.
            parent->SetUnlockID(cosmetic->clientID);
            if (eng::UIImage* image = m_prizeImage.Get()) image->SetSprite(cosmetic->displayImage);
            if (auto* unlock = ZVCore::PopUpBase::ShowPopup<PopUpCosmeticUnlock>(
                    PopUpCosmeticUnlock::POPUP_PATH, nullptr))
                unlock->Config(*cosmetic, nullptr, true, false);
        }
        ZVCore::PlaySoundListClip(&ZVAudio::AudioSoundList::PrizeBoxTopReward);
        // OpenBox must come before PlayOrFinish. If the animation cannot play, `finished` runs at
        // once; with the count still at 0 it would change nothing, and OpenBox would then leave
        // the count at 1 with nothing to lower it.
        parent->OpenBox();
        PlayOrFinish(m_anim.Get(), ANIM_PRIZECHESTCELL_TOPPRIZEOPEN, finished);
        return;
    }
    if (eng::UIText* text = m_prizeAmount.Get()) text->SetText(std::to_string(m_prizeValue));
    parent->AddToPrizeMoney(m_prizeValue);
    ZVCore::PlaySoundListClip(&ZVAudio::AudioSoundList::PrizeBoxCoins);
    parent->OpenBox();
    PlayOrFinish(m_anim.Get(), ANIM_PRIZECHESTCELL_CHESTOPEN, finished);
}

void PrizeBoxCell::Wiggle() {
    ZVCore::UIAnimator* animator = m_anim.Get();
    if (!animator || m_isOpen) return;
    const eng::Handle<ZVCore::UIAnimator> weak = m_anim;
    // Back to rest only when the shake played out: an opening (or another shake) that replaced it stays.
    const std::uint64_t play = animator->PlayCount() + 1;
    // With 4 plays so far, the shake expects the count to be 5 at its end. If the chest was opened
    // meanwhile the count is 6, and the default pose is not played over the opening.
    animator->PlayAnimation(ANIM_PRIZECHESTCELL_IDLESHAKE, [weak, play] {
        if (ZVCore::UIAnimator* anim = weak.Get(); anim && anim->PlayCount() == play)
            anim->PlayAnimation(ANIM_PRIZECHESTCELL_DEFAULT);
    });
}

// ---- keys ----

void PrizeBoxKeyCell::UseKey() {
    // A spent key is hidden, not destroyed, so that ShowKey can bring the same object back after a
    // rewarded video.
    Owner().SetActive(false);
}

void PrizeBoxKeyCell::ShowKey() {
    Owner().SetActive(true);
}

void PrizeBoxKeyCell::PlayRewardedAnim(std::function<void()> callback) {
    // The sound and the callback belong to the end of the animation, but they also run when there
    // is no animator, as PlayOrFinish then calls the lambda at once.
    PlayOrFinish(m_anim.Get(), ANIM_KEY_AWARDED, [callback = std::move(callback)] {
        ZVCore::PlaySoundListClip(&ZVAudio::AudioSoundList::PrizeBoxKeyUnlocked, true);
        if (callback) callback();
    });
}

void PrizeBoxKeyCell::PlayLockedAnim() {
    if (ZVCore::UIAnimator* animator = m_anim.Get()) animator->PlayAnimation(ANIM_KEY_LOCKED);
}

void PrizeBoxKeyCell::PlayUnlockedAnim() {
    if (ZVCore::UIAnimator* animator = m_anim.Get()) animator->PlayAnimation(ANIM_KEY_UNLOCKED);
}

// ---- the popup ----

void PopUpPrizeBox::SetActive(const eng::Handle<eng::Object>& object, bool active) {
    if (eng::Object* target = object.Get()) target->SetActive(active);
}

void PopUpPrizeBox::Config(const std::array<int, PrizeManager::NUMBER_OF_PRIZES>& unlocks) {
    SetActive(m_moreKeys, false);
    SetActive(m_closeButton, false);
    // Coin amounts in opening order, taken when the box opens; a chest that gives the cosmetic
    // leaves its amount unused.
    m_unlocks = unlocks;
    if (eng::UIImage* best = m_bestUnlock.Get()) best->SetSprite(GetBestUnlock());
    eng::Object* cellParent = m_cellGrid.Get() ? m_cellGrid.Get() : &Owner();
    eng::Object* keyParent = m_keyGrid.Get() ? m_keyGrid.Get() : &Owner();
    m_cells.clear();
    m_keys.clear();
    for (int i = 0; i < NUMBER_OF_CELLS; ++i) {
        eng::Object* object =
            m_cell ? m_cell->Instantiate(cellParent) : &eng::Object::Create("PrizeBoxCell", cellParent);
        PrizeBoxCell* cell = object ? object->GetComponent<PrizeBoxCell>() : nullptr;
        // A template without the component and a bare object both end up with a cell, so a missing
        // template still gives working chests.
        if (!cell && object) cell = &object->AddComponent<PrizeBoxCell>();
        if (!cell) continue;
        cell->Config(*this);
        m_cells.emplace_back(*cell);
    }
    for (int i = 0; i < NUMBER_OF_KEYS; ++i) {
        eng::Object* object =
            m_key ? m_key->Instantiate(keyParent) : &eng::Object::Create("PrizeBoxKey", keyParent);
        PrizeBoxKeyCell* key = object ? object->GetComponent<PrizeBoxKeyCell>() : nullptr;
        if (!key && object) key = &object->AddComponent<PrizeBoxKeyCell>();
        if (key) m_keys.emplace_back(*key);
    }
    // Stays true until OnDestroy, not just until the close is asked for.
    s_isShowing = true;
    StopRoutine(m_wiggles);
    m_wiggles = StartRoutine(Wiggles());
}

eng::Routine PopUpPrizeBox::Wiggles() {
    while (true) {
        co_await eng::WaitSeconds(TIME_BETWEEN_WIGGLES);
        // Rebuilt on every round, since chests may have opened during the wait. The loop has no
        // exit of its own; OnDestroy stops it.
        std::vector<PrizeBoxCell*> closed;
        for (const auto& handle : m_cells)
            if (PrizeBoxCell* cell = handle.Get(); cell && !cell->IsOpen()) closed.push_back(cell);
        // The index relies on Range leaving out its upper bound: with 4 closed chests the pick is
        // 0 to 3. With none closed there is nothing to pick from.
        if (!closed.empty())
            closed[static_cast<std::size_t>(eng::Random::Range(0, static_cast<int>(closed.size())))]
                ->Wiggle();
    }
}

void PopUpPrizeBox::AddToPrizeMoney(int amount) {
    // Added in 64 bits and then capped, so large prizes cannot wrap: 2147483600 + 100 gives
    // 2147483647. A negative amount counts as 0.
    std::int64_t total = static_cast<std::int64_t>(m_prizeMoney) + std::max(amount, 0);
    m_prizeMoney =
        static_cast<std::int32_t>(std::min<std::int64_t>(total, std::numeric_limits<std::int32_t>::max()));
}

std::optional<eng::Sprite> PopUpPrizeBox::GetBestUnlock() const {
    // The same query as the one a chest makes when it gives the cosmetic, so the picture matches
    // the prize as long as the unlocks do not change in between.
    const std::optional<CosmeticData> next = CosmeticManager::GetNextUnlock(true);
    return next ? next->displayImage : m_bestFallback;
}

int PopUpPrizeBox::GetNextUnlockValue() {
    const int i = m_unlockIndex;
    ++m_unlockIndex;
    const auto settings = BoxSettings();
    const int forceAfter = settings ? settings->forceCosmeticAfterX : 0;
    // With forceAfter at 3 and 3 visits stored without a cosmetic, this holds from the first
    // chest, so the cosmetic comes at position 0 whatever GetCosmeticUnlockIndex returns.
    const bool forced = Zorvel::GetInt(PrizeManager::VISITS_NO_COSMETIC_KEY, 0) >= forceAfter;
    // One cosmetic per box at most, however the two conditions fall.
    const bool cosmetic = m_clientIDOfUnlock.empty() && !m_forceCosmeticApplied &&
                          CosmeticManager::GetNextUnlock(true).has_value() &&
                          !CosmeticManager::HasUnlockedAllItemsInCosmeticOrder() &&
                          (i == GetCosmeticUnlockIndex() || forced);
    // The coins at this position are passed over, not moved on to a later chest: with the cosmetic
    // at i = 2, the next chest reads m_unlocks[3].
    if (cosmetic) {
        m_forceCosmeticApplied = true;
        return -1;
    }
    if (i < 0 || i >= PrizeManager::NUMBER_OF_PRIZES) return 0;
    return m_unlocks[static_cast<std::size_t>(i)];
}

int PopUpPrizeBox::GetCosmeticUnlockIndex() const {
    const auto settings = BoxSettings();
    if (!settings) return -1;
    const std::optional<std::int32_t> entry =
        settings->GetCosmeticUnlockOrderEntry(std::max(Zorvel::GetInt(PrizeManager::VISITS_KEY, 0), 0));
    // An entry outside 0 to 8 becomes -1, which matches no chest position, so such a visit can
    // give the cosmetic only by force.
    if (!entry || *entry < 0 || *entry >= NUMBER_OF_CELLS) return -1;
    return *entry;
}

std::int64_t PopUpPrizeBox::GetNoThanksDelayTime() const {
    const auto settings = BoxSettings();
    return settings ? settings->GetTimeBeforeNoThanksSeconds() : 0;
}

void PopUpPrizeBox::OpenBox() {
    // Raised before the key checks below, so that the routines they start also wait for this
    // chest's animation.
    ++m_cellsWaitingToOpenFinish;
    if (m_keyIndex >= 0 && m_keyIndex < static_cast<int>(m_keys.size()))
        if (PrizeBoxKeyCell* key = m_keys[static_cast<std::size_t>(m_keyIndex)].Get()) key->UseKey();
    --m_keyIndex;
    if (m_keyIndex >= 0) return;
    // GetNextUnlockValue has already counted this chest. After chests 3 and 6 the videos watched
    // are 0 and 1, so more keys are offered; after chest 9 both limits are reached and the box
    // closes.
    if (m_numberOfRewardVideosWatched < MAX_REWARD_VIDEOS && m_unlockIndex < MAX_CELLS_CAN_UNLOCK) {
        StopRoutine(m_closeDelay);
        SetActive(m_closeButton, false);
        m_closeDelay = StartRoutine(OfferMoreKeys());
    } else {
        // Both routines share one handle, so the old one is stopped before it is replaced;
        // otherwise it would run on with no way to stop it.
        StopRoutine(m_closeDelay);
        m_closeDelay = StartRoutine(CloseWhenResolved());
    }
}

eng::Routine PopUpPrizeBox::OfferMoreKeys() {
    co_await eng::WaitUntil([this] { return IsScreenResolved(); });
    SetActive(m_moreKeys, true);
    Zorvel::IncreaseRewardAdOfferedCount();
    if (ZVCore::UIAnimator* animator = m_moreKeysAnim.Get()) animator->PlayAnimation(ANIM_DOUBLEBUTTON_INTRO);
    co_await eng::WaitSeconds(static_cast<double>(GetNoThanksDelayTime()));
    SetActive(m_closeButton, true);
}

eng::Routine PopUpPrizeBox::CloseWhenResolved() {
    co_await eng::WaitUntil([this] { return IsScreenResolved(); });
    co_await eng::WaitSeconds(CLOSE_DELAY);
    OnClosePrizePopUpPressed();
}

void PopUpPrizeBox::OpenAnimFinished() {
    // Never below zero: a negative count would make a later opening look finished while it is
    // still playing.
    if (m_cellsWaitingToOpenFinish > 0) --m_cellsWaitingToOpenFinish;
}

void PopUpPrizeBox::OnMoreKeysPressed() {
    if (m_closed) return;
    const auto settings = BoxSettings();
    const eng::Handle<PopUpPrizeBox> self(*this);
    // Shown without waiting for the no-thanks delay, so there is a way out even if neither ad
    // callback arrives.
    SetActive(m_closeButton, true);
    Zorvel::ShowRewardAd(
        settings ? settings->adLocation.value_or("") : std::string(),
        [self] {
            if (PopUpPrizeBox* popup = self.Get()) popup->OnAdSuccess();
        },
        [self] {
            if (PopUpPrizeBox* popup = self.Get()) popup->OnAdFailed();
        });
}

void PopUpPrizeBox::OnAdSuccess() {
    // A key index of 0 or more means keys are still in hand, so a repeated success for the same
    // offer gives nothing more.
    if (m_closed || m_keyIndex >= 0 || m_numberOfRewardVideosWatched >= MAX_REWARD_VIDEOS) return;
    ++m_numberOfRewardVideosWatched;
    // OfferMoreKeys may still be waiting to show the close button; left running, it would show it
    // while there are keys to use.
    StopRoutine(m_closeDelay);
    SetActive(m_moreKeys, false);
    SetActive(m_closeButton, false);
    // The index counts down to 0, so 2 stands for three keys.
    m_keyIndex = NUMBER_OF_KEYS - 1;
    for (const auto& handle : m_keys)
        if (PrizeBoxKeyCell* key = handle.Get()) key->ShowKey();
}

void PopUpPrizeBox::OnAdFailed() {
    SetActive(m_closeButton, true);
}

void PopUpPrizeBox::OnClosePrizePopUpPressed() {
    if (m_closed) return;
    // Set before anything is paid, so a second press or a late ad result finds the box closed.
    m_closed = true;
    StopRoutine(m_closeDelay);
    // Moves the saved start in the prize order on by the chests opened, the cosmetic's included:
    // from 9 with 6 opened it becomes 15, where the next box begins.
    Zorvel::IncrementAndSetInt(PrizeManager::PRIZE_BOX_CURRENT_INDEX_KEY, m_unlockIndex);
    ZVCore::Umbrella::GameCoreAccess* core = ZVCore::Umbrella::GameCore();
    ZVCore::Umbrella::GameCoreAccess::BankAccess* bank = core ? core->Bank() : nullptr;
    if (ZVGameCore::BaseBank* wallet = bank ? bank->BaseBank() : nullptr)
        wallet->AddMoney(m_prizeMoney, "none", "collect", {});
    if (m_clientIDOfUnlock.empty()) {
        Zorvel::IncrementAndSetInt(PrizeManager::VISITS_NO_COSMETIC_KEY, 1);
    } else {
        Zorvel::SetInt(PrizeManager::VISITS_NO_COSMETIC_KEY, 0);
        CosmeticManager::UnlockItemWithClientID(m_clientIDOfUnlock, true);
    }
    // Raised only at the close, so prizes and the cosmetic's position are worked out from the
    // visits before this one: the first box uses 0.
    Zorvel::IncrementAndSetInt(PrizeManager::VISITS_KEY, 1);
    Zorvel::SetInt(PrizeManager::PRIZE_BOX_KEYS_KEY, 0);
    Zorvel::Save();
    Close(true);
}

void PopUpPrizeBox::OnDestroy() {
    PopUpBase::OnDestroy();
    PopUpClosed.Raise(!m_clientIDOfUnlock.empty(), static_cast<std::int64_t>(m_prizeMoney));
    // Cleared after the event, so a listener that calls PrizeManager::TryDoUnlockFlow is still
    // refused.
    s_isShowing = false;
    StopRoutine(m_wiggles);
    StopRoutine(m_closeDelay);
}

} // namespace ZVGameplay

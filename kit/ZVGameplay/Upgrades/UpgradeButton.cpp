/*
 * Drives the button of one upgrade and buys its next level, either with coins or for a rewarded
 * ad. Refresh redraws the button from UpgradeManager; it runs on enable, on money changes and
 * after a purchase. m_costType decides what a press does: MONEY spends the cost that Refresh last
 * stored, VIDEO shows an ad. Two counters, saved per upgrade, record how often it was affordable
 * or not, and they steer the hint arrow and the ad offer.
 */
#include "kit/ZVGameplay/Upgrades/UpgradeButton.hpp"

#include "engine/core/Object.hpp"
#include "engine/device/Random.hpp"
#include "engine/ui/UIButton.hpp"
#include "engine/ui/UIText.hpp"
#include "kit/ZVCore/UI/UIAnimator.hpp"
#include "kit/ZVCore/Umbrella/CoreAccess.hpp"
#include "kit/ZVCore/Umbrella/GameCoreAccess.hpp"
#include "kit/ZVCore/Umbrella/Umbrella.hpp"
#include "kit/ZVCore/UseStats/UseStatsManager.hpp"
#include "kit/ZVCore/Zorvel/CompositeFormat.hpp"
#include "kit/ZVCore/Zorvel/SoundListClip.hpp"
#include "kit/ZVCore/Zorvel/Zorvel.hpp"
#include "kit/ZVGameCore/BaseBank.hpp"
#include "kit/ZVGameCore/GameCoreEvents.hpp"
#include "kit/ZVGameplay/Upgrades/UpgradeManager.hpp"

namespace ZVGameplay {
namespace {

using ZVCore::Zorvel;

ZVGameCore::BaseBank* Wallet() {
    ZVCore::Umbrella::GameCoreAccess* core = ZVCore::Umbrella::GameCore();
    ZVCore::Umbrella::GameCoreAccess::BankAccess* bank = core ? core->Bank() : nullptr;
    return bank ? bank->BaseBank() : nullptr;
}

// Without stats the count is 0, so an offer that requires games played this boot isn't made.
int GamesThisBoot() {
    ZVCore::Umbrella::CoreAccess* core = ZVCore::Umbrella::Core();
    const ZVCore::UseStatsManager* stats = core ? core->GetUseStats() : nullptr;
    return stats ? stats->GetNumberOfPlaysThisBoot() : 0;
}

void SetText(const eng::Handle<eng::UIText>& text, std::string value) {
    if (eng::UIText* label = text.Get()) label->SetText(std::move(value));
}

} // namespace

void UpgradeButton::OnCreate() {
    const eng::Handle<UpgradeButton> self(*this);
    // The number beside each token names its event, 0 for money and 1 for game start, so that
    // OnDestroy hands the token back to the right one.
    m_tokens.emplace_back(0, ZVGameCore::GameCoreEvents::MoneyValueChanged.Subscribe(
                                 [self](std::int64_t, const std::string&, std::int64_t) {
                                     if (UpgradeButton* button = self.Get()) button->Refresh();
                                 }));
    m_tokens.emplace_back(1, ZVGameCore::GameCoreEvents::GameStarted.Subscribe([self] {
        if (UpgradeButton* button = self.Get()) button->OnGameStarted();
    }));
}

void UpgradeButton::OnDestroy() {
    for (const auto& [which, token] : m_tokens) {
        if (which == 0)
            ZVGameCore::GameCoreEvents::MoneyValueChanged.Unsubscribe(token);
        else
            ZVGameCore::GameCoreEvents::GameStarted.Unsubscribe(token);
    }
    m_tokens.clear();
}

void UpgradeButton::OnEnable() {
    if (UpgradeManager::IsRegistered(m_type)) Refresh();
}

void UpgradeButton::OnFirstFrame() {
    // An upgrade not registered by now gets no name, order or ad offer from here; a later Refresh
    // fills in only level, cost and value.
    if (!UpgradeManager::IsRegistered(m_type)) return;
    SetText(m_name, UpgradeManager::GetName(m_type));
    // A negative order, the default, leaves the button where the scene put it.
    if (const int order = UpgradeManager::GetOrder(m_type); order >= 0) Owner().SetSiblingIndex(order);
    // Replaces the key with its text in place, so it must happen once only and before the Refresh
    // below formats the level with it.
    if (UpgradeManager::Localised()) m_levelString = Zorvel::GetLocalisedText(m_levelString);
    if (Balance() >= UpgradeManager::GetCost(m_type)) Zorvel::IncrementAndSetInt(AFFORD_COUNT_KEY, 1, m_type);
    // Comes before Refresh, which leaves the look and the press state alone once the offer has set
    // VIDEO.
    if (!UpgradeManager::GetCostAdLocation(m_type).empty()) TryVideoOffer();
    Refresh();
}

std::int64_t UpgradeButton::Balance() const {
    ZVGameCore::BaseBank* wallet = Wallet();
    return wallet ? wallet->FetchCurrentMoney({}) : 0;
}

void UpgradeButton::PlayState(std::string_view state) const {
    if (ZVCore::UIAnimator* animator = m_uiAnimator.Get()) animator->PlayAnimation(state);
}

void UpgradeButton::PlayAffordState() const {
    // Compares with the cost stored by the last Refresh, so after a level change Refresh has to
    // run first.
    PlayState(Balance() >= m_upgradeCost ? ANIM_DEFAULT : ANIM_DISABLED);
}

void UpgradeButton::SetInteractable(bool interactable) const {
    if (eng::UIButton* button = m_button.Get()) button->SetInteractable(interactable);
}

// Counts the times the player came up short and offers an ad once the target is reached. With a
// target of 2, the first shortfall saves 1 and does nothing, the second saves 2 and makes the
// offer. Being able to pay sets the count back to 0, and a negative target turns the offer off.
void UpgradeButton::TryVideoOffer() {
    // Returns before counting, so shortfalls in the first games of a boot don't add up.
    if (GamesThisBoot() < UpgradeManager::GetGamesPlayedThisBootForVideoReward(m_type)) return;
    if (Balance() >= UpgradeManager::GetCost(m_type)) {
        Zorvel::SetInt(UNAFFORD_COUNT_KEY, 0, m_type);
        return;
    }
    const int count = Zorvel::IncrementAndSetInt(UNAFFORD_COUNT_KEY, 1, m_type);
    const int target = UpgradeManager::GetCantAffordVideoRewardTarget(m_type);
    if (target >= 0 && count >= target) OfferVideo();
}

// The button stays in VIDEO until OnVideoSuccess puts it back to MONEY; money coming in doesn't
// end the offer.
void UpgradeButton::OfferVideo() {
    PlayState(ANIM_VIDEO_REWARD);
    m_costType = CostType::VIDEO;
    SetInteractable(true);
    Zorvel::IncreaseRewardAdOfferedCount();
}

void UpgradeButton::Refresh() {
    if (!UpgradeManager::IsRegistered(m_type)) return;
    const int level = UpgradeManager::GetLevel(m_type);
    // The stored level starts at 0 but reads one higher, so level 0 shows as 1. The largest int is
    // shown as it is, since adding 1 would overflow.
    const ZVCore::FormatArg levelArg(level < std::numeric_limits<int>::max() ? level + 1 : level);
    SetText(m_level,
            ZVCore::FormatComposite(m_levelString, std::span<const ZVCore::FormatArg>(&levelArg, 1)));
    // Kept for PurchaseWithCoins, which charges this stored cost and so the one on display.
    m_upgradeCost = UpgradeManager::GetCost(m_type);
    SetText(m_cost, UpgradeManager::GetCostFormatted(
                        m_type, -1, m_costValueFormat.empty() ? "#,##0" : m_costValueFormat));
    SetText(m_value, UpgradeManager::GetValueFormatted(m_type));
    const bool atCap = UpgradeManager::IsAtLevelCap(m_type);
    const bool affordable = Balance() >= m_upgradeCost;
    UpdateHintArrow(atCap, affordable);
    // Runs after the normal texts and overwrites them. It also overrides an open ad offer, as a
    // capped upgrade can't be bought either way.
    if (atCap) {
        const std::string max = Zorvel::GetLocalisedText(TEXT_MAX);
        SetText(m_level, max);
        SetText(m_cost, max);
        SetInteractable(false);
        PlayState(ANIM_MAX);
    } else if (m_costType == CostType::MONEY) {
        // Only in MONEY: an ad offer has to stay pressable although the coins don't suffice.
        SetInteractable(affordable);
        PlayState(affordable ? ANIM_DEFAULT : ANIM_DISABLED);
    }
}

// Shows the arrow by one of two rules. With a hint count of 3 it appears once three affordable
// first frames have been counted, and a coin purchase starts that count again. With -1 it shows
// whenever the upgrade is affordable, until the first coin purchase.
void UpgradeButton::UpdateHintArrow(bool atCap, bool affordable) {
    eng::Object* arrow = m_FTUEUpgradeArrow.Get();
    if (!arrow) return;
    if (atCap || !affordable) {
        arrow->SetActive(false);
        return;
    }
    const int hintAfter = UpgradeManager::GetAttemptsWhilstAvailableBeforeUpgradeHint(m_type);
    if (hintAfter != -1) {
        // During an ad offer the arrow keeps its last state.
        if (m_costType == CostType::VIDEO) return;
        arrow->SetActive(Zorvel::GetInt(AFFORD_COUNT_KEY, 0, m_type) >= hintAfter);
        return;
    }
    arrow->SetActive(!Zorvel::GetBool(PURCHASED_KEY, false, m_type));
}

void UpgradeButton::OnPress() {
    if (!UpgradeManager::IsRegistered(m_type) || UpgradeManager::IsAtLevelCap(m_type)) return;
    if (m_costType != CostType::VIDEO) {
        PurchaseWithCoins();
        return;
    }
    const eng::Handle<UpgradeButton> self(*this);
    Zorvel::ShowRewardAd(
        UpgradeManager::GetCostAdLocation(m_type),
        [self] {
            if (UpgradeButton* button = self.Get()) button->OnVideoSuccess();
        },
        [self] {
            // Only redraws: m_costType is still VIDEO, so the offer stands and can be pressed
            // again.
            if (UpgradeButton* button = self.Get()) button->Refresh();
        });
}

// Takes the money first and raises the level only if that worked. Refresh has to follow Upgrade,
// because it reads the new level and stores the next cost.
void UpgradeButton::PurchaseWithCoins() {
    ZVGameCore::BaseBank* wallet = Wallet();
    if (!wallet || !wallet->Purchase(m_upgradeCost, {}, {})) {
        // The next Refresh that finds enough money enables the button again.
        SetInteractable(false);
        return;
    }
    ZVCore::PlaySoundListClip(&ZVAudio::AudioSoundList::UpgradeButton, true);
    Zorvel::SetInt(AFFORD_COUNT_KEY, 0, m_type);
    SpawnPressEffect();
    UpgradeManager::Upgrade(m_type, false);
    Zorvel::SetInt(UNAFFORD_COUNT_KEY, 0, m_type);
    Zorvel::SetBool(PURCHASED_KEY, true, m_type);
    Refresh();
    if (UpgradeManager::IsAtLevelCap(m_type)) {
        PlayState(ANIM_MAX);
        return;
    }
    PlayAffordState();
    // An ad can follow a purchase directly, but only when the next level is too expensive. The
    // draw starts at 0 and must be below the chance, so a chance of 0 never makes the offer.
    const bool nextAffordable = Balance() >= UpgradeManager::GetCost(m_type);
    if (!nextAffordable && UpgradeManager::GetFreeUpgradeAfterUpgrading(m_type) &&
        eng::Random::Range(0, 100) < UpgradeManager::GetFreeUpgradeAfterUpgradingChance(m_type) &&
        !UpgradeManager::GetCostAdLocation(m_type).empty())
        OfferVideo();
}

void UpgradeButton::OnVideoSuccess() {
    // The cap may have been reached while the ad played.
    if (UpgradeManager::IsAtLevelCap(m_type)) {
        Refresh();
        return;
    }
    Zorvel::SetInt(UNAFFORD_COUNT_KEY, 0, m_type);
    UpgradeManager::Upgrade(m_type, true);
    // Must be set before Refresh, which updates the press state and animation only in MONEY.
    m_costType = CostType::MONEY;
    Refresh();
    if (!UpgradeManager::IsAtLevelCap(m_type)) PlayAffordState();
    SpawnPressEffect();
}

// Drops the shortfall count behind an offer still open when a game starts, so TryVideoOffer has to
// count up from 1 again. With a persisting ad the count is kept.
void UpgradeButton::OnGameStarted() {
    if (!UpgradeManager::IsRegistered(m_type)) return;
    if (!UpgradeManager::GetAdPersists(m_type) && m_costType == CostType::VIDEO)
        Zorvel::SetInt(UNAFFORD_COUNT_KEY, 0, m_type);
}

void UpgradeButton::SpawnPressEffect() {
    if (!m_onPressVFX) return;
    if (eng::Object* effect = m_onPressVFX->Instantiate(&Owner())) {
        effect->SetActive(true);
        eng::Destroy(effect, static_cast<float>(VFX_PRESS_SPAWN_TIME));
    }
}

void UpgradeButton::PlayPressAnim() {
    const eng::Handle<UpgradeButton> self(*this);
    ZVCore::UIAnimator* animator = m_uiAnimator.Get();
    if (!animator) return;
    // Back to the afford state only when the press played out: a state that replaced it (the cap, a
    // second press) stays.
    const eng::Handle<ZVCore::UIAnimator> weak(*animator);
    // The number this press will have, as PlayAnimation is expected to raise the count by one.
    // From 4, this press is 5; a second press makes it 6, and the first callback then finds 6
    // instead of 5 and leaves the animation alone.
    const std::uint64_t play = animator->PlayCount() + 1;
    animator->PlayAnimation(ANIM_PRESS, [self, weak, play] {
        const ZVCore::UIAnimator* anim = weak.Get();
        if (UpgradeButton* button = self.Get(); button && anim && anim->PlayCount() == play)
            button->PlayAffordState();
    });
}

} // namespace ZVGameplay

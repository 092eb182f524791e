// The button of one upgrade: its level, cost, name and benefit, bought with coins from the wallet, or,
// under the settings' rules, offered for a rewarded ad instead. At an external cap it shows the max
// state and cannot be pressed. Needs eng_ui, zv_core (Zorvel, UIAnimator) and the wallet.
#pragma once

#include "engine/core/Component.hpp"
#include "engine/core/Handle.hpp"
#include "engine/events/Event.hpp"
#include "engine/scenes/Template.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace eng {
class UIButton;
class UIText;
} // namespace eng
namespace ZVCore {
class UIAnimator;
}

namespace ZVGameplay {

class UpgradeButton : public eng::Component {
public:
    enum class CostType { MONEY = 0, VIDEO = 1 };

    static constexpr double VFX_PRESS_SPAWN_TIME = 1.0;
    static constexpr const char* UNAFFORD_COUNT_KEY = "upgrade_unafford_cost";
    static constexpr const char* AFFORD_COUNT_KEY = "upgrade_afford_cost";
    static constexpr const char* PURCHASED_KEY = "upgrade_purchased";
    static constexpr const char* TEXT_MAX = "UpgradeButtons.Max";
    static constexpr const char* ANIM_DEFAULT = "Default";
    static constexpr const char* ANIM_VIDEO_REWARD = "VideoReward";
    static constexpr const char* ANIM_DISABLED = "Disabled";
    static constexpr const char* ANIM_MAX = "Max";
    static constexpr const char* ANIM_PRESS = "Press";

    // Editor-set.
    std::string m_type;
    std::string m_levelString = "Level {0}";
    eng::Handle<eng::UIText> m_level;
    eng::Handle<eng::UIText> m_cost;
    eng::Handle<eng::UIText> m_name;
    eng::Handle<eng::UIText> m_value;
    eng::Handle<eng::UIButton> m_button;
    eng::Handle<eng::Object> m_FTUEUpgradeArrow;
    eng::Handle<ZVCore::UIAnimator> m_uiAnimator;
    std::optional<eng::Template> m_onPressVFX;
    std::string m_costValueFormat;

    // Bound to the button.
    void OnPress();
    void Refresh();
    void PlayPressAnim();

    [[nodiscard]] CostType GetCostType() const noexcept { return m_costType; }
    [[nodiscard]] std::int64_t UpgradeCost() const noexcept { return m_upgradeCost; }

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnFirstFrame() override;
    void OnDestroy() override;

private:
    void TryVideoOffer();
    void OfferVideo();
    void PurchaseWithCoins();
    void OnVideoSuccess();
    void OnGameStarted();
    void SpawnPressEffect();
    void PlayState(std::string_view state) const;
    void PlayAffordState() const;
    void SetInteractable(bool interactable) const;
    void UpdateHintArrow(bool atCap, bool affordable);
    [[nodiscard]] std::int64_t Balance() const;

    std::int64_t m_upgradeCost = 0;
    CostType m_costType = CostType::MONEY;
    std::vector<std::pair<int, eng::EventToken>> m_tokens;
};

} // namespace ZVGameplay

// An ad embedded in a screen: asks the display for the "Ambient" location whenever it is enabled and plays
// it continuously through the CrossPromotion on its object while the location's rules allow. Needs the
// player and the facade's cross-promotion area.
#pragma once

#include "engine/core/Component.hpp"
#include "engine/core/Handle.hpp"
#include "kit/ZVCrossPromotion/UI/CrossPromotion.hpp"

#include <optional>
#include <string>
#include <vector>

namespace ZVCrossPromotion {

class CrossPromotionLocation;

namespace UI {

class CrossPromotionAmbient : public eng::Component {
public:
    // Editor-set: objects switched with the ad; handed to the player at the first start.
    std::vector<VisualDependency> m_visualDependencies;

    // No dependencies keeps the ones set in the template.
    void Init(CrossPromotionLocation* crossPromoLocation, std::string analyticsLocation,
              std::optional<std::vector<VisualDependency>> dependencies);
    void PressedButton();

    [[nodiscard]] CrossPromotionLocation* Location() const noexcept { return m_crossPromoLocation; }
    [[nodiscard]] const std::string& AnalyticsLocation() const noexcept { return m_analyticsLocation; }
    [[nodiscard]] CrossPromotion* Player() const noexcept { return m_crossPromotion.Get(); }

protected:
    void OnEnable() override;
    void OnFirstFrame() override;

private:
    void StartStep();

    eng::Handle<CrossPromotion> m_crossPromotion;
    CrossPromotionLocation* m_crossPromoLocation = nullptr;
    std::string m_analyticsLocation;
    bool m_started = false;
    bool m_playerInitialised = false;
};

} // namespace UI
} // namespace ZVCrossPromotion

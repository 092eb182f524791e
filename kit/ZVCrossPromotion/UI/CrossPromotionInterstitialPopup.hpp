// A popup that plays one ad of the interstitial location, with a close button that only works after the
// location's delay (counted in real time, so a paused game still counts it down). On destruction it
// reports the location to the cross-promotion-shown and ad-shown events. Needs the popup base and the
// player.
#pragma once

#include "engine/core/Handle.hpp"
#include "kit/ZVCore/UI/PopUpBase.hpp"

#include <string>

namespace eng {
class Object;
class UIText;
} // namespace eng

namespace ZVCrossPromotion {

class CrossPromotionLocation;

namespace UI {

class CrossPromotion;

class CrossPromotionInterstitialPopup : public ZVCore::PopUpBase {
public:
    // Editor-set.
    eng::Handle<eng::UIText> m_closeButtonTimerText;
    eng::Handle<eng::Object> m_closeButtonIconObject;
    eng::Handle<eng::Object> m_closeButtonTimerObject;

    CrossPromotionInterstitialPopup* Init(CrossPromotionLocation* crossPromotionLocation,
                                          std::string analitycsLocation);
    void ConfigureCloseButton(const CrossPromotionLocation* location);
    void ShowCloseButtonTimer(bool showTimer);
    void PressedAdd();
    void PressedX();

    [[nodiscard]] CrossPromotion* Player() const noexcept { return m_crossPromotion.Get(); }
    [[nodiscard]] const std::string& AnalyticsLocation() const noexcept { return m_analyticsLocation; }
    [[nodiscard]] float CloseButtonTimer() const noexcept { return m_closeButtonTimer; }

protected:
    void OnFirstFrame() override;
    void OnUpdate() override;
    void OnDestroy() override;

private:
    void ShowTimerText();

    eng::Handle<CrossPromotion> m_crossPromotion;
    std::string m_analyticsLocation;
    float m_closeButtonTimer = 0.0f;
    std::string m_locationName;
};

} // namespace UI
} // namespace ZVCrossPromotion

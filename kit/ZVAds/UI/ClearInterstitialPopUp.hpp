// The cover under an interstitial: when no ad appeared the player closes it, which ends the request. At
// most one is on screen. Needs the core's popup base.
#pragma once

#include "kit/ZVCore/UI/PopUpBase.hpp"

namespace ZVAds::UI {

class ClearInterstitialPopUp : public ZVCore::PopUpBase {
public:
    // Closes the registered one, if any.
    static void ClosePopUp();
    // Its close button.
    void OnClosePressed();
    [[nodiscard]] static ClearInterstitialPopUp* Current();

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    static eng::Handle<ClearInterstitialPopUp> s_thisPopup;
    static const eng::ResetHookId s_resetHook;
};

} // namespace ZVAds::UI

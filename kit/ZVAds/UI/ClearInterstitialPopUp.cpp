/*
 * Keeps one registered cover in a static handle: creating another closes the previous one, and
 * ClosePopUp and Current work on whichever is registered.
 */
#include "kit/ZVAds/UI/ClearInterstitialPopUp.hpp"

namespace ZVAds::UI {

eng::Handle<ClearInterstitialPopUp> ClearInterstitialPopUp::s_thisPopup;
const eng::ResetHookId ClearInterstitialPopUp::s_resetHook =
    eng::StaticRegistry::Register("ZVAds.ClearInterstitialPopUp", [] { s_thisPopup = {}; });

void ClearInterstitialPopUp::OnCreate() {
    if (ClearInterstitialPopUp* previous = s_thisPopup.Get(); previous && previous != this)
        previous->Close(false);
    s_thisPopup = *this;
}

void ClearInterstitialPopUp::OnDestroy() {
    PopUpBase::OnDestroy();
    // A replaced cover may be destroyed after its successor registered, so only the registered one
    // clears the handle.
    if (s_thisPopup.Get() == this) s_thisPopup = {};
}

void ClearInterstitialPopUp::ClosePopUp() {
    if (ClearInterstitialPopUp* popup = s_thisPopup.Get()) popup->Close(false);
}

void ClearInterstitialPopUp::OnClosePressed() {
    // Unregistered first, so a ClosePopUp call during the closing finds nothing to close.
    if (s_thisPopup.Get() == this) s_thisPopup = {};
    Close(true);
}

ClearInterstitialPopUp* ClearInterstitialPopUp::Current() {
    return s_thisPopup.Get();
}

} // namespace ZVAds::UI

/*
 * Plays one ad in a popup and counts down until the close icon takes the place of the timer. Init
 * stores the player, the delay and the location name, and must come before the first frame, where
 * a missing player or a location that cannot show closes the popup at once. A failed ad, a press
 * on the ad and a press on X all go through Close(true). The played callback is null, so nothing
 * here closes the popup when the ad ends normally.
 */
#include "kit/ZVCrossPromotion/UI/CrossPromotionInterstitialPopup.hpp"

#include "engine/core/Object.hpp"
#include "engine/time/Time.hpp"
#include "engine/ui/UIText.hpp"
#include "kit/ZVAds/AdEvents.hpp"
#include "kit/ZVCore/Zorvel/SoundListClip.hpp"
#include "kit/ZVCrossPromotion/CrossPromotionLocation.hpp"
#include "kit/ZVCrossPromotion/UI/CrossPromotion.hpp"

#include <cmath>
#include <utility>

namespace ZVCrossPromotion::UI {

CrossPromotionInterstitialPopup*
CrossPromotionInterstitialPopup::Init(CrossPromotionLocation* crossPromotionLocation,
                                      std::string analitycsLocation) {
    m_analyticsLocation = std::move(analitycsLocation);
    if (CrossPromotion* player = GetComponent<CrossPromotion>()) {
        m_crossPromotion = *player;
        player->Initialize(crossPromotionLocation, {});
    }
    ConfigureCloseButton(crossPromotionLocation);
    // The name is copied because OnDestroy reports it and then needs no location pointer.
    m_locationName = crossPromotionLocation ? crossPromotionLocation->Name() : std::string();
    return this;
}

void CrossPromotionInterstitialPopup::ConfigureCloseButton(const CrossPromotionLocation* location) {
    m_closeButtonTimer = location ? location->GetDelayBeforeClose() : 0.0f;
    // A missing location counts as a delay of 0, which shows the icon right away.
    if (m_closeButtonTimer <= 0.0f) {
        ShowCloseButtonTimer(false);
        return;
    }
    ShowCloseButtonTimer(true);
    ShowTimerText();
}

void CrossPromotionInterstitialPopup::ShowCloseButtonTimer(bool showTimer) {
    if (eng::Object* timer = m_closeButtonTimerObject.Get()) timer->SetActive(showTimer);
    if (eng::Object* icon = m_closeButtonIconObject.Get()) icon->SetActive(!showTimer);
}

void CrossPromotionInterstitialPopup::ShowTimerText() {
    // Rounding up keeps the text from reading 0 while time is left: 2.1 s shows "3" and 0.2 s
    // shows "1".
    if (eng::UIText* text = m_closeButtonTimerText.Get())
        text->SetText(std::to_string(static_cast<int>(std::ceil(m_closeButtonTimer))));
}

void CrossPromotionInterstitialPopup::OnUpdate() {
    const eng::Object* timer = m_closeButtonTimerObject.Get();
    // The timer object's active state doubles as the running flag: once
    // ShowCloseButtonTimer(false) has switched it off, later frames stop here.
    if (!timer || !timer->ActiveSelf()) return;
    m_closeButtonTimer -= eng::Time::UnscaledDeltaTime();
    if (m_closeButtonTimer <= 0.0f)
        ShowCloseButtonTimer(false);
    else
        ShowTimerText();
}

void CrossPromotionInterstitialPopup::OnFirstFrame() {
    CrossPromotion* player = m_crossPromotion.Get();
    if (!player || !player->Location() || !player->Location()->CanShow()) {
        Close(true);
        return;
    }
    // The failure may arrive after the popup is destroyed, so the callback goes through a handle.
    const eng::Handle<CrossPromotionInterstitialPopup> self(*this);
    player->PlayAd(
        nullptr,
        [self] {
            if (CrossPromotionInterstitialPopup* popup = self.Get()) popup->Close(true);
        },
        false);
}

void CrossPromotionInterstitialPopup::PressedAdd() {
    if (CrossPromotion* player = m_crossPromotion.Get()) player->PressedAdd();
    Close(true);
}

void CrossPromotionInterstitialPopup::PressedX() {
    ZVCore::PlaySoundListClip(&ZVAudio::AudioSoundList::ButtonNegative);
    Close(true);
}

void CrossPromotionInterstitialPopup::OnDestroy() {
    PopUpBase::OnDestroy();
    ZVAds::AdEvents::SendCrossPromotionAdShownEvent(m_locationName);
    ZVAds::AdEvents::SendAdShownEvent(m_locationName);
}

} // namespace ZVCrossPromotion::UI

// The ads area's templates: the clear-interstitial cover (a close button for when no ad appeared), the
// rewarded-ad blocker (a "loading" cover), the ad-break popup (coins for watching, or a rewarded video
// instead) and the banner backdrop.
#include "content/templates/KitTemplates.hpp"
#include "content/templates/PopupParts.hpp"

#include "engine/core/Handle.hpp"
#include "engine/core/Object.hpp"
#include "engine/scenes/Templates.hpp"
#include "engine/ui/UIImage.hpp"
#include "engine/ui/UIRect.hpp"
#include "game/Misc/LocalisationKeys.hpp"
#include "kit/ZVAds/UI/AdBreakPopup.hpp"
#include "kit/ZVAds/UI/BannerBackgroundScaler.hpp"
#include "kit/ZVAds/UI/ClearInterstitialPopUp.hpp"
#include "kit/ZVAds/UI/RewardAdBlocker.hpp"

namespace content {
namespace {

using ZVAds::UI::AdBreakPopup;

// The message and the button go on the panel that BuildPopupFrame hands back, while the component
// sits on the root. The button is the one way out built here, and its press is passed on to
// OnClosePressed.
eng::Object& BuildClearInterstitial() {
    eng::Object* panel = nullptr;
    eng::Object& root = BuildPopupFrame("ClearInterstitialPopUp", panel);
    auto& popup = root.AddComponent<ZVAds::UI::ClearInterstitialPopUp>();
    AddPopupMessage(*panel, Text(LocalisationKeys::PopupClearInterstitial_AdNotLoaded));
    // The callback keeps a handle rather than a reference, so a press that arrives after the popup
    // is destroyed finds null and does nothing.
    const eng::Handle<ZVAds::UI::ClearInterstitialPopUp> target(popup);
    AddPopupButton(*panel, "CloseButton", Text(LocalisationKeys::Generic_Continue).c_str(), [target] {
        if (ZVAds::UI::ClearInterstitialPopUp* clear = target.Get()) clear->OnClosePressed();
    });
    return root;
}

// There is no button on this cover, so the player cannot dismiss it; whatever shows it has to take
// it away again.
eng::Object& BuildRewardAdBlocker() {
    eng::Object* panel = nullptr;
    eng::Object& root = BuildPopupFrame("RewardAdBlocker", panel);
    root.AddComponent<ZVAds::UI::RewardAdBlocker>();
    // The text is looked up when the builder runs, not when it is registered, so it follows the
    // language loaded at that moment.
    AddPopupMessage(*panel, Text(LocalisationKeys::RewardAdBlocker_Loading));
    return root;
}

eng::Object& BuildAdBreakPopup() {
    eng::Object* panel = nullptr;
    eng::Object& root = BuildPopupFrame("AdBreakPopup", panel);
    auto& popup = root.AddComponent<AdBreakPopup>();
    // The popup is given the frame's own background image, which BuildPopupFrame puts on the root,
    // so the popup can change the backdrop itself.
    popup.m_adBreakPopUpBackgroundImage = root.GetComponent<eng::UIImage>();
    // The text starts empty and is kept on the popup, which knows the reward only later.
    popup.m_interstitialRewardText = AddPopupMessage(*panel, "");
    const eng::Handle<AdBreakPopup> target(popup);
    eng::Object& collect = AddPopupButton(
        *panel, "CollectButton", Text(LocalisationKeys::AdBreakPopup_CollectButton).c_str(), [target] {
            if (AdBreakPopup* p = target.Get()) p->OnCollectButtonPressed();
        });
    popup.m_collectButton = collect;
    // All three buttons start hidden and are stored on the popup, so it can show just those that
    // fit the kind of break. A new button should start the same way, or it would be visible before
    // the popup has chosen.
    collect.SetActive(false);
    eng::Object& reward =
        AddPopupButton(*panel, "RewardButton", Text(LocalisationKeys::Generic_WatchVideo).c_str(),
                       [target] {
                           if (AdBreakPopup* p = target.Get()) p->OnRewardAdButtonPressed();
                       },
                       {-200.0f, 110.0f});
    popup.m_rewardButton = reward;
    reward.SetActive(false);
    eng::Object& noThanks =
        AddPopupButton(*panel, "NoThanksButton", Text(LocalisationKeys::AdBreakPopup_NoThanks).c_str(),
                       [target] {
                           if (AdBreakPopup* p = target.Get()) p->OnNoThanksButtonPressed();
                       },
                       {200.0f, 110.0f});
    popup.m_noThanksButton = noThanks;
    noThanks.SetActive(false);
    return root;
}

// The anchors span the full width of the bottom edge and the pivot lies on that edge, so any
// height given later grows upwards from the bottom of the screen. No height is set here; that is
// left to the scaler component.
eng::Object& BuildBannerBackground() {
    eng::Object& root = eng::Object::Create("BannerBackground");
    // Persistent, so the backdrop outlives scene changes.
    root.SetPersistent(true);
    eng::UIRect& rect = eng::UIRect::Of(root);
    rect.SetAnchors({0.0f, 0.0f}, {1.0f, 0.0f});
    rect.SetPivot({0.5f, 0.0f});
    root.AddComponent<eng::UIImage>().SetColour({0.0f, 0.0f, 0.0f, 1.0f});
    root.AddComponent<ZVAds::UI::BannerBackgroundScaler>();
    return root;
}

} // namespace

// The builders are passed as functions and not called here, so their text lookups wait until a
// popup is built.
void RegisterAdTemplates() {
    eng::Templates::Register(CLEAR_INTERSTITIAL_TEMPLATE, BuildClearInterstitial);
    eng::Templates::Register(REWARD_AD_BLOCKER_TEMPLATE, BuildRewardAdBlocker);
    eng::Templates::Register(AD_BREAK_POPUP_TEMPLATE, BuildAdBreakPopup);
    eng::Templates::Register(BANNER_BACKGROUND_TEMPLATE, BuildBannerBackground);
}

} // namespace content

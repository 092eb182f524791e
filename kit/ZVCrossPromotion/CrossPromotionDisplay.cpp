/*
 * Decides whether an ad may appear and puts it on screen as an ambient component, an interstitial
 * popup or a banner. The delegate supplies templates and location names, and the manager supplies
 * the location whose rules and content each ad uses, so Initialise has to run before the rest.
 * Callers ask a CanShow method first and then call the matching Show method, which does not repeat
 * the check. Some of these questions change saved counters, so they should be asked once per
 * chance to show an ad. Opening an interstitial also stores the time that the cool-down is
 * measured from.
 */
#include "kit/ZVCrossPromotion/CrossPromotionDisplay.hpp"

#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"
#include "engine/device/DeviceProfile.hpp"
#include "engine/ui/Canvas.hpp"
#include "kit/ZVCore/SaveData/KitBuckets.hpp"
#include "kit/ZVCore/Time/TimeUtils.hpp"
#include "kit/ZVCore/Umbrella/CoreAccess.hpp"
#include "kit/ZVCore/Umbrella/Umbrella.hpp"
#include "kit/ZVCrossPromotion/CrossPromotionLocation.hpp"
#include "kit/ZVCrossPromotion/CrossPromotionManager.hpp"
#include "kit/ZVCrossPromotion/UI/CrossPromotionAmbient.hpp"
#include "kit/ZVCrossPromotion/UI/CrossPromotionBanner.hpp"
#include "kit/ZVCrossPromotion/UI/CrossPromotionInterstitialPopup.hpp"

#include <utility>

namespace ZVCrossPromotion {

using ZVCore::BucketCrossPromotion;
using ZVCore::Umbrella;

namespace {

bool IsReachable() {
    return eng::Device::Profile().reachability != eng::Reachability::None;
}

// The fallback must not be null, since a std::string is built from it.
std::string NameOr(const std::optional<std::string>& name, const char* fallback) {
    return name && !name->empty() ? *name : std::string(fallback);
}

} // namespace

// Both pointers are kept without ownership and must outlive their use here. The default names are
// set before the delegate is checked, so the locations have usable names even without one.
void CrossPromotionDisplay::Initialise(IDelegate* del, CrossPromotionManager* crossPromotionManager) {
    m_delegate = del;
    m_crossPromotionManager = crossPromotionManager;
    m_crossPromotionInterstitialLocation = CrossPromotionTypes::INTERSTITIAL;
    m_crossPromotionBootInterstitialLocation = CrossPromotionTypes::BOOT_INTERS;
    m_crossPromotionBannerLocation = CrossPromotionTypes::BANNER;
    if (!m_delegate) return;
    m_crossPromotionInterstitialLocation =
        NameOr(m_delegate->GetCrossPromotionInterstitialLocation(), CrossPromotionTypes::INTERSTITIAL);
    m_crossPromotionBootInterstitialLocation =
        NameOr(m_delegate->GetCrossPromotionBootInterstitialLocation(), CrossPromotionTypes::BOOT_INTERS);
    m_crossPromotionBannerLocation =
        NameOr(m_delegate->GetCrossPromotionBannerLocation(), CrossPromotionTypes::BANNER);
}

bool CrossPromotionDisplay::TryShowCrossPromotionAmbient(eng::Object* containerTransform) {
    if (!m_delegate || !m_crossPromotionManager || !containerTransform) return false;
    // Asked before the template is instantiated, so a refusal leaves no object behind in the
    // container.
    if (!m_crossPromotionManager->CanShowCrossPromotionAtLocation(CrossPromotionTypes::AMBIENT)) return false;
    const eng::Template prefab = m_delegate->GetPrefabCrossPromotionAmbient();
    if (!prefab) return false;
    eng::Object* object = prefab.Instantiate(containerTransform);
    UI::CrossPromotionAmbient* ambient = object ? object->GetComponent<UI::CrossPromotionAmbient>() : nullptr;
    if (!ambient) {
        eng::Log(eng::LogLevel::Error, "crosspromotion", "the ambient template has no ambient component");
        // The instance is already in the container at this point and would stay there without its
        // ad.
        eng::Destroy(object);
        return false;
    }
    ambient->Init(m_crossPromotionManager->GetLocationSettings(CrossPromotionTypes::AMBIENT),
                  AMBIENT_ANALYTICS_LOCATION, std::nullopt);
    return true;
}

// The component already exists here, so no template is needed and this works without a delegate.
bool CrossPromotionDisplay::TryShowCrossPromotionAmbient(UI::CrossPromotionAmbient* ambientBehaviour) {
    if (!m_crossPromotionManager || !ambientBehaviour) return false;
    if (!m_crossPromotionManager->CanShowCrossPromotionAtLocation(CrossPromotionTypes::AMBIENT)) return false;
    ambientBehaviour->Init(m_crossPromotionManager->GetLocationSettings(CrossPromotionTypes::AMBIENT),
                           AMBIENT_ANALYTICS_LOCATION, std::nullopt);
    return true;
}

// The order of the checks decides what uses up the single attempt. A missing template or no
// network returns before the flag is set, so a later call can still succeed; a missing location or
// a refusal by the boot counter comes after it and ends the matter for this display.
bool CrossPromotionDisplay::TryShowBootPromotionInterstitial(Callback onFinish) {
    if (!m_delegate || !m_delegate->GetPrefabCrossPromotionInterstitial()) return false;
    if (!IsReachable() || m_bootCrossPromoInterstititalRequested) return false;
    CrossPromotionLocation* boot =
        m_crossPromotionManager
            ? m_crossPromotionManager->GetLocationSettings(m_crossPromotionBootInterstitialLocation)
            : nullptr;
    m_bootCrossPromoInterstititalRequested = true;
    if (!boot || !boot->CanShow_BootsBetween()) return false;
    return OpenInterstitial(std::move(onFinish), BOOT_ANALYTICS_LOCATION) != nullptr;
}

void CrossPromotionDisplay::ShowCrossPromotionInterstitial(Callback onFinish,
                                                           const std::string& analitycsLocation) {
    // OpenInterstitial takes the callback by move, so a copy is kept for the case where nothing
    // opens. When the popup does open, the copy is dropped uncalled and the popup's own one is
    // left to report the end.
    Callback finish = onFinish;
    if (!OpenInterstitial(std::move(onFinish), analitycsLocation) && finish) finish();
}

// Shared by the boot and the ordinary path, so a boot popup starts the cool-down as well. Without
// a manager the popup still opens and its Init receives a null location.
UI::CrossPromotionInterstitialPopup*
CrossPromotionDisplay::OpenInterstitial(Callback onFinish, const std::string& analitycsLocation) {
    if (!m_delegate) return nullptr;
    const eng::Template prefab = m_delegate->GetPrefabCrossPromotionInterstitial();
    if (!prefab) return nullptr;
    auto* popup =
        ZVCore::PopUpBase::ShowPopup<UI::CrossPromotionInterstitialPopup>(prefab, std::move(onFinish));
    if (!popup) {
        eng::Log(eng::LogLevel::Error, "crosspromotion", "the interstitial popup cannot open");
        return nullptr;
    }
    popup->Init(m_crossPromotionManager
                    ? m_crossPromotionManager->GetLocationSettings(m_crossPromotionInterstitialLocation)
                    : nullptr,
                analitycsLocation);
    // Stored after the popup has opened, so a failed attempt does not start the cool-down.
    if (Umbrella::CoreAccess* core = Umbrella::Core())
        core->SetLong(BucketCrossPromotion::INTERSTITIAL_SHOWN_TIMESTAMP,
                      ZVCore::TimeUtils::GetEpochTimeSeconds());
    return popup;
}

// Not a pure query: a yes from CanShow_AdsBetween resets the location's ad counter. It stands last
// so that the counter is not spent when the network, the location or CanShow has already said no.
bool CrossPromotionDisplay::CanShowCrossPromotionInterstitial() {
    if (!IsReachable() || !m_crossPromotionManager) return false;
    CrossPromotionLocation* location =
        m_crossPromotionManager->GetLocationSettings(m_crossPromotionInterstitialLocation);
    return location && location->CanShow() && location->CanShow_AdsBetween();
}

// Lets interstitials from elsewhere count towards the number of ads required between two cross
// promotions.
void CrossPromotionDisplay::OtherInsterstitialShown() {
    if (!m_crossPromotionManager) return;
    if (CrossPromotionLocation* location =
            m_crossPromotionManager->GetLocationSettings(m_crossPromotionInterstitialLocation))
        location->IncreaseAdsBetweenCounter();
}

// The parameter is in milliseconds and the stored time in seconds. With coolDown 60000 and a popup
// shown at 1000, the answer is true up to and including 1060 and false from 1061. With nothing
// stored, shown is 0 and the elapsed time is the whole epoch time, so an ordinary cool-down is
// long over.
bool CrossPromotionDisplay::IsCrossPromotionCoolingDown() const {
    CrossPromotionLocation* location =
        m_crossPromotionManager
            ? m_crossPromotionManager->GetLocationSettings(m_crossPromotionInterstitialLocation)
            : nullptr;
    const std::int64_t coolDown = location ? location->GetIntParam("coolDown") / 1000 : 0;
    Umbrella::CoreAccess* core = Umbrella::Core();
    const std::int64_t shown =
        core ? core->GetLong(BucketCrossPromotion::INTERSTITIAL_SHOWN_TIMESTAMP, 0) : 0;
    return coolDown >= ZVCore::TimeUtils::GetEpochTimeSeconds() - shown;
}

bool CrossPromotionDisplay::CanShowCrossPromotionBanner() {
    if (!IsReachable() || !m_crossPromotionManager) return false;
    CrossPromotionLocation* location =
        m_crossPromotionManager->GetLocationSettings(m_crossPromotionBannerLocation);
    if (!location) return false;
    if (location->CanShow() && location->CanShow_AdsBetween()) return true;
    // A refused request counts as an ad shown by someone else, so asking again moves the location
    // towards a yes. With adsBetween at 2 and the other conditions met, the counter goes from 0 to
    // 1 to 2 over two refusals and the third request passes.
    location->IncreaseAdsBetweenCounter();
    return false;
}

// The previous banner is removed first, even if the new one then fails. A missing core, canvas,
// delegate, template or component all end as a null banner and take the one failure path.
void CrossPromotionDisplay::ShowCrossPromotionBanner(Callback callback, Callback failCallback) {
    BannerDestroy();
    Umbrella::CoreAccess* core = Umbrella::Core();
    eng::Canvas* canvas = core ? core->GetCanvas() : nullptr;
    const eng::Template prefab = m_delegate ? m_delegate->GetPrefabCrossPromotionBanner() : eng::Template();
    eng::Object* object = canvas && prefab ? prefab.Instantiate(&canvas->Owner()) : nullptr;
    UI::CrossPromotionBanner* banner = object ? object->GetComponent<UI::CrossPromotionBanner>() : nullptr;
    if (!banner) {
        // The caller hears that no banner could play.
        eng::Destroy(object);
        if (failCallback) failCallback();
        return;
    }
    // Stored before Init, so that Banner and BannerDestroy already find this banner if a callback
    // runs during Init.
    m_crossPromotionBanner = banner;
    banner->Init(m_crossPromotionManager
                     ? m_crossPromotionManager->GetLocationSettings(m_crossPromotionBannerLocation)
                     : nullptr,
                 std::move(callback), std::move(failCallback));
}

UI::CrossPromotionBanner* CrossPromotionDisplay::Banner() const noexcept {
    return m_crossPromotionBanner.Get();
}

// Destroys the object that owns the component, not the component alone. With no banner it just
// clears the handle, so it can be called at any time.
void CrossPromotionDisplay::BannerDestroy() {
    if (UI::CrossPromotionBanner* banner = m_crossPromotionBanner.Get()) eng::Destroy(&banner->Owner());
    m_crossPromotionBanner = {};
}

} // namespace ZVCrossPromotion

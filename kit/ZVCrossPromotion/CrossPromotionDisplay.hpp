// Turns the locations' decisions into components on screen: the ambient ad inside a screen's container,
// the interstitial popup (also at boot, at most one attempt per process) with its cool-down and ads-between
// rule, and the one-shot banner. Needs the cross-promotion manager, the popup base and the core facade.
#pragma once

#include "engine/core/Handle.hpp"
#include "engine/scenes/Template.hpp"

#include <functional>
#include <optional>
#include <string>

namespace eng {
class Object;
}

namespace ZVCrossPromotion {

namespace UI {
class CrossPromotionAmbient;
class CrossPromotionBanner;
class CrossPromotionInterstitialPopup;
} // namespace UI

class CrossPromotionManager;

class CrossPromotionDisplay {
public:
    class IDelegate {
    public:
        virtual ~IDelegate() = default;
        [[nodiscard]] virtual eng::Template GetPrefabCrossPromotionAmbient() = 0;
        [[nodiscard]] virtual eng::Template GetPrefabCrossPromotionInterstitial() = 0;
        [[nodiscard]] virtual eng::Template GetPrefabCrossPromotionBanner() = 0;
        // None or empty keeps the default name.
        [[nodiscard]] virtual std::optional<std::string> GetCrossPromotionInterstitialLocation() = 0;
        [[nodiscard]] virtual std::optional<std::string> GetCrossPromotionBootInterstitialLocation() = 0;
        [[nodiscard]] virtual std::optional<std::string> GetCrossPromotionBannerLocation() = 0;
    };

    using Callback = std::function<void()>;

    static constexpr const char* AMBIENT_ANALYTICS_LOCATION = "demo_loc";
    static constexpr const char* BOOT_ANALYTICS_LOCATION = "boot";

    CrossPromotionDisplay() = default;
    CrossPromotionDisplay(const CrossPromotionDisplay&) = delete;
    CrossPromotionDisplay& operator=(const CrossPromotionDisplay&) = delete;

    void Initialise(IDelegate* del, CrossPromotionManager* crossPromotionManager);

    bool TryShowCrossPromotionAmbient(eng::Object* containerTransform);
    bool TryShowCrossPromotionAmbient(UI::CrossPromotionAmbient* ambientBehaviour);
    // False when nothing opened; onFinish then is not called.
    bool TryShowBootPromotionInterstitial(Callback onFinish);
    // onFinish runs when the popup closes, or at once when it cannot open.
    void ShowCrossPromotionInterstitial(Callback onFinish, const std::string& analitycsLocation);
    [[nodiscard]] bool CanShowCrossPromotionInterstitial();
    void OtherInsterstitialShown();
    [[nodiscard]] bool IsCrossPromotionCoolingDown() const;
    [[nodiscard]] bool CanShowCrossPromotionBanner();
    void ShowCrossPromotionBanner(Callback callback, Callback failCallback);
    void BannerDestroy();

    [[nodiscard]] const std::string& InterstitialLocation() const noexcept {
        return m_crossPromotionInterstitialLocation;
    }
    [[nodiscard]] const std::string& BootInterstitialLocation() const noexcept {
        return m_crossPromotionBootInterstitialLocation;
    }
    [[nodiscard]] const std::string& BannerLocation() const noexcept {
        return m_crossPromotionBannerLocation;
    }
    // The banner on screen, or none.
    [[nodiscard]] UI::CrossPromotionBanner* Banner() const noexcept;

private:
    // The popup opened, or none (no delegate, template or canvas).
    UI::CrossPromotionInterstitialPopup* OpenInterstitial(Callback onFinish,
                                                          const std::string& analitycsLocation);

    IDelegate* m_delegate = nullptr;
    CrossPromotionManager* m_crossPromotionManager = nullptr;
    std::string m_crossPromotionInterstitialLocation;
    std::string m_crossPromotionBootInterstitialLocation;
    std::string m_crossPromotionBannerLocation;
    bool m_bootCrossPromoInterstititalRequested = false;
    eng::Handle<UI::CrossPromotionBanner> m_crossPromotionBanner;
};

} // namespace ZVCrossPromotion

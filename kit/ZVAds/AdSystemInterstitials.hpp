// Interstitials: a request at a named location becomes, when ads are on, the pacing allows it and no
// full-screen ad shows, an attempt on cross-promotion, then the winning provider, then cross-promotion as
// a no-fill filler (possibly after the ad-break popup); the one caller is answered exactly once, when the
// ad ends or fails, when the player closes the clear popup after nothing appeared, or at once when the
// request is refused or nothing can end it. Also the splash interstitial of the start-up popup queue and
// the consecutive ("double") interstitial. Needs the pacing, the popups and the facade.
#pragma once

#include "engine/scenes/Template.hpp"
#include "kit/ZVAds/AdSystemBase.hpp"
#include "kit/ZVAds/Pacing/AdsCoolDown.hpp"
#include "kit/ZVCore/Events/EventsQueue.hpp"

#include <functional>
#include <memory>
#include <string>

namespace ZVAds::UI {
class AdBreakPopup;
class ClearInterstitialPopUp;
} // namespace ZVAds::UI

namespace ZVAds {

class AdSystemInterstitials final : public AdSystemBase {
public:
    using Callback = std::function<void()>;

    class IDelegate {
    public:
        virtual ~IDelegate() = default;
        [[nodiscard]] virtual eng::Template GetAdBreakPopup() = 0;
        [[nodiscard]] virtual eng::Template GetInterstitialClearPrefab() = 0;
    };

    static constexpr const char* AD_UNIT_TYPE_INTERSTITIAL = "interstitial";
    static constexpr const char* SPLASH_INTERSTITIAL_LOCATION = "splash_interstitial";
    static constexpr int SPLASH_INTERSTITIAL_PRIORITY = 4;
    static constexpr double INTERSTITIAL_CLEAR_POP_UP_WAIT_TIME = 0.5;

    AdSystemInterstitials() : AdSystemBase("Interstitials") {}
    ~AdSystemInterstitials() override;

    void Initialise(const AdsProviderList& adsProvider, XPromoAdSource* xPromoManager, IDelegate* del);
    void TryToShowInterstitial(const std::string& location, Callback onFinish, bool skipCoolDown);
    [[nodiscard]] bool CanShowInterstitial(const std::string& location, bool skipCoolDown);
    [[nodiscard]] int GetWaterfallIndex() const;
    void AdClickedEvent(bool isXPromoAd);

    void InitialiseProviders(const AdsProviderList& adsProvider) override;
    [[nodiscard]] const std::optional<std::vector<std::string>>& GetWaterfallFromAdsPlacementProvider(
        const ZVGameSettings::GameSettings::AdPlacementProviderWaterfall& placement) const override {
        return placement.interstitial;
    }
    void DealProviderAd() override;
    [[nodiscard]] std::shared_ptr<AdSchema> GetNewAdSchema(bool isXPromoAd) override;
    void SetAdUniqueIDToSchema(bool isXPromoAd, AdSchema& adSchema) override;

    // The splash attempt run by the start-up popup queue.
    void TryShowSplashAd();
    // Every frame (the ads manager's update): a splash attempt the queue asked for runs here.
    void Update();
    [[nodiscard]] bool CanShowSplashAd();

    [[nodiscard]] bool HasPendingRequest() const noexcept {
        return static_cast<bool>(m_adCallback) || m_requestOpen;
    }
    [[nodiscard]] AdsCoolDownManager* CoolDownManager() const noexcept { return m_adsCoolDownManager.get(); }
    [[nodiscard]] bool ShowConsecutiveAd() const noexcept { return m_showConsecutiveAd; }

private:
    enum class Source { None, XPromo, Provider };

    void ShowInterstitialAd(std::string systemCause);
    [[nodiscard]] bool CanShowAdBreakPopup(bool popupAllowed, bool providerReady, bool xPromoReady) const;
    void ShowAdBreakPopup();
    void ClearAdBreakPopup();
    [[nodiscard]] bool TryShowXPromoAd(bool noFill, std::string& cause);
    [[nodiscard]] bool TryShowProviderAd(std::string& cause);
    void CheckProbabilityForConsecutiveAd();
    void CallInterstitialCallback();
    eng::Routine ShowInterstitialClearPopUp();
    void ClearInterstitialAd();
    void ClearInterstitialClearPopUp();
    void AdFinishedEvent(bool isXPromoAd);
    void OnGameStarted();
    void SubscribeSplash();
    void UnsubscribeSplash();
    // The queue entry: it runs the splash attempt while the system lives, and only takes itself off the
    // queue once the system is gone (the queue may outlive it, or go first).
    [[nodiscard]] ZVCore::EventsQueue::Event SplashEvent();
    void HandleProviderLoadFailed(const std::string& error);
    void HandleShowFailed(Source source);
    void HandleStarted(Source source);
    // Runs `fn` only while the request it was made for is still the open one.
    template <class Fn> [[nodiscard]] std::function<void()> ForThisRequest(Fn fn) {
        return WhileAlive([this, id = m_requestId, fn = std::move(fn)]() mutable {
            if (m_requestOpen && m_requestId == id) fn();
        });
    }

    bool m_showConsecutiveAd = false;
    bool m_isGameStarted = false;
    bool m_isSplashAdShowAttempted = false;
    IDelegate* m_delegate = nullptr;
    Callback m_adCallback;
    std::unique_ptr<AdsCoolDownManager> m_adsCoolDownManager;
    eng::RoutineHandle m_clearPopupRoutine;
    eng::Handle<UI::ClearInterstitialPopUp> m_clearInterstitialPopUp;
    eng::Handle<UI::AdBreakPopup> m_adBreakPopup;
    // The current request: open until it is answered; which source shows its ad; whether the ad-started
    // and ad-ended events went out for it (an end without "shown" releases the listeners as a failure).
    bool m_requestOpen = false;
    std::uint64_t m_requestId = 0;
    Source m_source = Source::None;
    bool m_startAnnounced = false;
    bool m_endAnnounced = false;
    bool m_gameStartedSubscribed = false;
    bool m_splashAttemptDue = false;
};

} // namespace ZVAds

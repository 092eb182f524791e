// Base of the four ad systems (interstitials, rewarded videos, banners, natives): the state they share,
// the analytics ad event every interaction posts, the unique ad id and the process-wide flag that a
// full-screen ad is showing. A system's subscriptions and timed routines end with it, so a provider or
// SDK callback that arrives after the ads manager went finds nothing. Needs the providers, the
// cross-promotion source, the settings classes and the kit's routine runner.
#pragma once

#include "engine/events/Event.hpp"
#include "engine/routines/Routine.hpp"
#include "kit/ZVAds/AdSchemas.hpp"
#include "kit/ZVAds/AdsProviderWaterfall.hpp"
#include "kit/ZVAds/XPromoAdSource.hpp"
#include "kit/ZVGameSettings/GameSettings/AdProviderSettings.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ZVAds {

class AdSystemBase {
public:
    enum class AdInteraction : std::int32_t {
        SHOWN = 0,
        CLICKED = 1,
        REWARDED = 2,
        SKIPPED = 3,
        CLOSED = 4,
        FAILED = 5
    };

    static constexpr const char* ZORVEL_XPROMO_ANALYTICS_NAME = "Zorvel";

    explicit AdSystemBase(std::string systemName) : m_systemName(std::move(systemName)) {}
    virtual ~AdSystemBase();
    AdSystemBase(const AdSystemBase&) = delete;
    AdSystemBase& operator=(const AdSystemBase&) = delete;

    virtual void InitialiseProviders(const AdsProviderList& adsProvider) = 0;
    virtual void Initialise(const AdsProviderList& /*adsProvider*/, XPromoAdSource* xPromoManager) {
        m_xPromoManager = xPromoManager;
    }
    virtual void CoreInitialisationCompleted() {}
    virtual void ProductsStateUpdated() {}
    virtual void SetAdsEnabled(bool enabled) { m_adsEnabled = enabled; }
    [[nodiscard]] virtual const std::optional<std::vector<std::string>>& GetWaterfallFromAdsPlacementProvider(
        const ZVGameSettings::GameSettings::AdPlacementProviderWaterfall& placement) const = 0;
    virtual void DealProviderAd() = 0;
    [[nodiscard]] virtual std::shared_ptr<AdSchema> GetNewAdSchema(bool isXPromoAd) = 0;
    virtual void SetAdUniqueIDToSchema(bool /*isXPromoAd*/, AdSchema& /*adSchema*/) {}

    // The settings' provider names for this format; none without the section.
    [[nodiscard]] std::optional<std::vector<std::string>> GetProvidersWaterfall() const;
    [[nodiscard]] std::string GetMediatorName(bool isXPromoAd) const;
    void SendSelvarAdEvent(AdInteraction interaction, bool isXPromoAd, int waterfallChosen);
    // Upper-case hex MD5 of the prefix, the epoch ms and a random number.
    [[nodiscard]] static std::string GenerateUniqueAdId(std::string_view adId);
    [[nodiscard]] static bool IsAdShowing() noexcept;
    [[nodiscard]] bool IsXPromoSimulationMode() const;
    void OnAdStarted();
    void OnAdFinished() {}

    [[nodiscard]] const std::string& SystemName() const noexcept { return m_systemName; }
    [[nodiscard]] bool AdsEnabled() const noexcept { return m_adsEnabled; }
    [[nodiscard]] const AdsProviderWaterfallBase* Waterfall() const noexcept {
        return m_providersWaterfall.get();
    }

protected:
    static void SetAdShowing(bool showing) noexcept;
    // Creates the format's waterfall when there is none, adds the providers, deals them the format.
    template <class Waterfall> void FillWaterfall(const AdsProviderList& adsProvider) {
        if (!m_providersWaterfall) m_providersWaterfall = std::make_unique<Waterfall>();
        for (const AdsProviderPtr& provider : adsProvider)
            m_providersWaterfall->AddProviderToTheWaterfall(provider);
        DealProviderAd();
    }
    // Subscribes for the life of the system.
    template <class... Args, class Handler> void Listen(eng::Event<Args...>& event, Handler handler) {
        const eng::EventToken token = event.Subscribe(std::function<void(Args...)>(std::move(handler)));
        m_unsubscribers.push_back([&event, token] { event.Unsubscribe(token); });
    }
    // Wraps a callback handed to something that may outlive the system (a popup, a provider): once the
    // system is gone it does nothing.
    template <class Fn> [[nodiscard]] std::function<void()> WhileAlive(Fn fn) const {
        return [alive = std::weak_ptr<const int>(m_lifetime), fn = std::move(fn)]() mutable {
            if (!alive.expired()) fn();
        };
    }
    [[nodiscard]] std::weak_ptr<const int> Lifetime() const { return m_lifetime; }
    // Timed routines on the kit's runner; stopped when the system goes.
    eng::RoutineHandle RunRoutine(eng::Routine routine);
    static void StopRoutine(eng::RoutineHandle& handle);

    bool m_adsEnabled = true;
    std::string m_currentAdLocation;
    AdsProviderPtr m_currentProviderInUse;
    std::unique_ptr<AdsProviderWaterfallBase> m_providersWaterfall;
    XPromoAdSource* m_xPromoManager = nullptr;

private:
    std::string m_systemName;
    std::shared_ptr<const int> m_lifetime = std::make_shared<const int>(0);
    std::vector<std::function<void()>> m_unsubscribers;
    std::vector<eng::RoutineHandle> m_routines;
};

} // namespace ZVAds

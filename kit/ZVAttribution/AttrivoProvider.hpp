// The install-attribution SDK's glue: runs only on installs younger than the settings' window (and never
// on installs from before the SDK came), starts the SDK only once privacy consent allows tracking and
// stops it when consent is withdrawn, gives it the customer user id, and owns the custom events and the
// cross-promotion attribution once the SDK runs. The developer key and app id are settings. Main thread;
// needs the SDK simulator and the core, consent, server and settings facade areas.
#pragma once

#include "kit/ZVAttribution/ProviderBase.hpp"

#include <cstdint>
#include <memory>
#include <string>

namespace ZVAttribution {

class AttrivoCrossPromoManager;
class AttrivoEventsManager;

class AttrivoProvider final : public ProviderBase {
public:
    static constexpr std::int64_t DISABLE_AFTER_HOURS_DEFAULT = 2500;
    static constexpr std::int64_t HOURS_TO_MILLIS_COEFF = 3600000;

    AttrivoProvider();
    ~AttrivoProvider() override;

    void Initialise() override;
    void DoOnApplicationPause(bool pause) override;
    void SendLevelAchievedEvent(int level, std::optional<float> score) override;
    void SendEvent(std::string_view eventName, const Parameters& parameters, int value) override;
    void AttributeCrossPromoClick(const CrossPromoAttributionInfo& info, ClickCallback callback) override;
    void AttributeCrossPromoImpression(const CrossPromoAttributionInfo& info) override;

    // The migration rule and the install-age window.
    [[nodiscard]] static bool ShouldInitialise();

    [[nodiscard]] bool IsInitialised() const noexcept { return m_initialised; }
    [[nodiscard]] bool IsStarted() const noexcept { return m_attrivoStarted; }
    [[nodiscard]] bool IsStopped() const noexcept { return m_stopped; }
    [[nodiscard]] AttrivoEventsManager* GetEventsManager() const noexcept {
        return m_attrivoEventsManager.get();
    }

private:
    using Self = std::weak_ptr<AttrivoProvider*>;

    void CheckGDPRState(bool canTrack);
    void StartAttrivo();
    void CheckUserDeclined();
    void OnAttrivoStarted();
    void SetCustomerUserID();

    std::unique_ptr<AttrivoEventsManager> m_attrivoEventsManager;
    std::unique_ptr<AttrivoCrossPromoManager> m_attrivoCrossPromoManager;
    bool m_initialised = false;
    bool m_userDeclined = false;
    bool m_attrivoStarted = false;
    bool m_attrivoStartCallbackCalled = false;
    bool m_enableAttrivoRevenueSdk = false;
    bool m_stopped = false;
    bool m_subscribed = false;
    std::string m_appID;
    std::string m_devKey;
    std::shared_ptr<AttrivoProvider*> m_self;
};

} // namespace ZVAttribution

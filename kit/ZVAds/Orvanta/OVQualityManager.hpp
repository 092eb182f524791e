// The glue of the SDK's ad-quality companion: started with the app key once the backend player exists
// (at once, or on the new-player event), when "adSettingsOrvanta.adQuality" is on. Needs the SDK
// simulator and the backend events.
#pragma once

#include "engine/events/EventToken.hpp"

#include <optional>
#include <string>

namespace ZVAds::Orvanta {

class OVQualityManager {
public:
    explicit OVQualityManager(std::optional<std::string> appKey);
    ~OVQualityManager();
    OVQualityManager(const OVQualityManager&) = delete;
    OVQualityManager& operator=(const OVQualityManager&) = delete;

    void Initialize();
    void SetConsent(bool consent);
    [[nodiscard]] bool Enabled() const noexcept { return m_adQualityEnabled; }

private:
    bool m_adQualityEnabled = false;
    std::optional<std::string> m_appKey;
    eng::EventToken m_newPlayerToken;
    bool m_subscribed = false;
};

} // namespace ZVAds::Orvanta

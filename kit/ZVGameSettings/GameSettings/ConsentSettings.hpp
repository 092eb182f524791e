// The consent and location sections of the settings document: privacy consent ("gdpr", always present),
// the ad-tracking permission popup ("idfaSettings") and the location-data SDK ("geoviaSettings"). Needs
// the backend record model (zv_server).
#pragma once

#include "kit/ZVServer/Requests/ServerObjectBase.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ZVGameSettings::GameSettings {

using ZVServer::Requests::ServerObjectBase;

class GDPR : public ServerObjectBase {
public:
    // The consent region's country codes until the document names its own.
    static const std::vector<std::string>& DefaultEUCountries();

    bool enabled = false;
    bool enableCmpGDPR = false;
    std::int32_t bootsRequired = 0;
    std::int32_t sessionsRequired = 0;
    bool allowNoConsent = false;
    std::vector<std::string> euCountries = DefaultEUCountries();
    bool useAltText = false;
    bool nativeRating = false;
    bool useOneTapGDPRPopUp = false;
    std::int32_t showGDPRReminderEveryX = 2;
    bool isReminderLocationTopOfScreen = false;
    bool isReminderLocationMiddleOfScreen = false;
    bool isGDPRReminderAutoClose = false;
    float gdprAutoCloseTimer = 0.0f;
    // Applied to the interstitial global cool-down once the player answered without consenting.
    float interstitialGlobalCoolDownNoConsentMultiplier = 1.0f;
    std::optional<std::string> privacyPolicyLink;

    void AddMappings() override;
};

class ZVIDFASettings : public ServerObjectBase {
public:
    bool delayGDPRshow = false;
    bool enabled = true;
    // The soft popup shows its alternative decline button in place of the normal one.
    bool softForceAccept = true;
    bool showSoftMessage = true;
    bool useZorvelStyleOnSoft = true;
    bool showOnOldOS = true;

    void AddMappings() override;
};

class GeoviaSettings : public ServerObjectBase {
public:
    // Countries where the SDK may start.
    std::optional<std::vector<std::string>> geoviaCountries;
    bool initialiseGeoviaSDK = false;

    void AddMappings() override;
};

} // namespace ZVGameSettings::GameSettings

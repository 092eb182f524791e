/*
 * Ties the JSON keys of the consent, ad-tracking and location sections to the members that hold
 * their values. The AddMappings overrides supply the key tables, and a member whose key is absent
 * keeps the default given in the header. The quoted key has to match the document's spelling
 * exactly, while the member behind it can be renamed freely.
 */
#include "kit/ZVGameSettings/GameSettings/ConsentSettings.hpp"

namespace ZVGameSettings::GameSettings {

// The list is built on the first call and shared by reference afterwards; each GDPR object then
// copies it into its own euCountries, so changing one object's list leaves the default intact. It
// is wider than EU membership: GB and CH are in it.
const std::vector<std::string>& GDPR::DefaultEUCountries() {
    static const std::vector<std::string> COUNTRIES = {
        "GB", "BE", "BG", "HR", "CY", "CZ", "DK", "EE", "FI", "FR", "DE", "GR", "HU", "IE", "IT",
        "LV", "LT", "LU", "MT", "NL", "PL", "PT", "RO", "SK", "SI", "ES", "SE", "CH", "AT"};
    return COUNTRIES;
}

void GDPR::AddMappings() {
    AddMapping("enabled", &GDPR::enabled);
    AddMapping("enableCmpGDPR", &GDPR::enableCmpGDPR);
    AddMapping("bootsRequired", &GDPR::bootsRequired);
    AddMapping("sessionsRequired", &GDPR::sessionsRequired);
    AddMapping("allowNoConsent", &GDPR::allowNoConsent);
    AddMapping("euCountries", &GDPR::euCountries);
    AddMapping("useAltText", &GDPR::useAltText);
    AddMapping("nativeRating", &GDPR::nativeRating);
    AddMapping("useOneTapGDPRPopUp", &GDPR::useOneTapGDPRPopUp);
    AddMapping("showGDPRReminderEveryX", &GDPR::showGDPRReminderEveryX);
    AddMapping("isReminderLocationTopOfScreen", &GDPR::isReminderLocationTopOfScreen);
    AddMapping("isReminderLocationMiddleOfScreen", &GDPR::isReminderLocationMiddleOfScreen);
    AddMapping("isGDPRReminderAutoClose", &GDPR::isGDPRReminderAutoClose);
    AddMapping("gdprAutoCloseTimer", &GDPR::gdprAutoCloseTimer);
    AddMapping("interstitialGlobalCoolDownNoConsentMultiplier",
               &GDPR::interstitialGlobalCoolDownNoConsentMultiplier);
    AddMapping("privacyPolicyLink", &GDPR::privacyPolicyLink);
}

void ZVIDFASettings::AddMappings() {
    AddMapping("delayGDPRshow", &ZVIDFASettings::delayGDPRshow);
    AddMapping("enabled", &ZVIDFASettings::enabled);
    AddMapping("softForceAccept", &ZVIDFASettings::softForceAccept);
    AddMapping("showSoftMessage", &ZVIDFASettings::showSoftMessage);
    AddMapping("useZorvelStyleOnSoft", &ZVIDFASettings::useZorvelStyleOnSoft);
    AddMapping("showOnOldOS", &ZVIDFASettings::showOnOldOS);
}

void GeoviaSettings::AddMappings() {
    // Unset and empty are distinct here, but GameSettingsAccessImpl::GetGeoviaSettings returns an
    // empty list for both.
    AddMapping("geoviaCountries", &GeoviaSettings::geoviaCountries);
    AddMapping("initialiseGeoviaSDK", &GeoviaSettings::initialiseGeoviaSDK);
}

} // namespace ZVGameSettings::GameSettings

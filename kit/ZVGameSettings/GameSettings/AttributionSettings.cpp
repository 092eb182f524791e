/*
 * Binds the settings of the two attribution SDKs, and the custom event records one of them holds,
 * to their document keys. The two SDK classes share five key names but no members or base mapping,
 * so a change to a shared key has to be made in both.
 */
#include "kit/ZVGameSettings/GameSettings/AttributionSettings.hpp"

namespace ZVGameSettings::GameSettings {

void CustomEventSettings::AddMappings() {
    AddMapping("eventName", &CustomEventSettings::eventName);
    AddMapping("enabled", &CustomEventSettings::enabled);
    AddMapping("eventValues", &CustomEventSettings::eventValues);
}

void GameSettings::AttrivoAttributionSettings::AddMappings() {
    using Self = AttrivoAttributionSettings;
    AddMapping("systemDisableAfterHours", &Self::systemDisableAfterHours);
    AddMapping("attributionWindow", &Self::attributionWindow);
    AddMapping("conversionMethod", &Self::conversionMethod);
    AddMapping("conversionTable", &Self::conversionTable);
    // Kept beside the float table under a key of its own, so both can be filled at once; nothing
    // here chooses between them.
    AddMapping("conversionTableWithStrings", &Self::conversionTableWithStrings);
    AddMapping("averageRVAdRevenue", &Self::averageRVAdRevenue);
    AddMapping("averageIntAdRevenue", &Self::averageIntAdRevenue);
    AddMapping("sendDataToAttrivo", &Self::sendDataToAttrivo);
    // The key says "customEventsSettings" and the member customEventSettings. The difference is
    // easy to miss, and the string must keep its extra letter.
    AddMapping("customEventsSettings", &Self::customEventSettings);
    AddMapping("sendRevenueToAttrivo", &Self::sendRevenueToAttrivo);
    AddMapping("idleThresholdSeconds", &Self::idleThresholdSeconds);
}

void GameSettings::BaltorAttributionSettings::AddMappings() {
    using Self = BaltorAttributionSettings;
    AddMapping("attributionWindow", &Self::attributionWindow);
    AddMapping("conversionMethod", &Self::conversionMethod);
    AddMapping("conversionTable", &Self::conversionTable);
    AddMapping("averageRVAdRevenue", &Self::averageRVAdRevenue);
    AddMapping("averageIntAdRevenue", &Self::averageIntAdRevenue);
}

} // namespace ZVGameSettings::GameSettings

/*
 * Binds event sampling and event-stream posting to their document keys. The sampling section holds
 * a list of List records, each with its own providers, events and white-list flag.
 */
#include "kit/ZVGameSettings/GameSettings/AnalyticsSettings.hpp"

namespace ZVGameSettings::GameSettings {

void AnalyticsSamplingSettings::List::AddMappings() {
    AddMapping("isWhiteList", &List::isWhiteList);
    AddMapping("providers", &List::providers);
    AddMapping("events", &List::events);
}

void AnalyticsSamplingSettings::AddMappings() {
    // Holds plain event names, while samplingLists below holds nested records that map their own
    // keys.
    AddMapping("peltoMandatoryEvents", &AnalyticsSamplingSettings::peltoMandatoryEvents);
    AddMapping("samplingLists", &AnalyticsSamplingSettings::samplingLists);
}

void FirehoseSettings::AddMappings() {
    AddMapping("enabled", &FirehoseSettings::enabled);
    AddMapping("countToSend", &FirehoseSettings::countToSend);
    AddMapping("apiEndPoint", &FirehoseSettings::apiEndPoint);
    AddMapping("debugMode", &FirehoseSettings::debugMode);
}

} // namespace ZVGameSettings::GameSettings

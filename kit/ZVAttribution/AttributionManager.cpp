/*
 * Passes each call on to the one provider it owns. Initialise has to come first: until then
 * events, pauses and impressions do nothing, and a click is answered at once with false.
 */
#include "kit/ZVAttribution/AttributionManager.hpp"

#include "kit/ZVAttribution/AttrivoProvider.hpp"

namespace ZVAttribution {

AttributionManager::AttributionManager() = default;
AttributionManager::~AttributionManager() = default;

void AttributionManager::Initialise(const ZVCore::Value& /*prototypeConfig*/) {
    // On a repeated call the assignment destroys the old provider, and with it the old
    // subscriptions, before the new one is initialised.
    m_providerBase = std::make_unique<AttrivoProvider>();
    m_providerBase->Initialise();
}

void AttributionManager::DoOnApplicationPause(bool paused) {
    if (m_providerBase) m_providerBase->DoOnApplicationPause(paused);
}

void AttributionManager::SendLevelAchievedEvent(int level, std::optional<float> score) {
    if (m_providerBase) m_providerBase->SendLevelAchievedEvent(level, score);
}

void AttributionManager::SendEvent(std::string_view eventName, const ProviderBase::Parameters& parameters,
                                   int value) {
    if (m_providerBase) m_providerBase->SendEvent(eventName, parameters, value);
}

void AttributionManager::AttributeCrossPromoClick(const CrossPromoAttributionInfo& info,
                                                  ClickCallback callback) {
    if (m_providerBase) {
        m_providerBase->AttributeCrossPromoClick(info, std::move(callback));
        // The callback has been moved away by now, so the fallback below must not be reached.
        return;
    }
    if (callback) callback(false, std::nullopt);
}

void AttributionManager::AttributeCrossPromoImpression(const CrossPromoAttributionInfo& info) {
    if (m_providerBase) m_providerBase->AttributeCrossPromoImpression(info);
}

} // namespace ZVAttribution

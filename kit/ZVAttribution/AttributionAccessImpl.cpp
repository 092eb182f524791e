// The facade's attribution area: forwards to the attribution manager.
#include "kit/ZVCore/Umbrella/AttributionAccess.hpp"

#include "kit/ZVAttribution/AttributionManager.hpp"
#include "kit/ZVAttribution/CrossPromoAttributionInfo.hpp"
#include "kit/ZVCore/Utils/JsonSerializer.hpp"

namespace ZVCore {
namespace {

using ZVAttribution::AttributionManager;
using ZVAttribution::CrossPromoAttributionInfo;

// Forwards each facade call to a manager held by raw pointer. With a null manager, events and
// impressions are dropped, but a click still gets its callback, with false and no link, so a
// caller waiting for the answer can go on.
class AttributionAccessImpl final : public Umbrella::AttributionAccess {
public:
    explicit AttributionAccessImpl(AttributionManager* attributionManager)
        : m_attributionManager(attributionManager) {}

    void SendLevelAchievedEvent(int level, std::optional<float> score) override {
        if (m_attributionManager) m_attributionManager->SendLevelAchievedEvent(level, score);
    }
    void SendEvent(std::string_view eventName, const Hashtable& parameters, int value) override {
        if (!m_attributionManager) return;
        ZVAttribution::ProviderBase::Parameters texts;
        // Strings are passed as they are, without JSON quotes; other values become JSON text, so
        // the number 5 arrives as "5". A value the encoder returns nothing for is left out, and
        // the event still goes with the rest.
        for (const auto& [name, item] : parameters) {
            if (item.IsString()) {
                texts[name] = *item.AsString();
            } else if (std::optional<std::string> json = JsonSerializer::JsonEncode(item)) {
                texts[name] = *json;
            }
        }
        m_attributionManager->SendEvent(eventName, texts, value);
    }
    void AttributeCrossPromoClick(const CrossPromoAttributionInfo& info, ClickCallback callback) override {
        if (m_attributionManager) {
            m_attributionManager->AttributeCrossPromoClick(info, std::move(callback));
        } else if (callback) {
            callback(false, std::nullopt);
        }
    }
    void AttributeCrossPromoImpression(const CrossPromoAttributionInfo& info) override {
        if (m_attributionManager) m_attributionManager->AttributeCrossPromoImpression(info);
    }

private:
    // Not owned: the manager must outlive this object.
    AttributionManager* m_attributionManager;
};

} // namespace

void Umbrella::InitialiseAttributionUmbrella(ZVAttribution::AttributionManager* attributionManager) {
    Umbrella& umbrella = Instance();
    // The first call wins: a later call with another manager changes nothing.
    if (umbrella.m_attributionAccess) return;
    umbrella.m_attributionAccess = std::make_unique<AttributionAccessImpl>(attributionManager);
}

} // namespace ZVCore

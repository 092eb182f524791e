// What the attribution manager drives: one attribution SDK's glue. The base does nothing (a click is
// answered as not attributed). Needs the facade's attribution callback type.
#pragma once

#include "kit/ZVAttribution/CrossPromoAttributionInfo.hpp"
#include "kit/ZVCore/Umbrella/AttributionAccess.hpp"

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace ZVAttribution {

class ProviderBase {
public:
    using ClickCallback = ZVCore::Umbrella::AttributionAccess::ClickCallback;
    using Parameters = std::map<std::string, std::string>;

    virtual ~ProviderBase() = default;

    virtual void Initialise() = 0;
    virtual void DoOnApplicationPause(bool /*pause*/) {}
    virtual void SendLevelAchievedEvent(int /*level*/, std::optional<float> /*score*/) {}
    virtual void SendEvent(std::string_view /*eventName*/, const Parameters& /*parameters*/, int /*value*/) {}
    virtual void AttributeCrossPromoClick(const CrossPromoAttributionInfo& /*info*/, ClickCallback callback) {
        if (callback) callback(false, std::nullopt);
    }
    virtual void AttributeCrossPromoImpression(const CrossPromoAttributionInfo& /*info*/) {}
};

} // namespace ZVAttribution

// Install attribution: passes events, level achievements and cross-promotion clicks to its provider.
// Needs the kit's Value.
#pragma once

#include "kit/ZVCore/Umbrella/AttributionAccess.hpp"
#include "kit/ZVCore/Utils/Value.hpp"

#include <string_view>

namespace ZVAttribution {

struct CrossPromoAttributionInfo;

// Least form: filled in with attribution.
// It makes no provider yet, so nothing is passed on.
class AttributionManager {
public:
    using ClickCallback = ZVCore::Umbrella::AttributionAccess::ClickCallback;

    void Initialise(const ZVCore::Value& /*argument*/ = {}) {}
    void DoOnApplicationPause(bool /*paused*/) {}

    void SendLevelAchievedEvent(int /*level*/, int /*score*/) {}
    void SendEvent(std::string_view /*eventName*/, const ZVCore::Hashtable& /*parameters*/, int /*value*/) {}
    // Without a provider the callback runs at once with false and no link.
    void AttributeCrossPromoClick(const CrossPromoAttributionInfo& info, const ClickCallback& callback);
    void AttributeCrossPromoImpression(const CrossPromoAttributionInfo& /*info*/) {}
};

} // namespace ZVAttribution

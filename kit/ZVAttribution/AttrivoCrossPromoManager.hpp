// Cross-promotion attribution through the attribution SDK: impressions, and clicks that open the store
// through the SDK, whose generated link reaches the click's callback. Main thread; needs the SDK simulator.
#pragma once

#include "kit/ZVAttribution/CrossPromoAttributionInfo.hpp"
#include "kit/ZVCore/Umbrella/AttributionAccess.hpp"

namespace ZVAttribution {

class AttrivoCrossPromoManager {
public:
    using ClickCallback = ZVCore::Umbrella::AttributionAccess::ClickCallback;

    void AttributeClick(const CrossPromoAttributionInfo* info, ClickCallback callback);
    void AttributeImpression(const CrossPromoAttributionInfo* info);
    // The SDK's generated store link.
    void OnOpenStoreLinkGenerated(const std::string& link);

private:
    ClickCallback m_callback;
};

} // namespace ZVAttribution

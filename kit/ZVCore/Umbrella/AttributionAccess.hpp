// The facade's attribution area (abstract; kit/ZVAttribution implements it). Needs the core's Value.
#pragma once

#include "kit/ZVCore/Umbrella/Umbrella.hpp"
#include "kit/ZVCore/Utils/Value.hpp"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace ZVAttribution {
struct CrossPromoAttributionInfo;
}

namespace ZVCore {

class Umbrella::AttributionAccess {
public:
    // Whether the click was attributed, and the link to open (none when there is none).
    using ClickCallback = std::function<void(bool, std::optional<std::string>)>;

    virtual ~AttributionAccess() = default;

    virtual void SendLevelAchievedEvent(int level, std::optional<float> score) = 0;
    // Parameter values go to the SDK as texts (numbers in their JSON form).
    virtual void SendEvent(std::string_view eventName, const Hashtable& parameters, int value) = 0;
    // Without the manager the callback runs at once with false and no link.
    virtual void AttributeCrossPromoClick(const ZVAttribution::CrossPromoAttributionInfo& info,
                                          ClickCallback callback) = 0;
    virtual void AttributeCrossPromoImpression(const ZVAttribution::CrossPromoAttributionInfo& info) = 0;
};

} // namespace ZVCore

#include "kit/ZVAttribution/AttributionManager.hpp"

namespace ZVAttribution {

void AttributionManager::AttributeCrossPromoClick(const CrossPromoAttributionInfo& /*info*/,
                                                  const ClickCallback& callback) {
    if (callback) callback(false, std::nullopt);
}

} // namespace ZVAttribution

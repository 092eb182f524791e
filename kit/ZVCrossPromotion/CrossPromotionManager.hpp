// Cross-promotion locations and their creatives, fetched from the backend. Standard library only for now.
#pragma once

namespace ZVCrossPromotion {

// Least form: filled in with cross-promotion.
// No locations are fetched yet.
class CrossPromotionManager {
public:
    CrossPromotionManager() = default;
    void Initialise() {}
};

} // namespace ZVCrossPromotion

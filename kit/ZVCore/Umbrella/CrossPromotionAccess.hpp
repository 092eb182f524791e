// The facade's cross-promotion area (abstract; kit/ZVCrossPromotion implements it). Standard library
// only.
#pragma once

#include "kit/ZVCore/Umbrella/Umbrella.hpp"

namespace eng {
class Object;
}
namespace ZVCrossPromotion::UI {
class CrossPromotionAmbient;
}

namespace ZVCore {

class Umbrella::CrossPromotionAccess {
public:
    virtual ~CrossPromotionAccess() = default;

    // Builds an ambient promotion under `container` when one may show.
    virtual bool TryShowCrossPromotionAmbient(eng::Object* container) = 0;
    // Initialises the given ambient view when one may show.
    virtual bool TryShowCrossPromotionAmbient(ZVCrossPromotion::UI::CrossPromotionAmbient* ambient) = 0;
    virtual bool TryShowCrossPromotionBootInterstitial() = 0;
};

} // namespace ZVCore

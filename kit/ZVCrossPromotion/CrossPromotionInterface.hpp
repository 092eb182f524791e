// Scene component that configures the cross-promotion display (location names, ambient template).
// Needs eng_core.
#pragma once

#include "engine/core/Component.hpp"

namespace ZVCrossPromotion {

// Least form: filled in with cross-promotion.
class CrossPromotionInterface : public eng::Component {};

} // namespace ZVCrossPromotion

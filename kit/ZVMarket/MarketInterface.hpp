// Scene component that configures the market (its popups and currencies). Needs eng_core.
#pragma once

#include "engine/core/Component.hpp"

namespace ZVMarket {

// Least form: filled in with the market.
class MarketInterface : public eng::Component {};

} // namespace ZVMarket

// What the market asks of its configuration: the special-offer popup template and where offer images
// live. Needs eng_scenes (templates).
#pragma once

#include "engine/scenes/Template.hpp"

#include <string>

namespace ZVMarket::Market {

class MarketDelegate {
public:
    virtual ~MarketDelegate() = default;
    // None: no special offer can show.
    [[nodiscard]] virtual const eng::Template* GetSpecialOfferPrefab() = 0;
    // The HTTPS base (ending in "/") before an offer's image address; empty: offer images cannot load.
    [[nodiscard]] virtual std::string GetSpecialOfferImageBaseURL() = 0;
};

} // namespace ZVMarket::Market

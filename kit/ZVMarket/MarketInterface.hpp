// Scene component that configures the market: the special-offer popup template and the content-delivery
// base of the offer images (a deployment setting). Needs eng_core and eng_scenes.
#pragma once

#include "engine/core/Component.hpp"
#include "kit/ZVMarket/Market/MarketDelegate.hpp"

#include <string>

namespace ZVMarket {

class MarketInterface : public eng::Component, public Market::MarketDelegate {
public:
    [[nodiscard]] const eng::Template* GetSpecialOfferPrefab() override {
        return m_prefabSpecialOffer ? &m_prefabSpecialOffer : nullptr;
    }
    [[nodiscard]] std::string GetSpecialOfferImageBaseURL() override { return m_specialOfferImageBaseURL; }

    // Editor-set.
    eng::Template m_prefabSpecialOffer;
    std::string m_specialOfferImageBaseURL;
};

} // namespace ZVMarket

// The store-rating prompt and the rules for when it may show. Needs eng_core.
#pragma once

#include "engine/core/Handle.hpp"
#include "kit/ZVRating/RatingInterface.hpp"

namespace ZVRating {

// Least form: filled in with rating.
// No rule allows the prompt yet.
class RatingsManager {
public:
    RatingsManager() = default;

    void TryShowRatingsPopUp() {}

    // Set directly by start-up; a weak handle, as the delegate is a scene component.
    eng::Handle<RatingInterface> m_delegate;
};

} // namespace ZVRating

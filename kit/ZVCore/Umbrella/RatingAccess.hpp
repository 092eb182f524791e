// The facade's rating area (abstract; kit/ZVRating implements it). Standard library only.
#pragma once

#include "kit/ZVCore/Umbrella/Umbrella.hpp"

namespace ZVCore {

class Umbrella::RatingAccess {
public:
    virtual ~RatingAccess() = default;

    virtual void TryShowRatingPopUp() = 0;
};

} // namespace ZVCore

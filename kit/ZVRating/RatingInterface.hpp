// Scene component that configures the rating prompt; the ratings manager's delegate. Needs eng_core.
#pragma once

#include "engine/core/Component.hpp"

namespace ZVRating {

// Least form: filled in with rating.
class RatingInterface : public eng::Component {};

} // namespace ZVRating

// Scene component that configures advertising; it fills all four delegate roles of the ads manager.
// Needs eng_core.
#pragma once

#include "engine/core/Component.hpp"

namespace ZVAds {

// Least form: filled in with advertising.
class AdsInterface : public eng::Component {};

} // namespace ZVAds

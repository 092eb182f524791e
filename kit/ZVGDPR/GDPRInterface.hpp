// Scene component that configures privacy consent (its popup and texts). Needs eng_core.
#pragma once

#include "engine/core/Component.hpp"

namespace ZVGDPR {

// Least form: filled in with privacy consent.
class GDPRInterface : public eng::Component {};

} // namespace ZVGDPR

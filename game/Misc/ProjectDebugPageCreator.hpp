// Place-holder component of the game scene's debug object; the debug pages come from the debugger's
// own settings. Needs eng_core.
#pragma once

#include "engine/core/Component.hpp"

class ProjectDebugPageCreator final : public eng::Component {};

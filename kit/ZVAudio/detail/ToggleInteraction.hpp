// The "player_interaction" analytics event a settings switch sends when the player flips it, through the
// facade's analytics area (nothing without it). Needs the core's schema base classes.
#pragma once

#include <string_view>

namespace ZVAudio::detail {

// "app_action_context" = context, "app_action_type" = "TOGGLED", "app_action_value" = 0 or 1.
void SendToggledInteraction(std::string_view context, bool value);

} // namespace ZVAudio::detail

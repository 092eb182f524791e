/*
 * Builds the interaction event from either an enum action or free text. The enum constructor turns
 * its action into a name and delegates to the text one, so both store their values the same way.
 */
#include "kit/ZVCore/Umbrella/Schemas/PlayerInteractionSchema.hpp"

#include <array>

namespace ZVAnalytics::Analytics {

namespace P = AnalyticParameterTypes;

std::string_view PlayerInteractionSchema::ActionName(InteractionAction action) noexcept {
    static constexpr std::array<std::string_view, 11> NAMES{"TOGGLED", "COLLECT", "DOUBLE",  "TRIPLE",
                                                            "ACCEPT",  "DECLINE", "CORRECT", "WRONG",
                                                            "CLICK",   "EXIT",    "NONE"};
    const auto index = static_cast<std::size_t>(action);
    // NAMES must stay in the enum's order. CLICK is 8 and picks the ninth entry; 11 or more gives
    // "NONE", as does a negative value, which becomes huge as std::size_t.
    return index < NAMES.size() ? NAMES[index] : std::string_view("NONE");
}

PlayerInteractionSchema::PlayerInteractionSchema(const std::string& context, InteractionAction action,
                                                 std::int32_t value)
    : PlayerInteractionSchema(context, std::string(ActionName(action)), value) {}

PlayerInteractionSchema::PlayerInteractionSchema(const std::string& context, const std::string& action,
                                                 std::int32_t value)
    : ClosedSchema(EVENT_NAME) {
    SetDictValue<P::AppActionContext>(context);
    SetDictValue<P::AppActionType>(action);
    SetDictValue<P::AppActionValue>(value);
}

} // namespace ZVAnalytics::Analytics

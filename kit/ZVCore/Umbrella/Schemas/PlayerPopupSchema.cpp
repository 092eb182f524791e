#include "kit/ZVCore/Umbrella/Schemas/PlayerPopupSchema.hpp"

namespace ZVAnalytics::Analytics {

PlayerPopupSchema::PlayerPopupSchema(const std::string& popupType) : OpenSchema(EVENT_NAME) {
    if (!popupType.empty()) SetPopupType(popupType);
}

void PlayerPopupSchema::SetPopupType(const std::string& popupType) {
    SetParameter("app_action_type", popupType);
}

void PlayerPopupSchema::SetCloseType(const std::string& closeType) {
    SetParameter("app_action_context", closeType);
}

bool PlayerPopupSchema::HasSetCloseType() const {
    return !GetTextParameter("app_action_context").empty();
}

void PlayerPopupSchema::SetValue(std::int32_t value) {
    SetParameter("app_action_value", value);
}

void PlayerPopupSchema::SetAppActionID(const std::string& actionId) {
    SetParameter("app_action_id", actionId);
}

} // namespace ZVAnalytics::Analytics

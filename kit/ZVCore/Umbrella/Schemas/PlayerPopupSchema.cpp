/*
 * Stores a popup's details in the generic action parameters: the popup type as action type, the
 * close type as action context. The popup type doubles as join key, so it must be set before
 * SetAsNewInstance.
 */
#include "kit/ZVCore/Umbrella/Schemas/PlayerPopupSchema.hpp"

namespace ZVAnalytics::Analytics {

namespace P = AnalyticParameterTypes;

PlayerPopupSchema::PlayerPopupSchema(const std::string& popupType) : OpenSchema(EVENT_NAME) {
    if (!popupType.empty()) SetPopupType(popupType);
}

void PlayerPopupSchema::SetPopupType(const std::string& popupType) {
    SetDictValue<P::AppActionType>(popupType);
}

void PlayerPopupSchema::SetCloseType(const std::string& closeType) {
    SetDictValue<P::AppActionContext>(closeType);
}

bool PlayerPopupSchema::HasSetCloseType() const {
    // An unset close type and an empty one both count as not set.
    return !GetDictValue<P::AppActionContext, std::string>().empty();
}

void PlayerPopupSchema::SetValue(std::int32_t value) {
    SetDictValue<P::AppActionValue>(value);
}

void PlayerPopupSchema::SetAppActionID(const std::string& actionId) {
    SetDictValue<P::AppActionID>(actionId);
}

std::optional<std::string> PlayerPopupSchema::GetUniqueKeyForJoin() const {
    // Without this test an unset type would yield "" as a real key.
    if (!GetParameters().ContainsKey(P::AppActionType::Name())) return std::nullopt;
    return GetDictValue<P::AppActionType, std::string>();
}

} // namespace ZVAnalytics::Analytics

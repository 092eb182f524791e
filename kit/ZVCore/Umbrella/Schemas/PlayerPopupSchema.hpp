// The open analytics event of one popup ("player_popup"): its type and how it was closed. Its join key is
// the popup type. Needs OpenSchema.
#pragma once

#include "kit/ZVCore/Umbrella/Schemas/OpenSchema.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace ZVAnalytics::Analytics {

class PlayerPopupSchema : public OpenSchema {
public:
    static constexpr const char* EVENT_NAME = "player_popup";

    PlayerPopupSchema() : OpenSchema(EVENT_NAME) {}
    // An empty type name leaves the type unset.
    explicit PlayerPopupSchema(const std::string& popupType);

    void SetPopupType(const std::string& popupType);
    void SetCloseType(const std::string& closeType);
    [[nodiscard]] bool HasSetCloseType() const;
    void SetValue(std::int32_t value);
    void SetAppActionID(const std::string& actionId);

    // The stored popup type; none without one.
    [[nodiscard]] std::optional<std::string> GetUniqueKeyForJoin() const override;
};

} // namespace ZVAnalytics::Analytics

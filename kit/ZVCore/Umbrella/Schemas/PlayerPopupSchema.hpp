// The open analytics event of one popup ("player_popup"): its type and how it was closed. Needs
// OpenSchema.
#pragma once

#include "kit/ZVCore/Umbrella/Schemas/OpenSchema.hpp"

#include <cstdint>
#include <string>

namespace ZVAnalytics::Analytics {

// Least form: filled in with analytics.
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
};

} // namespace ZVAnalytics::Analytics

// An analytics event that stays open, joined and updated by its callers, until it is closed. Needs
// BaseSchema.
#pragma once

#include "kit/ZVCore/Umbrella/Schemas/BaseSchema.hpp"

namespace ZVAnalytics::Analytics {

// Least form: filled in with analytics.
class OpenSchema : public BaseSchema {
public:
    using BaseSchema::BaseSchema;

    // Marks the event as a fresh instance when it is opened.
    void SetAsNewInstance() noexcept { m_isNewInstance = true; }
    [[nodiscard]] bool IsNewInstance() const noexcept { return m_isNewInstance; }

private:
    bool m_isNewInstance = false;
};

} // namespace ZVAnalytics::Analytics

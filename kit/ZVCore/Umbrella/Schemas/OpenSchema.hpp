// An analytics event that stays open, collects values over time, and is posted when closed or at the
// next flush. Open events of one join key share a join id: opening one makes a new id, joining one takes
// the id last given to its key. Needs BaseSchema.
#pragma once

#include "kit/ZVCore/Umbrella/Schemas/BaseSchema.hpp"

#include <map>
#include <optional>
#include <string>

namespace ZVAnalytics::Analytics {

class OpenSchema : public BaseSchema {
public:
    using BaseSchema::BaseSchema;

    // Join key to join id (a GUID in its 36-character lower-case form).
    static std::map<std::string, std::string> s_jointKeys;

    // Gives the join key a new join id.
    void SetAsNewInstance();
    // Whether this event was opened (rather than joined).
    [[nodiscard]] bool IsNewInstance() const noexcept { return m_isNewInstance; }

    [[nodiscard]] virtual bool RequiresJoinKey() const { return true; }
    // The join key; by default the event class's own name. None: the event joins nothing.
    [[nodiscard]] virtual std::optional<std::string> GetUniqueKeyForJoin() const;

    // Adds "event_join_id" when the join key has an id.
    void ApplySpecialParams() override;

    // A new random GUID text.
    [[nodiscard]] static std::string NewGuid();

private:
    bool m_isNewInstance = false;
};

} // namespace ZVAnalytics::Analytics

// The enemy castle at the end of a level: its king, its centre (where the friendly army runs) and its
// castle-end timeline player. Needs eng_core.
#pragma once

#include "engine/core/Component.hpp"
#include "engine/core/Handle.hpp"

namespace eng {
class Object;
class TimelinePlayer;
} // namespace eng

// Least form: filled in with level building.
class Castle final : public eng::Component {
public:
    // ---- set by the castle's template ----
    void SetCenterOfCastle(eng::Object* centre) noexcept { m_centerOfCastle = centre; }
    void SetPlayableDirector(eng::TimelinePlayer* player) noexcept;
    void SetActiveKing(eng::Object* king) noexcept { m_activeKing = king; }

    [[nodiscard]] eng::Object* CastleKing() const noexcept { return m_activeKing.Get(); }
    [[nodiscard]] eng::Object* CenterOfCastleTransform() const noexcept { return m_centerOfCastle.Get(); }
    [[nodiscard]] eng::TimelinePlayer* PlayableDirector() const noexcept;

private:
    eng::Handle<eng::Object> m_centerOfCastle;
    eng::Handle<eng::Object> m_activeKing;
    eng::Handle<eng::Component> m_playableDirector;
};

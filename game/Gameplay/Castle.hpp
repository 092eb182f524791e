// The enemy castle at the end of a level: the king's template and spawn node, the castle's centre (the
// army runs there) and its castle-end cut-scene. Placed by the level manager into the end chunk's castle
// container. When the level is in place it hands its cut-scene to the camera director and points its own
// camera (if it has one) at the king's body. Needs engine templates and the camera controller.
#pragma once

#include "engine/core/Component.hpp"
#include "engine/core/Handle.hpp"
#include "engine/events/EventToken.hpp"
#include "engine/scenes/Template.hpp"

namespace eng {
class Object;
class TimelinePlayer;
} // namespace eng
class King;

class Castle final : public eng::Component {
public:
    // Editor-set.
    eng::Template m_castleKing;
    eng::Handle<eng::Object> m_kingSpawnTransform;
    eng::Handle<eng::Object> m_centerOfCastle;
    // The castle-end cut-scene (its events: 0 the army runs to the castle, 1 the king is launched).
    eng::Handle<eng::TimelinePlayer> m_playableDirector;

    // The king under the castle at the spawn node; the castle under the container, at its pose.
    void SetupCastle(eng::Object* container);
    [[nodiscard]] King* CastleKing() const noexcept;
    [[nodiscard]] eng::Object* CenterOfCastleTransform() const noexcept { return m_centerOfCastle.Get(); }

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    eng::Handle<King> m_activeKing;
    eng::EventToken m_levelToken;
};

// The enemy castle at the end of a level: the king's template and spawn node, the castle's centre (the
// army runs there) and its castle-end cut-scene. Placed by the level manager into the end chunk's castle
// container. Needs engine templates.
#pragma once

#include "engine/core/Component.hpp"
#include "engine/core/Handle.hpp"
#include "engine/scenes/Template.hpp"

namespace eng {
class Object;
}
class King;

class Castle final : public eng::Component {
public:
    // The castle-end cut-scene's event moments and length, in game seconds.
    struct CastleEndTimeline {
        float runToCastleTime = 0.5f; // execution order 0
        float kingLaunchTime = 2.0f;  // execution order 1
        float duration = 3.5f;
    };

    // Editor-set.
    eng::Template m_castleKing;
    eng::Handle<eng::Object> m_kingSpawnTransform;
    eng::Handle<eng::Object> m_centerOfCastle;
    CastleEndTimeline m_playableDirector;

    // The king under the castle at the spawn node; the castle under the container, at its pose.
    void SetupCastle(eng::Object* container);
    [[nodiscard]] King* CastleKing() const noexcept;
    [[nodiscard]] eng::Object* CenterOfCastleTransform() const noexcept { return m_centerOfCastle.Get(); }

private:
    eng::Handle<King> m_activeKing;
};

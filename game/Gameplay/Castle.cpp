#include "game/Gameplay/Castle.hpp"

#include "engine/core/Object.hpp"
#include "game/Flocking/King.hpp"

void Castle::SetupCastle(eng::Object* container) {
    if (m_castleKing) {
        if (eng::Object* king = m_castleKing.Instantiate(&Owner(), false)) {
            if (eng::Object* spawn = m_kingSpawnTransform.Get())
                king->GetTransform().SetPositionAndRotation(spawn->GetTransform().Position(),
                                                            spawn->GetTransform().Rotation());
            m_activeKing = king->GetComponentInChildren<King>(true);
        }
    }
    if (!container) return;
    Owner().SetParent(container, false);
    Owner().GetTransform().SetPositionAndRotation(container->GetTransform().Position(),
                                                  container->GetTransform().Rotation());
}

King* Castle::CastleKing() const noexcept {
    return m_activeKing.Get();
}

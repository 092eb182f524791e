/*
 * Builds the castle with its king and ties both to the camera system. SetupCastle creates the king
 * and places the castle; the level-initialised event then registers the cut-scene and aims the
 * castle's camera, so the king must exist by then to be its target.
 */
#include "game/Gameplay/Castle.hpp"

#include "engine/camera/VirtualCamera.hpp"
#include "engine/core/Object.hpp"
#include "engine/physics/Puppet.hpp"
#include "engine/physics/RigidBody.hpp"
#include "engine/timeline/TimelinePlayer.hpp"
#include "game/Flocking/King.hpp"
#include "game/Gameplay/CameraController.hpp"
#include "game/Gameplay/LevelManager.hpp"

void Castle::OnCreate() {
    m_levelToken = LevelManager::LevelInitialised.Subscribe([this](const GameRequests::Level&) {
        if (CameraController* camera = CameraController::Instance())
            camera->AddCastleTimelineToDirector(m_playableDirector.Get());
        // The castle's own camera, if it has one, follows the king's body: it is what flies at the launch.
        King* king = m_activeKing.Get();
        const eng::Puppet* puppet = king ? king->GetComponentInChildren<eng::Puppet>(true) : nullptr;
        const eng::RigidBody* hips = puppet ? puppet->Hips() : nullptr;
        // The look-at target falls back from the puppet's hips to the king's own object, then to
        // null when there is no king.
        if (eng::VirtualCamera* flight = GetComponentInChildren<eng::VirtualCamera>(true))
            flight->SetLookAt(hips ? &hips->Owner() : (king ? &king->Owner() : nullptr));
    });
}

void Castle::OnDestroy() {
    LevelManager::LevelInitialised.Unsubscribe(m_levelToken);
}

void Castle::SetupCastle(eng::Object* container) {
    if (m_castleKing) {
        if (eng::Object* king = m_castleKing.Instantiate(&Owner(), false)) {
            // The king takes the spawn node's pose while the castle is still at its old place; as
            // the castle's child he is carried along when it moves to the container below.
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

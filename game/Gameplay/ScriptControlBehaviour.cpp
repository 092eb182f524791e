/*
 * Raises one numbered event per play of a timeline clip. OnBehaviourPlay re-arms the flag, and the
 * first ProcessFrame with a suitable bound object sets it and sends the event, so later frames of
 * the same play do nothing.
 */
#include "game/Gameplay/ScriptControlBehaviour.hpp"

#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"
#include "game/Gameplay/Castle.hpp"
#include "game/Gameplay/GameplayEvents.hpp"
#include "game/Gameplay/LevelManager.hpp"
#include "game/Gameplay/TimelineEventHandler.hpp"

void ScriptControlBehaviour::OnBehaviourPlay(const eng::PlayableFrame& /*frame*/) {
    m_eventCalled = false;
}

void ScriptControlBehaviour::ProcessFrame(const eng::PlayableFrame& /*frame*/, eng::Object* bound) {
    // A frame without a handler on the bound object leaves the flag unset, so a later frame can
    // still fire.
    if (m_eventCalled || !bound || !bound->GetComponent<TimelineEventHandler>()) return;
    // Marked first: a listener that restarts the timeline must not see this clip fire twice.
    m_eventCalled = true;
    if (m_executionOrder == RUN_TO_CASTLE_ORDER) {
        const LevelManager* level = LevelManager::ExistingInstance();
        const Castle* castle = level ? level->GetActiveCastle() : nullptr;
        const eng::Object* centre = castle ? castle->CenterOfCastleTransform() : nullptr;
        // The flag is already set, so this warns once per play and does not retry.
        if (!centre) {
            eng::Log(eng::LogLevel::Warning, "camera", "run to castle with no castle in the level");
            return;
        }
        GameplayEvents::SendRunToCastle(centre->GetTransform().Position());
    } else {
        TimelineEventHandler::CallEventFromTimeline(m_executionOrder);
    }
}

// The game's static hub of gameplay events: soldiers, teams, level flow, camera, sound and HUD talk
// through it. Needs eng_events. Main thread.
//
// Each event is an eng::Event. Subscribe with an owner and a member function and unsubscribe with the
// same pair, which removes the last equal subscription (nothing when there is none):
//
//   GameplayEvents::RoundOver.Subscribe(this, &FlockAIController::OnRoundOver);    // on creation
//   GameplayEvents::RoundOver.Unsubscribe(this, &FlockAIController::OnRoundOver);  // on destruction
//
// A lambda subscription returns an eng::EventToken; keep it and pass it to Unsubscribe. A raise walks
// the list it found at its start, so a subscriber that unsubscribes (or is destroyed) during the raise
// is still called in it, and one added during the raise waits for the next. A subscriber's exception is
// not caught: it reaches the raiser and ends that raise. ResetAllStatics clears every event.
#pragma once

#include "engine/events/Event.hpp"

#include <cstdint>
#include <string>

#include <glm/vec3.hpp>

class FlockAgentPawn;

class GameplayEvents {
public:
    GameplayEvents() = delete;

    using BasicDelegate = eng::Event<>::Handler;
    using IntDelegate = eng::Event<std::int32_t>::Handler;
    using StringDelegate = eng::Event<const std::string&>::Handler;
    using BoolDelegate = eng::Event<bool>::Handler;
    using FloatDelegate = eng::Event<float>::Handler;
    using LongDelegate = eng::Event<std::int64_t>::Handler;
    using Vector3Delegate = eng::Event<glm::vec3>::Handler;
    // The soldier is passed for the raise only; keep an eng::Handle to it, never the reference.
    using FlockPawnDelegate = eng::Event<FlockAgentPawn&>::Handler;

    static eng::Event<> DummyEvent;
    // Client id of the formation now in use.
    static eng::Event<const std::string&> FormationChanged;
    // Weapon level after the purchase.
    static eng::Event<std::int32_t> WeaponPurchased;
    static eng::Event<> PipReset;
    // true: the enemy team (1) lost its last soldier; false: the player's team (0) did.
    static eng::Event<bool> RoundOver;
    static eng::Event<> BattleStart;
    static eng::Event<> TransitionComplete;
    static eng::Event<> WeaponSwapped;
    // Centre of the level's castle.
    static eng::Event<glm::vec3> RunToCastle;
    // Team index of the soldier that died (0 the player's, 1 the enemy's).
    static eng::Event<std::int32_t> TeamMemberDied;
    static eng::Event<> FormationPopUpClosed;
    static eng::Event<> UpgradeZoomInStart;
    static eng::Event<> UpgradeZoomInFinished;
    static eng::Event<> FinalBlow;
    static eng::Event<FlockAgentPawn&> PawnDied;
    static eng::Event<> ZoomSlowDownActivated;
    static eng::Event<> ZoomSlowDownFinished;

    static void SendDummyEvent();
    static void SendFormationChanged(const std::string& formationClientID);
    static void SendWeaponPurchased(std::int32_t weaponLevel);
    static void SendPipReset();
    static void SendRoundOver(bool win);
    static void SendBattleStart();
    static void SendTransitionComplete();
    static void SendWeaponSwapped();
    static void SendRunToCastle(glm::vec3 position);
    static void SendTeamMemberDied(std::int32_t team);
    static void SendFormationPopUpClosed();
    static void SendUpgradeZoomInStart();
    static void SendUpgradeZoomInFinished();
    static void SendFinalBlow();
    static void SendPawnDied(FlockAgentPawn& pawn);
    static void SendZoomSlowDownActivatedEvent();
    static void SendZoomSlowDownFinishedEvent();
};

/*
 * Defines the static event objects and the Send functions that raise them. Listeners subscribe to
 * the events directly while senders call the functions, so neither side needs to know the other. A
 * Send call runs the subscribers before it returns, and it keeps no state of its own.
 */
#include "game/Gameplay/GameplayEvents.hpp"

// Static hub events register a reset so tests start with no subscribers.
#define GAMEPLAY_EVENT(Type, Name)                                                                           \
    Type GameplayEvents::Name {                                                                              \
        eng::STATIC_HUB, "GameplayEvents." #Name                                                             \
    }

// A new event needs its declaration in the class, a line here with the same type, and a Send
// function. The macro builds the hub name from the identifier, giving "GameplayEvents.DummyEvent"
// here. A type with a comma between template arguments would be split into two macro arguments.
GAMEPLAY_EVENT(eng::Event<>, DummyEvent);
GAMEPLAY_EVENT(eng::Event<const std::string&>, FormationChanged);
GAMEPLAY_EVENT(eng::Event<std::int32_t>, WeaponPurchased);
GAMEPLAY_EVENT(eng::Event<>, PipReset);
GAMEPLAY_EVENT(eng::Event<bool>, RoundOver);
GAMEPLAY_EVENT(eng::Event<>, BattleStart);
GAMEPLAY_EVENT(eng::Event<>, TransitionComplete);
GAMEPLAY_EVENT(eng::Event<>, WeaponSwapped);
GAMEPLAY_EVENT(eng::Event<glm::vec3>, RunToCastle);
GAMEPLAY_EVENT(eng::Event<std::int32_t>, TeamMemberDied);
GAMEPLAY_EVENT(eng::Event<>, FormationPopUpClosed);
GAMEPLAY_EVENT(eng::Event<>, UpgradeZoomInStart);
GAMEPLAY_EVENT(eng::Event<>, UpgradeZoomInFinished);
GAMEPLAY_EVENT(eng::Event<>, FinalBlow);
// The forward declaration of the soldier type is enough here, since only a reference is passed on.
GAMEPLAY_EVENT(eng::Event<FlockAgentPawn&>, PawnDied);
GAMEPLAY_EVENT(eng::Event<>, ZoomSlowDownActivated);
GAMEPLAY_EVENT(eng::Event<>, ZoomSlowDownFinished);

#undef GAMEPLAY_EVENT

void GameplayEvents::SendDummyEvent() {
    DummyEvent.RaiseUnguarded();
}
void GameplayEvents::SendFormationChanged(const std::string& formationClientID) {
    // Subscribers receive the caller's string by reference, so one that needs the id later has to
    // copy it.
    FormationChanged.RaiseUnguarded(formationClientID);
}
void GameplayEvents::SendWeaponPurchased(std::int32_t weaponLevel) {
    WeaponPurchased.RaiseUnguarded(weaponLevel);
}
void GameplayEvents::SendPipReset() {
    PipReset.RaiseUnguarded();
}
void GameplayEvents::SendRoundOver(bool win) {
    RoundOver.RaiseUnguarded(win);
}
void GameplayEvents::SendBattleStart() {
    BattleStart.RaiseUnguarded();
}
void GameplayEvents::SendTransitionComplete() {
    TransitionComplete.RaiseUnguarded();
}
void GameplayEvents::SendWeaponSwapped() {
    WeaponSwapped.RaiseUnguarded();
}
void GameplayEvents::SendRunToCastle(glm::vec3 position) {
    RunToCastle.RaiseUnguarded(position);
}
void GameplayEvents::SendTeamMemberDied(std::int32_t team) {
    TeamMemberDied.RaiseUnguarded(team);
}
void GameplayEvents::SendFormationPopUpClosed() {
    FormationPopUpClosed.RaiseUnguarded();
}
void GameplayEvents::SendUpgradeZoomInStart() {
    UpgradeZoomInStart.RaiseUnguarded();
}
void GameplayEvents::SendUpgradeZoomInFinished() {
    UpgradeZoomInFinished.RaiseUnguarded();
}
void GameplayEvents::SendFinalBlow() {
    FinalBlow.RaiseUnguarded();
}
void GameplayEvents::SendPawnDied(FlockAgentPawn& pawn) {
    // This does not raise TeamMemberDied; a death that should reach both groups of listeners needs
    // both Send calls.
    PawnDied.RaiseUnguarded(pawn);
}
void GameplayEvents::SendZoomSlowDownActivatedEvent() {
    // Nothing here pairs this with the finished event, so the sender has to raise both in order.
    ZoomSlowDownActivated.RaiseUnguarded();
}
void GameplayEvents::SendZoomSlowDownFinishedEvent() {
    ZoomSlowDownFinished.RaiseUnguarded();
}

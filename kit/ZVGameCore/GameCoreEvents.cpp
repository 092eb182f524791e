/*
 * Defines the static game-flow and money events and the functions that raise them. Each Send
 * function raises one event and keeps no state, so the order listeners see is the order of the
 * calls. The wallets send the balance changes, and ProgressManager sends stage starts, completions
 * and failures and finished levels.
 */
#include "kit/ZVGameCore/GameCoreEvents.hpp"

namespace ZVGameCore {

eng::Event<> GameCoreEvents::LevelCompleted{eng::STATIC_HUB, "GameCoreEvents.LevelCompleted"};
eng::Event<> GameCoreEvents::GameStageStarted{eng::STATIC_HUB, "GameCoreEvents.GameStageStarted"};
eng::Event<> GameCoreEvents::GameplayLevelCompleted{eng::STATIC_HUB, "GameCoreEvents.GameplayLevelCompleted"};
eng::Event<> GameCoreEvents::GameplayStageComplete{eng::STATIC_HUB, "GameCoreEvents.GameplayStageComplete"};
eng::Event<> GameCoreEvents::GameOver{eng::STATIC_HUB, "GameCoreEvents.GameOver"};
eng::Event<> GameCoreEvents::GameRestarted{eng::STATIC_HUB, "GameCoreEvents.GameRestarted"};
eng::Event<> GameCoreEvents::GameStarted{eng::STATIC_HUB, "GameCoreEvents.GameStarted"};
eng::Event<> GameCoreEvents::LevelGeneratedEvent{eng::STATIC_HUB, "GameCoreEvents.LevelGeneratedEvent"};
// The balance and the change are both 64-bit integers, so swapping them compiles without
// complaint; the balance comes first.
eng::Event<std::int64_t, const std::string&, std::int64_t> GameCoreEvents::MoneyValueChanged{
    eng::STATIC_HUB, "GameCoreEvents.MoneyValueChanged"};
eng::Event<IProgressRewardable*> GameCoreEvents::NewProgressRewardable{
    eng::STATIC_HUB, "GameCoreEvents.NewProgressRewardable"};
eng::Event<> GameCoreEvents::GameStageCompleted{eng::STATIC_HUB, "GameCoreEvents.GameStageCompleted"};
eng::Event<> GameCoreEvents::GameStageFailed{eng::STATIC_HUB, "GameCoreEvents.GameStageFailed"};

void GameCoreEvents::SendLevelCompletedEvent() {
    LevelCompleted.Raise();
}
void GameCoreEvents::SendGameStageStartedEvent() {
    GameStageStarted.Raise();
}
void GameCoreEvents::SendGameplayLevelCompletedEvent() {
    GameplayLevelCompleted.Raise();
}
void GameCoreEvents::SendGameplayStageCompleteEvent() {
    GameplayStageComplete.Raise();
}
void GameCoreEvents::SendGameOverEvent() {
    GameOver.Raise();
}
void GameCoreEvents::SendGameRestartedEvent() {
    GameRestarted.Raise();
}
void GameCoreEvents::SendGameStartedEvent() {
    GameStarted.Raise();
}
void GameCoreEvents::SendLevelGeneratedEvent() {
    LevelGeneratedEvent.Raise();
}
void GameCoreEvents::SendMoneyValueChanged(std::int64_t newValue, std::string_view currencyId,
                                           std::int64_t diffAmount) {
    // The event carries a std::string, so the view is copied into a temporary that lives only
    // until Raise returns; a listener that needs the id longer must copy it. Adding 50 to a
    // default-currency balance of 100 in LocalBank arrives as 150, "", 50.
    MoneyValueChanged.Raise(newValue, std::string(currencyId), diffAmount);
}
void GameCoreEvents::SendNewProgressRewardable(IProgressRewardable* rewardable) {
    // The pointer is passed on unchecked, so a null reaches the listeners as null.
    NewProgressRewardable.Raise(rewardable);
}
void GameCoreEvents::SendGameStageCompletedEvent() {
    // Separate from GameplayStageComplete: raising one does not raise the other.
    GameStageCompleted.Raise();
}
void GameCoreEvents::SendGameStageFailedEvent() {
    GameStageFailed.Raise();
}

} // namespace ZVGameCore

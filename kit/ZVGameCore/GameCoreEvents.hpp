// Static hub of game-flow and money events. Needs eng_events.
#pragma once

#include "engine/events/Event.hpp"

#include <cstdint>
#include <string>
#include <string_view>

namespace ZVGameCore {

// A forward declaration is enough, because the event only passes a pointer; a listener that uses
// the object needs the full type.
class IProgressRewardable;

class GameCoreEvents {
public:
    // No instance can exist, since the events and their senders are static and shared by the whole
    // program.
    GameCoreEvents() = delete;

    static eng::Event<> LevelCompleted;
    static eng::Event<> GameStageStarted;
    static eng::Event<> GameplayLevelCompleted;
    static eng::Event<> GameplayStageComplete;
    static eng::Event<> GameOver;
    static eng::Event<> GameRestarted;
    static eng::Event<> GameStarted;
    static eng::Event<> LevelGeneratedEvent;
    // New balance, currency id ("" for the default currency), change.
    static eng::Event<std::int64_t, const std::string&, std::int64_t> MoneyValueChanged;
    static eng::Event<IProgressRewardable*> NewProgressRewardable;
    // ProgressManager raises this once the stage index has moved on but before a finished level
    // wraps it to 0.
    static eng::Event<> GameStageCompleted;
    static eng::Event<> GameStageFailed;

    static void SendLevelCompletedEvent();
    static void SendGameStageStartedEvent();
    static void SendGameplayLevelCompletedEvent();
    static void SendGameplayStageCompleteEvent();
    static void SendGameOverEvent();
    static void SendGameRestartedEvent();
    static void SendGameStartedEvent();
    static void SendLevelGeneratedEvent();
    // Takes a view so that a literal or {} can be passed; the conversion to the event's
    // std::string happens in one place.
    static void SendMoneyValueChanged(std::int64_t newValue, std::string_view currencyId,
                                      std::int64_t diffAmount);
    static void SendNewProgressRewardable(IProgressRewardable* rewardable);
    static void SendGameStageCompletedEvent();
    static void SendGameStageFailedEvent();
};

} // namespace ZVGameCore

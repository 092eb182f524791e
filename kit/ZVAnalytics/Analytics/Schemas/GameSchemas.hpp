// The game's and the meta-game's analytics events: install and session, the attribution start, bank and
// currency transactions, items, level progress, loading, the open game-over statistics, progression, the
// survey, and the kit's events that no part of the game sends (ad-tracking answer, model optimisation,
// attribution conversions). Needs the core's event base classes.
#pragma once

#include "kit/ZVCore/Umbrella/Schemas/ClosedSchema.hpp"
#include "kit/ZVCore/Umbrella/Schemas/OpenSchema.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ZVAnalytics::Analytics {

class PlayerInstallSchema : public ClosedSchema {
public:
    static constexpr const char* EVENT_NAME = "player_install";
    PlayerInstallSchema();
};

class SessionSchema : public ClosedSchema {
public:
    static constexpr const char* EVENT_NAME = "app_session";
    enum class State { STARTED = 0, ENDED = 1 };
    explicit SessionSchema(State state);
};

class AttrivoStartCalledSchema : public ClosedSchema {
public:
    static constexpr const char* EVENT_NAME = "game_attrivo_start_called";
    AttrivoStartCalledSchema();
};

class BankTransactionSchema : public ClosedSchema {
public:
    static constexpr const char* EVENT_NAME = "bank_transaction";
    // An empty context is left out.
    BankTransactionSchema(std::string_view eventType, std::int32_t money, std::int64_t total,
                          std::string_view context, std::string_view rewardType);
};

class CurrencyTransactionSchema : public ClosedSchema {
public:
    static constexpr const char* EVENT_NAME = "currency_transaction";
    enum class CurrencyType : std::int32_t { SOFT = 0, HARD = 1 };
    // "hard_currency"; "soft_currency", or "soft_currency_" and the code when there is one.
    [[nodiscard]] static std::string CurrencyTypeText(CurrencyType type, std::string_view code);
    // An empty description is left out.
    CurrencyTransactionSchema(CurrencyType type, std::string_view currencyCode, std::int64_t change,
                              std::int64_t newBalance, std::string_view description);
};

class GameItemSchema : public ClosedSchema {
public:
    static constexpr const char* EVENT_NAME = "game_item";
    GameItemSchema(std::string_view itemId, std::int32_t quantity, std::string_view context);
};

class GameLevelProgressSchema : public ClosedSchema {
public:
    static constexpr const char* EVENT_NAME = "game_level_progress";
    enum class ProgressState : std::int32_t { START = 0, COMPLETE = 1, FAIL = 2, QUIT = 3 };
    [[nodiscard]] static std::string_view StateText(ProgressState state) noexcept;
    [[nodiscard]] static std::string_view StateName(ProgressState state) noexcept { return StateText(state); }
    // Durations and the stage's frame rate (the use statistics' unless given) are sent only for COMPLETE
    // and FAIL. An empty stage id is left out.
    GameLevelProgressSchema(std::int32_t level, std::int32_t stage, ProgressState state,
                            std::int32_t attempts, std::string_view stageId, std::int64_t levelDurationMs,
                            std::int64_t levelAdDurationMs, std::optional<float> frameRate = std::nullopt);
};

class GameLoadedSchema : public ClosedSchema {
public:
    static constexpr const char* EVENT_NAME = "game_loaded";
    GameLoadedSchema(std::int32_t bootCount, bool settingsReceived);
};

class GameOverStatsSchema : public OpenSchema {
public:
    static constexpr const char* EVENT_NAME = "game_over_stats";
    enum class CompletedStatus { SUCCESS = 0, FAILED = 1, RETRY = 2, SKIPPED = 3 };

    GameOverStatsSchema() : OpenSchema(EVENT_NAME) {}
    GameOverStatsSchema(const std::optional<std::string>& levelId, std::int32_t level,
                        const std::optional<std::string>& stageId, std::int32_t stage);

    [[nodiscard]] std::optional<std::string> GetUniqueKeyForJoin() const override {
        return std::string("GameOverStatsSchema");
    }

    void SetGameStageOutcome(CompletedStatus status);
    void SetGameStageItem(const std::string& value);
    void SetGameLevelContext(const std::string& value);
    void SetGameStageContext(const std::string& value);
    void SetGameStageEnvObjectID(const std::string& value);
    void SetGameStageEnvObjectType(const std::string& value);
    void SetGameStagePlayerObjectID(const std::string& value);
    void SetGameStagePlayerObjectType(const std::string& value);
    void SetGameStageRewardID(const std::string& value);
    void SetGameStageRewardType(const std::string& value);
    void SetGameLevelType(const std::string& value);
    void SetGameStageType(const std::string& value);
    void SetGameStagePlayerObjectHealth(std::int32_t value);
    void SetGameStageCount(std::int32_t value);
    void SetGameStageScore(std::int32_t value);
    void SetGameStagePlayerObjectCount(std::int32_t value);
    void SetGameStageEnvObjectCount(std::int32_t value);
    void SetGameStagePosition(std::int32_t value);
    void SetGameStageRewardUsed(bool value);
    void SetGameStageDuration(std::int64_t value);
    void SetGameStageProgression(float value);
    void SetGameStageDistance(float value);
    // 0 when not set.
    [[nodiscard]] std::int32_t GetGameStageEnvObjectDamage() const;
    void SetGameStageEnvObjectDamage(std::int32_t value);
    [[nodiscard]] std::int32_t GetGameStageEnvObjectHealth() const;
    void SetGameStageEnvObjectHealth(std::int32_t value);
};

class ProgressionSchema : public ClosedSchema {
public:
    static constexpr const char* EVENT_NAME = "progression";
    explicit ProgressionSchema(const std::string& itemName);
    void SetDescription(const std::string& description);
    void SetValue(std::int32_t value);
};

class SurveyShowedSchema : public ClosedSchema {
public:
    static constexpr const char* EVENT_NAME = "survey_shown";
    SurveyShowedSchema() : ClosedSchema(EVENT_NAME) {}
};

class IDFAAnsweredSchema : public ClosedSchema {
public:
    static constexpr const char* EVENT_NAME = "idfa_answered";
    IDFAAnsweredSchema(bool accepted, const std::string& context);
};

class MLOptimiseSchema : public ClosedSchema {
public:
    static constexpr const char* EVENT_NAME = "ml_optimise";
    MLOptimiseSchema(const std::string& name, const std::string& value, const std::string& question,
                     const std::string& treatmentGroup);
};

class AttrivoConversionSchema : public ClosedSchema {
public:
    static constexpr const char* EVENT_NAME = "attrivo_conversion";
    explicit AttrivoConversionSchema(const std::string& itemName);
    void SetDescription(const std::string& description);
    void SetValue(std::int32_t value);
    void SetCummulativeValue(std::optional<float> value);

protected:
    AttrivoConversionSchema(std::string eventName, const std::string& itemName);
};

class BaltorConversionSchema : public AttrivoConversionSchema {
public:
    static constexpr const char* EVENT_NAME = "baltor_conversion";
    explicit BaltorConversionSchema(const std::string& itemName)
        : AttrivoConversionSchema(EVENT_NAME, itemName) {}
    void SetCummulativeValue(float value) { AttrivoConversionSchema::SetCummulativeValue(value); }
};

// The kit's free-form open event for games: a name, a join key and up to five generic values per type.
class GenericEvent : public OpenSchema {
public:
    static constexpr int MAX_INDEX = 4;

    // With the current level and stage, the level's client id and its attempt count.
    GenericEvent();
    GenericEvent(std::int32_t level, std::int32_t stage);

    // Also the join key while that is still empty.
    void SetEventName(const std::string& name);
    void SetUniqueKeyForJoin(const std::string& key) { m_uniqueKeyForJoin = key; }
    [[nodiscard]] std::optional<std::string> GetUniqueKeyForJoin() const override {
        return m_uniqueKeyForJoin;
    }

    // "generic_<type>_<index>" for index 0 to 4; NaN and infinite floats are ignored.
    void SetStringParam(int index, const std::string& value);
    void SetIntParam(int index, std::int32_t value);
    void SetFloatParam(int index, float value);
    void SetBoolParam(int index, bool value);

private:
    void SetGeneric(int index, std::string_view typeWord, const ZVCore::Value& value);

    std::string m_uniqueKeyForJoin;
};

} // namespace ZVAnalytics::Analytics

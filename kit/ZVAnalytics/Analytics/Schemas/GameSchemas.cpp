/*
 * Builds analytics events by handing an event name to a closed or open base class and then storing
 * values under the types in AnalyticParameterTypes. Most values come from the caller, while the
 * session, attribution start, level progress and default generic events also read live figures
 * through the small helpers at the top. Those helpers return null or false when a link in the core
 * is absent, so constructors test before reading and can run before the core is ready. Closed
 * events are filled mainly while being constructed; the game-over and generic events are open and
 * gather further values through setters.
 */
#include "kit/ZVAnalytics/Analytics/Schemas/GameSchemas.hpp"

#include "kit/ZVCore/SaveData/KitBuckets.hpp"
#include "kit/ZVCore/Umbrella/CoreAccess.hpp"
#include "kit/ZVCore/Umbrella/GameCoreAccess.hpp"
#include "kit/ZVCore/Umbrella/GameSettingsAccess.hpp"
#include "kit/ZVCore/UseStats/UseStatsManager.hpp"
#include "kit/ZVGameSettings/GameSettings/GameSettings.hpp"

#include <cmath>

namespace ZVAnalytics::Analytics {

namespace P = AnalyticParameterTypes;

namespace {

// Looks the manager up on each call instead of keeping it, so an event built before the core
// exists gets null and one built later gets the current object. Callers must test the result.
ZVCore::UseStatsManager* UseStats() {
    ZVCore::Umbrella::CoreAccess* core = ZVCore::Umbrella::Core();
    return core ? core->GetUseStats() : nullptr;
}

// Null when the game core or its progress manager is absent; the default GenericEvent constructor
// then leaves level and stage unset.
ZVCore::Umbrella::GameCoreAccess::ProgressManagerAccess* Progress() {
    ZVCore::Umbrella::GameCoreAccess* gameCore = ZVCore::Umbrella::GameCore();
    return gameCore ? gameCore->ProgressManager() : nullptr;
}

// Walks the settings chain link by link. A missing access object, settings object or
// xPromoSettings counts as false, so the device measurements in SessionSchema stay off until
// settings are present and the flag is on.
bool LowEndDeviceSupportTest() {
    ZVCore::Umbrella::GameSettingsAccess* access = ZVCore::Umbrella::GameSettings();
    const auto settings = access ? access->GetGameSettings() : nullptr;
    return settings && settings->xPromoSettings && settings->xPromoSettings->enableLowEndDeviceSupportTest;
}

} // namespace

// The platform is fixed text, so a build for another platform would report the same value unless
// this constructor changes.
PlayerInstallSchema::PlayerInstallSchema() : ClosedSchema(EVENT_NAME) {
    SetDictValue<P::GameDevicePlatform>(std::string("android"));
}

// One event name serves both ends of a session, and the context text tells them apart. A start
// carries the push notification count and perhaps device measurements; an end carries the
// durations.
SessionSchema::SessionSchema(State state) : ClosedSchema(EVENT_NAME) {
    // Any state other than STARTED becomes "ENDED", so a third state would need its own branch
    // here and below.
    SetDictValue<P::AppActionContext>(std::string(state == State::STARTED ? "STARTED" : "ENDED"));
    ZVCore::UseStatsManager* useStats = UseStats();
    if (state == State::STARTED) {
        const ZVCore::Umbrella::CoreAccess* core = ZVCore::Umbrella::Core();
        // Written for every start. A missing core gives 0 rather than leaving the parameter out,
        // so 0 does not prove that a count was stored.
        SetDictValue<P::AppActionValue>(core ? core->GetInt(ZVCore::BucketCore::PUSH_NOTIFICATION_COUNT, 0)
                                             : std::int32_t{0});
        // The manager is tested first, so the settings are not looked up when there is nothing to
        // measure with.
        if (useStats && LowEndDeviceSupportTest()) {
            SetDictValue<P::GameDeviceNetworkBandwidth>(useStats->GetDownloadSpeed());
            SetDictValue<P::GameDeviceAvailableDiskSpace>(useStats->GetAvailableDiskSpaceInMB());
            SetDictValue<P::GameDeviceAvailableRam>(useStats->GetAvailableRAMSpaceInMB());
        }
        return;
    }
    // Without the manager an ended session still has its context but no durations, which keeps
    // "unknown" distinct from a duration of 0.
    if (useStats) {
        SetDictValue<P::AppPlayTime>(useStats->GetSessionGameplayDuration());
        SetDictValue<P::AppAdTime>(useStats->GetSessionAdWatchedDuration());
    }
}

// The boot count is left out, not set to 0, when the statistics manager is absent.
AttrivoStartCalledSchema::AttrivoStartCalledSchema() : ClosedSchema(EVENT_NAME) {
    if (ZVCore::UseStatsManager* useStats = UseStats())
        SetDictValue<P::GameBootCount>(useStats->GetNumberOfBoots());
}

// The arguments do not land under parameters of the same name: eventType becomes the currency
// type, money the action value, rewardType the action context, and context the currency context.
// The three texts share one type, so the compiler cannot catch a swapped pair at a call site.
BankTransactionSchema::BankTransactionSchema(std::string_view eventType, std::int32_t money,
                                             std::int64_t total, std::string_view context,
                                             std::string_view rewardType)
    : ClosedSchema(EVENT_NAME) {
    SetDictValue<P::GameCurrencyType>(std::string(eventType));
    SetDictValue<P::AppActionValue>(money);
    SetDictValue<P::GameCurrencyBalance>(total);
    SetDictValue<P::AppActionContext>(std::string(rewardType));
    if (!context.empty()) SetDictValue<P::GameCurrencyContext>(std::string(context));
}

// The code matters only for soft currency: HARD with "gems" gives "hard_currency", while SOFT with
// "gems" gives "soft_currency_gems". Any value other than HARD is treated as soft.
std::string CurrencyTransactionSchema::CurrencyTypeText(CurrencyType type, std::string_view code) {
    if (type == CurrencyType::HARD) return "hard_currency";
    // Tested before the join below, which would otherwise leave a trailing underscore.
    if (code.empty()) return "soft_currency";
    return "soft_currency_" + std::string(code);
}

// The change and the new balance are stored as given, sign included, and are not checked against
// each other.
CurrencyTransactionSchema::CurrencyTransactionSchema(CurrencyType type, std::string_view currencyCode,
                                                     std::int64_t change, std::int64_t newBalance,
                                                     std::string_view description)
    : ClosedSchema(EVENT_NAME) {
    SetDictValue<P::GameCurrencyType>(CurrencyTypeText(type, currencyCode));
    SetDictValue<P::GameCurrencyAdjustment>(change);
    SetDictValue<P::GameCurrencyBalance>(newBalance);
    if (!description.empty()) SetDictValue<P::GameCurrencyContext>(std::string(description));
}

// Unlike the currency events, this one passes on an empty context instead of leaving it out.
GameItemSchema::GameItemSchema(std::string_view itemId, std::int32_t quantity, std::string_view context)
    : ClosedSchema(EVENT_NAME) {
    SetDictValue<P::GameItemType>(std::string(itemId));
    SetDictValue<P::GameItemValue>(quantity);
    SetDictValue<P::GameItemContext>(std::string(context));
}

// The returned views point at string literals, which live as long as the program, so callers may
// keep them.
std::string_view GameLevelProgressSchema::StateText(ProgressState state) noexcept {
    switch (state) {
    case ProgressState::START:
        return "start";
    case ProgressState::COMPLETE:
        return "complete";
    case ProgressState::FAIL:
        return "fail";
    case ProgressState::QUIT:
        return "quit";
    }
    // Reached only by a number cast to the enum that matches no enumerator, such as 7; it is
    // reported as a start.
    return "start";
}

GameLevelProgressSchema::GameLevelProgressSchema(std::int32_t level, std::int32_t stage, ProgressState state,
                                                 std::int32_t attempts, std::string_view stageId,
                                                 std::int64_t levelDurationMs, std::int64_t levelAdDurationMs,
                                                 std::optional<float> frameRate)
    : ClosedSchema(EVENT_NAME) {
    SetDictValue<P::GameLevelValue>(level);
    SetDictValue<P::GameStageValue>(stage);
    SetDictValue<P::GameStageContext>(std::string(StateText(state)));
    SetDictValue<P::GameStageCount>(attempts);
    if (!stageId.empty()) SetDictValue<P::GameStageID>(std::string(stageId));
    // QUIT leaves here together with START, so durations or a frame rate passed for a quit level
    // are dropped.
    if (state != ProgressState::COMPLETE && state != ProgressState::FAIL) return;
    SetDictValue<P::AppPlayTime>(levelDurationMs);
    SetDictValue<P::AppAdTime>(levelAdDurationMs);
    // A frame rate from the caller wins, even 0; the statistics are asked only when the optional
    // is empty.
    if (!frameRate)
        if (ZVCore::UseStatsManager* useStats = UseStats()) frameRate = useStats->GetAverageFPSPerStage();
    // May still be empty here, when neither the caller nor the statistics gave a rate.
    SetDictValue<P::AppFrameRate>(frameRate);
}

// Takes the boot count from the caller, unlike AttrivoStartCalledSchema, so it needs nothing from
// the core.
GameLoadedSchema::GameLoadedSchema(std::int32_t bootCount, bool settingsReceived) : ClosedSchema(EVENT_NAME) {
    SetDictValue<P::GameBootCount>(bootCount);
    SetDictValue<P::GameSettingsReceived>(settingsReceived);
}

// The ids may be absent, but level and stage numbers are written even when 0. The setters below
// can add to the event later. Its join key is one fixed text, the same for every instance.
GameOverStatsSchema::GameOverStatsSchema(const std::optional<std::string>& levelId, std::int32_t level,
                                         const std::optional<std::string>& stageId, std::int32_t stage)
    : OpenSchema(EVENT_NAME) {
    SetTextIfSet<P::GameLevelID>(levelId);
    SetTextIfSet<P::GameStageID>(stageId);
    SetDictValue<P::GameLevelValue>(level);
    SetDictValue<P::GameStageValue>(stage);
}

// The status number is the index into the names, so their order must follow CompletedStatus: RETRY
// is 2 and picks "retry".
void GameOverStatsSchema::SetGameStageOutcome(CompletedStatus status) {
    static constexpr const char* NAMES[] = {"success", "failed", "retry", "skipped"};
    const auto index = static_cast<std::size_t>(status);
    // One test covers both ends, because a negative status turns into a huge unsigned index: -1
    // fails it just as 4 does, and any earlier outcome stays. A new status needs a new name and a
    // higher limit.
    if (index < 4) SetDictValue<P::GameStageOutcome>(std::string(NAMES[index]));
}
void GameOverStatsSchema::SetGameStageItem(const std::string& value) {
    SetDictValue<P::GameStageItem>(value);
}
void GameOverStatsSchema::SetGameLevelContext(const std::string& value) {
    SetDictValue<P::GameLevelContext>(value);
}
// Writes the same parameter that GameLevelProgressSchema fills with its state text, but accepts
// any text.
void GameOverStatsSchema::SetGameStageContext(const std::string& value) {
    SetDictValue<P::GameStageContext>(value);
}
void GameOverStatsSchema::SetGameStageEnvObjectID(const std::string& value) {
    SetDictValue<P::GameStageEnvObjectID>(value);
}
void GameOverStatsSchema::SetGameStageEnvObjectType(const std::string& value) {
    SetDictValue<P::GameStageEnvObjectType>(value);
}
void GameOverStatsSchema::SetGameStagePlayerObjectID(const std::string& value) {
    SetDictValue<P::GameStagePlayerObjectID>(value);
}
void GameOverStatsSchema::SetGameStagePlayerObjectType(const std::string& value) {
    SetDictValue<P::GameStagePlayerObjectType>(value);
}
void GameOverStatsSchema::SetGameStageRewardID(const std::string& value) {
    SetDictValue<P::GameStageRewardID>(value);
}
void GameOverStatsSchema::SetGameStageRewardType(const std::string& value) {
    SetDictValue<P::GameStageRewardType>(value);
}
void GameOverStatsSchema::SetGameLevelType(const std::string& value) {
    SetDictValue<P::GameLevelType>(value);
}
void GameOverStatsSchema::SetGameStageType(const std::string& value) {
    SetDictValue<P::GameStageType>(value);
}
void GameOverStatsSchema::SetGameStagePlayerObjectHealth(std::int32_t value) {
    SetDictValue<P::GameStagePlayerObjectHealth>(value);
}
// Shares its parameter with GameLevelProgressSchema and GenericEvent, which put an attempt count
// there.
void GameOverStatsSchema::SetGameStageCount(std::int32_t value) {
    SetDictValue<P::GameStageCount>(value);
}
void GameOverStatsSchema::SetGameStageScore(std::int32_t value) {
    SetDictValue<P::GameStageScore>(value);
}
void GameOverStatsSchema::SetGameStagePlayerObjectCount(std::int32_t value) {
    SetDictValue<P::GameStagePlayerObjectCount>(value);
}
void GameOverStatsSchema::SetGameStageEnvObjectCount(std::int32_t value) {
    SetDictValue<P::GameStageEnvObjectCount>(value);
}
void GameOverStatsSchema::SetGameStagePosition(std::int32_t value) {
    SetDictValue<P::GameStagePosition>(value);
}
void GameOverStatsSchema::SetGameStageRewardUsed(bool value) {
    SetDictValue<P::GameStageRewardUsed>(value);
}
// Stored without unit conversion, so the caller decides the unit.
void GameOverStatsSchema::SetGameStageDuration(std::int64_t value) {
    SetDictValue<P::GameStageDuration>(value);
}
void GameOverStatsSchema::SetGameStageProgression(float value) {
    SetDictValue<P::GameStageProgression>(value);
}
void GameOverStatsSchema::SetGameStageDistance(float value) {
    SetDictValue<P::GameStageDistance>(value);
}
// Together with the setter this allows a running total: read 30, add 12, set 42. An unset value
// reads as 0, so the first addition needs no special case.
std::int32_t GameOverStatsSchema::GetGameStageEnvObjectDamage() const {
    return GetDictValue<P::GameStageEnvObjectDamage, std::int32_t>();
}
void GameOverStatsSchema::SetGameStageEnvObjectDamage(std::int32_t value) {
    SetDictValue<P::GameStageEnvObjectDamage>(value);
}
// A result of 0 can mean either never set or set to 0.
std::int32_t GameOverStatsSchema::GetGameStageEnvObjectHealth() const {
    return GetDictValue<P::GameStageEnvObjectHealth, std::int32_t>();
}
void GameOverStatsSchema::SetGameStageEnvObjectHealth(std::int32_t value) {
    SetDictValue<P::GameStageEnvObjectHealth>(value);
}

// Only the item name is required; description and value stay absent unless their setters are
// called.
ProgressionSchema::ProgressionSchema(const std::string& itemName) : ClosedSchema(EVENT_NAME) {
    SetDictValue<P::AppActionType>(itemName);
}
void ProgressionSchema::SetDescription(const std::string& description) {
    SetDictValue<P::AppActionContext>(description);
}
void ProgressionSchema::SetValue(std::int32_t value) {
    SetDictValue<P::AppActionValue>(value);
}

// A refusal is written as false rather than left out, so both answers carry the same two
// parameters.
IDFAAnsweredSchema::IDFAAnsweredSchema(bool accepted, const std::string& context) : ClosedSchema(EVENT_NAME) {
    SetDictValue<P::AppActionAccepted>(accepted);
    SetDictValue<P::AppActionContext>(context);
}

// All four arguments have the same type, so only their order ties each to its parameter.
MLOptimiseSchema::MLOptimiseSchema(const std::string& name, const std::string& value,
                                   const std::string& question, const std::string& treatmentGroup)
    : ClosedSchema(EVENT_NAME) {
    SetDictValue<P::GameMLName>(name);
    SetDictValue<P::GameMLValue>(value);
    SetDictValue<P::GameMLQuestion>(question);
    SetDictValue<P::GameMLTreatmentGroup>(treatmentGroup);
}

// Delegates to the protected constructor, which lets BaltorConversionSchema reuse the same body
// under its own event name.
AttrivoConversionSchema::AttrivoConversionSchema(const std::string& itemName)
    : AttrivoConversionSchema(EVENT_NAME, itemName) {}
// The name is moved into the base, so the body must not read eventName afterwards.
AttrivoConversionSchema::AttrivoConversionSchema(std::string eventName, const std::string& itemName)
    : ClosedSchema(std::move(eventName)) {
    SetDictValue<P::AppAttributionType>(itemName);
}
void AttrivoConversionSchema::SetDescription(const std::string& description) {
    SetDictValue<P::AppAttributionContext>(description);
}
void AttrivoConversionSchema::SetValue(std::int32_t value) {
    SetDictValue<P::AppAttributionValue>(value);
}
// Takes an optional so that a caller can pass on a value it may not have. BaltorConversionSchema
// hides this with a plain float version that forwards here.
void AttrivoConversionSchema::SetCummulativeValue(std::optional<float> value) {
    SetDictValue<P::AppAttributionCummulative>(value);
}

// Takes a snapshot at construction; later level changes do not reach the event. The two sources
// are independent, so if one is missing the other's parameters are still written.
GenericEvent::GenericEvent() : OpenSchema("") {
    if (ZVCore::Umbrella::GameCoreAccess::ProgressManagerAccess* progress = Progress()) {
        SetDictValue<P::GameLevelValue>(static_cast<std::int32_t>(progress->GetCurrentLevel()));
        SetDictValue<P::GameStageValue>(static_cast<std::int32_t>(progress->GetCurrentStage()));
    }
    if (ZVCore::UseStatsManager* useStats = UseStats()) {
        std::string levelId = useStats->GetLevelClientIDFromBucket();
        // Must run before the next line moves levelId away; in the other order the attempts would
        // be looked up with a moved-from string.
        SetDictValue<P::GameStageCount>(useStats->GetLevelAttemptCount(levelId));
        SetDictValue<P::GameStageID>(std::move(levelId));
    }
}

// For callers that know their position: no statistics are read, so the attempt count and stage id
// stay unset.
GenericEvent::GenericEvent(std::int32_t level, std::int32_t stage) : OpenSchema("") {
    SetDictValue<P::GameLevelValue>(level);
    SetDictValue<P::GameStageValue>(stage);
}

// Only the first name becomes the join key: naming the event "a" and then "b" leaves the name "b"
// but the key "a". A key set beforehand is kept, and one set afterwards replaces the name.
void GenericEvent::SetEventName(const std::string& name) {
    // The class qualifier is needed; a plain call would come back to this method without end.
    OpenSchema::SetEventName(name);
    if (m_uniqueKeyForJoin.empty()) m_uniqueKeyForJoin = name;
}

// An index outside 0 to 4 is dropped silently. The type word is part of the parameter name, so an
// int and a string may share index 2 as "generic_int_2" and "generic_string_2".
void GenericEvent::SetGeneric(int index, std::string_view typeWord, const ZVCore::Value& value) {
    if (index < 0 || index > MAX_INDEX) return;
    SetParameter("generic_" + std::string(typeWord) + "_" + std::to_string(index), value);
}

void GenericEvent::SetStringParam(int index, const std::string& value) {
    SetGeneric(index, "string", ZVCore::Value(value));
}
void GenericEvent::SetIntParam(int index, std::int32_t value) {
    SetGeneric(index, "int", ZVCore::Value(value));
}
// A value that is not finite leaves any earlier value at this index untouched.
void GenericEvent::SetFloatParam(int index, float value) {
    if (std::isfinite(value)) SetGeneric(index, "float", ZVCore::Value(value));
}
void GenericEvent::SetBoolParam(int index, bool value) {
    SetGeneric(index, "bool", ZVCore::Value(value));
}

} // namespace ZVAnalytics::Analytics

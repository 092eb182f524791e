// The event schemas' own rules: what their constructors and setters store.
#include "kit/ZVAnalytics/Analytics/Schemas/AdSchemas.hpp"
#include "kit/ZVAnalytics/Analytics/Schemas/GameSchemas.hpp"
#include "tests/support/CleanStatics.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace ZVAnalytics::test {
namespace {

using namespace Analytics;
namespace P = AnalyticParameterTypes;

TEST(SchemaTest, AdSettersKeepTheirRules) {
    // Declared before the schemas, so it is destroyed after them.
    eng::test::CleanStatics clean;
    AdInterstitialSchema ad("orvanta", std::nullopt);
    EXPECT_EQ(ad.GetTextParameter("app_ad_context"), "orvanta");
    EXPECT_FALSE(ad.GetParameters().ContainsKey("app_ad_location"));
    // A stack count of 0 is dropped instead of stored, so the key stays absent; 1 is stored as
    // given.
    ad.SetStackCount(0);
    EXPECT_FALSE(ad.GetParameters().ContainsKey("app_ad_stack_count"));
    ad.SetStackCount(1);
    EXPECT_EQ(ad.GetParameters().GetInt("app_ad_stack_count"), 1);
    ad.SetAdUniqueID("u1");
    // An empty id does not clear the earlier one: "u1" is still there afterwards.
    ad.SetAdUniqueID("");
    EXPECT_EQ(ad.GetTextParameter("app_ad_unique_id"), "u1");
    // The ad type follows the interaction, so even an interstitial schema reports "rewarded" after
    // this call.
    ad.SetInteractionRewarded();
    EXPECT_EQ(ad.GetTextParameter("app_ad_type"), "rewarded");

    // Scores are rounded to three decimals, so 0.12345 is stored as 0.123.
    AdInterstitialOpportunitySchema opportunity("before_results", 0.12345, 0.5);
    EXPECT_DOUBLE_EQ(opportunity.GetParameters().GetDouble("app_ad_player_score"), 0.123);
    // Half a step goes up: 0.0005 is 0.5 thousandths and becomes 0.001, where rounding halves to
    // even would give 0.
    AdInterstitialOpportunitySchema half("x", 0.0005, 0.5);
    EXPECT_DOUBLE_EQ(half.GetParameters().GetDouble("app_ad_player_score"), 0.001);

    // 2147483647 is the largest signed 32-bit value and passes unchanged; one more is replaced by
    // -1. The -5 shows that -1 is not a lower bound, since smaller values go through as they are.
    for (const auto& [load, sent] : std::vector<std::pair<std::int64_t, std::int64_t>>{
             {2147483647LL, 2147483647LL}, {2147483648LL, -1}, {-5, -5}}) {
        AdImpressionUnifiedSchema::Values values;
        values.type = "paid";
        values.loadTimeMs = load;
        AdImpressionUnifiedSchema impression(values);
        EXPECT_EQ(impression.GetParameters().GetLong("app_ad_load_time"), sent) << load;
    }
}

TEST(SchemaTest, LevelProgressCurrencyAndGenericEvents) {
    eng::test::CleanStatics clean;
    using State = GameLevelProgressSchema::ProgressState;
    // The constructor gets 1000 and 200 in each case, but the two time keys are stored just for
    // COMPLETE and FAIL. For START and QUIT they are absent, not zero.
    for (const auto& [state, timed] : std::vector<std::pair<State, bool>>{
             {State::START, false}, {State::COMPLETE, true}, {State::FAIL, true}, {State::QUIT, false}}) {
        GameLevelProgressSchema progress(3, 1, state, 2, std::string("lvl"), 1000, 200);
        EXPECT_EQ(progress.GetParameters().ContainsKey("app_play_time"), timed);
        EXPECT_EQ(progress.GetParameters().ContainsKey("app_ad_time"), timed);
    }
    EXPECT_EQ(GameLevelProgressSchema(1, 1, State::QUIT, 1, {}, 0, 0).GetTextParameter("game_stage_context"),
              "quit");

    using Type = CurrencyTransactionSchema::CurrencyType;
    // The currency name is appended for SOFT when it is not empty; HARD ignores it, so "gems"
    // leaves no trace there.
    EXPECT_EQ(CurrencyTransactionSchema::CurrencyTypeText(Type::SOFT, "gems"), "soft_currency_gems");
    EXPECT_EQ(CurrencyTransactionSchema::CurrencyTypeText(Type::SOFT, ""), "soft_currency");
    EXPECT_EQ(CurrencyTransactionSchema::CurrencyTypeText(Type::HARD, "gems"), "hard_currency");

    GenericEvent generic(4, 2);
    // The name set here serves twice: as the key for joins and as the event_info_type that is
    // sent.
    generic.SetEventName("boss_fight");
    EXPECT_EQ(generic.GetUniqueKeyForJoin(), "boss_fight");
    generic.SetIntParam(4, 7);
    // Slot 4 is accepted above and slot 5 is ignored without an error, so its key must be missing.
    generic.SetIntParam(5, 8);
    // NaN is dropped before it reaches the parameters, so the key is absent.
    generic.SetFloatParam(0, std::numeric_limits<float>::quiet_NaN());
    generic.SetBoolParam(1, true);
    EXPECT_EQ(generic.GetParameters().GetInt("generic_int_4"), 7);
    EXPECT_FALSE(generic.GetParameters().ContainsKey("generic_int_5"));
    EXPECT_FALSE(generic.GetParameters().ContainsKey("generic_float_0"));
    EXPECT_TRUE(generic.GetParameters().GetBool("generic_bool_1"));
    EXPECT_EQ(generic.GetDataHastable().GetString("event_info_type"), "boss_fight");

    GameOverStatsSchema stats;
    // Reading the health before it was set gives 0 instead of failing.
    EXPECT_EQ(stats.GetGameStageEnvObjectHealth(), 0);
    stats.SetGameStageEnvObjectHealth(40);
    stats.SetGameStageOutcome(GameOverStatsSchema::CompletedStatus::SKIPPED);
    EXPECT_EQ(stats.GetGameStageEnvObjectHealth(), 40);
    EXPECT_EQ(stats.GetTextParameter("game_stage_outcome"), "skipped");
}

} // namespace
} // namespace ZVAnalytics::test

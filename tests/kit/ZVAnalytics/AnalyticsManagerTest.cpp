// The analytics manager and the event model: the typing rule, common and refreshed parameters, open
// events and their join ids, sessions, and what happens without posting.
#include "tests/kit/ZVAnalytics/AnalyticsRun.hpp"

#include "kit/ZVAnalytics/Analytics/Schemas/AdSchemas.hpp"
#include "kit/ZVAnalytics/Analytics/Schemas/GameSchemas.hpp"
#include "kit/ZVCore/SaveData/KitBuckets.hpp"
#include "kit/ZVCore/Umbrella/Schemas/PlayerPopupSchema.hpp"
#include "kit/ZVCore/Zorvel/RewardAdOfferedSchema.hpp"
#include "tests/support/ScratchDir.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace ZVAnalytics::test {
namespace {

namespace P = Analytics::AnalyticParameterTypes;
using Analytics::ClosedSchema;
using Analytics::OpenSchema;
using ZVCore::Value;
using ZVCore::ValueKind;

// Exercises event building and posting through a full analytics run in a scratch folder. Tests set
// parameters on schemas, open, join, close or log events through the manager, and read what was
// posted from the run's debug provider. Probe is a closed event with nothing but a name, so a test
// decides which parameters to put in it. Join ids and the session id are static, and saved flags
// live in the folder, so the order of steps within a test matters.
class Probe final : public ClosedSchema {
public:
    Probe() : ClosedSchema("probe") {}
};

// The folder lasts for the whole test, so a second run made in it continues from what the first
// one saved.
class AnalyticsManagerTest : public ::testing::Test {
protected:
    eng::test::ScratchDir m_dir{"zv-analytics-manager"};
};

TEST_F(AnalyticsManagerTest, TheTypingRuleStoresOnlyExactTypes) {
    AnalyticsRun run(m_dir.Path(), nullptr);
    // One attempt to set a parameter: set makes it, and stored says whether the key must be in the
    // table afterwards. A refused value leaves no entry.
    struct Case {
        const char* what;
        std::function<void(Probe&)> set;
        std::string_view key;
        bool stored;
    };
    // One byte past the limit, the shortest text that must be refused.
    const std::string big(Analytics::BaseSchema::MAX_TEXT_BYTES + 1, 'x');
    // Numbers are not widened or narrowed: an int 5 is refused for a long and a double 30.0 for a
    // float. Setting by raw key does not get round this, because a key in the catalogue keeps its
    // type there too.
    const std::vector<Case> cases{
        {"long for a long", [](Probe& p) { p.SetDictValue<P::GameCurrencyBalance>(std::int64_t{5}); },
         "game_currency_balance", true},
        {"int for a long", [](Probe& p) { p.SetDictValue<P::GameCurrencyBalance>(5); },
         "game_currency_balance", false},
        {"double for a float", [](Probe& p) { p.SetDictValue<P::AppFrameRate>(30.0); }, "app_frame_rate",
         false},
        {"null", [](Probe& p) { p.SetDictValue<P::AppActionType>(Value()); }, "app_action_type", false},
        {"missing text", [](Probe& p) { p.SetDictValue<P::AppActionType>(std::optional<std::string>()); },
         "app_action_type", false},
        {"oversized text", [&big](Probe& p) { p.SetDictValue<P::AppActionType>(big); }, "app_action_type",
         false},
        {"NaN", [](Probe& p) { p.SetDictValue<P::AppFrameRate>(std::numeric_limits<float>::quiet_NaN()); },
         "app_frame_rate", false},
        {"raw key keeps the catalogue's type",
         [](Probe& p) { p.SetParameter("game_level_value", Value("3")); }, "game_level_value", false},
        {"raw free key", [](Probe& p) { p.SetParameter("generic_int_0", Value(3)); }, "generic_int_0", true},
        {"raw table", [](Probe& p) { p.SetParameter("generic_int_1", Value(ZVCore::Hashtable{})); },
         "generic_int_1", false},
    };
    for (const Case& c : cases) {
        // A new event for each case, so a key stored by one cannot make the next one pass.
        Probe probe;
        c.set(probe);
        EXPECT_EQ(probe.GetParameters().ContainsKey(c.key), c.stored) << c.what;
    }
    Probe probe;
    probe.SetDictValue<P::GameLevelValue>(1);
    // Setting a key again replaces the value and does not add to it.
    probe.SetDictValue<P::GameLevelValue>(2);
    // The extra parentheses are needed: the macro would otherwise split its argument at the comma
    // between the template arguments.
    EXPECT_EQ((probe.GetDictValue<P::GameLevelValue, std::int32_t>()), 2);
    // Asked as another type: the default.
    EXPECT_EQ((probe.GetDictValue<P::GameLevelValue, std::int64_t>()), 0);
    EXPECT_EQ(P::TypeOfKey("event_info_created_ntp"), ValueKind::Long);
    EXPECT_EQ(P::TypeOfKey("not_a_parameter"), ValueKind::Unsupported);
}

TEST_F(AnalyticsManagerTest, ReadingTheTableRefreshesNamePlayerAndSubmitTime) {
    AnalyticsRun run(m_dir.Path(), nullptr);
    Probe probe;
    // Made before the player exists: no player id.
    EXPECT_FALSE(probe.GetParameters().ContainsKey("game_player_id"));
    EXPECT_FALSE(probe.GetParameters().ContainsKey("event_info_type"));
    // The id arrives after the event was made. Finding it in the table below shows that it is
    // looked up when the table is read, not kept from construction.
    run.server.GetAuthPlayer().authPlayerId = "p-7";
    const ZVCore::Hashtable table = probe.GetDataHastable();
    EXPECT_EQ(table.GetString("event_info_type"), "probe");
    EXPECT_EQ(table.GetString("game_player_id"), "p-7");
    EXPECT_EQ(table.Find("event_info_submitted")->Kind(), ValueKind::Long);
    // The fallback 99 is no possible offset in hours, so a missing key cannot pass by chance.
    EXPECT_EQ(table.GetInt("event_info_timezone_offset", 99), ZVCore::TimeUtils::GetUTCOffsetHours());
}

TEST_F(AnalyticsManagerTest, OpenEventsJoinByKeyAndArePostedAtTheFlush) {
    AnalyticsRun run(m_dir.Path(), nullptr, Batches(100));
    AnalyticsManager& analytics = run.analytics;
    auto first = std::make_shared<Analytics::GameOverStatsSchema>();
    analytics.AddOpenEvent(first);
    // A second opening of the same type while one is open does not replace it; the lookup below
    // still returns the first.
    analytics.AddOpenEvent(std::make_shared<Analytics::GameOverStatsSchema>());
    EXPECT_EQ(analytics.GetOpenOrJoinEvent<Analytics::GameOverStatsSchema>(), first);
    // The id is filed under the schema's name and outlives the event, which lets a later event
    // join it.
    const std::string joinId = OpenSchema::s_jointKeys.at("GameOverStatsSchema");
    EXPECT_EQ(joinId.size(), 36u);

    // Closed and joined again: the new event carries the same join id.
    analytics.CloseOpenEvent<Analytics::GameOverStatsSchema>();
    auto joined = analytics.GetOpenOrJoinEvent<Analytics::GameOverStatsSchema>();
    ASSERT_NE(joined, first);
    EXPECT_EQ(joined->GetDataHastable().GetString("event_join_id"), joinId);
    // A new opening gives the key a new id.
    analytics.AddOpenEvent(std::make_shared<Analytics::PlayerPopupSchema>("Shop"));
    // A popup is filed under the text it was made with, not its type name, so different popups
    // have separate join ids.
    EXPECT_EQ(OpenSchema::s_jointKeys.count("Shop"), 1u);

    // The offered-ads counter carries no join id.
    auto offered = analytics.GetOpenOrJoinEvent<Analytics::RewardAdOfferedSchema>();
    offered->SetAsNewInstance();
    EXPECT_FALSE(offered->GetDataHastable().ContainsKey("event_join_id"));

    // An event opened with a key is addressed by the returned number; zero and above means it was
    // accepted.
    const int key = analytics.AddOpenEventWithKey(std::make_shared<Analytics::PlayerPopupSchema>("A"));
    EXPECT_GE(key, 0);
    // Taken after the close above, so anything that close posted is outside the difference.
    const std::size_t before = run.Debug()->GetEventList().size();
    analytics.FlushSession();
    // The joined game-over event, both popups and the counter.
    EXPECT_EQ(run.Debug()->GetEventList().size(), before + 4);
    EXPECT_EQ(analytics.GetOpenEvent<Analytics::GameOverStatsSchema>(), nullptr);
}

TEST_F(AnalyticsManagerTest, DebugOpenEventsNeedDebugMode) {
    AnalyticsRun run(m_dir.Path(), nullptr);
    // Refused outside debug mode, with -1 in place of a key.
    EXPECT_EQ(run.analytics.AddOpenDebugEventWithKey(std::make_shared<Analytics::PlayerPopupSchema>("A")),
              -1);
    // Changed while the manager is running; the next call already follows it, so the mode is read
    // at each call.
    run.Document()->firehoseSettings->debugMode = true;
    EXPECT_GE(run.analytics.AddOpenDebugEventWithKey(std::make_shared<Analytics::PlayerPopupSchema>("A")), 0);
}

// Covers both sides of the limit: exactly 120000 ms away keeps the session id, and one millisecond
// more gives a new one.
TEST_F(AnalyticsManagerTest, AResumeWithin120000MsKeepsTheSession) {
    AnalyticsRun run(m_dir.Path(), nullptr);
    const std::string first = AnalyticsManager::SESSION_ID;
    ASSERT_EQ(first.size(), 32u);
    struct Step {
        std::int64_t awayMs;
        bool kept;
    };
    for (const Step step : {Step{120000, true}, Step{120001, false}}) {
        const std::string before = AnalyticsManager::SESSION_ID;
        run.analytics.DoOnApplicationPause(true);
        run.engine.GetVirtualClock()->Advance(static_cast<double>(step.awayMs) / 1000.0);
        run.engine.RunFrame(AnalyticsRun::DT);
        // The frame moves the device clock by DT too; the pause time is taken again to be exact.
        AnalyticsManager::PREVIOUS_SESSION_END_TIME = ZVCore::TimeUtils::GetEpochTimeMills() - step.awayMs;
        run.analytics.DoOnApplicationPause(false);
        EXPECT_EQ(AnalyticsManager::SESSION_ID == before, step.kept) << step.awayMs;
    }
    // Two resumes without a pause between them.
    const std::string before = AnalyticsManager::SESSION_ID;
    run.engine.RunFrame(AnalyticsRun::DT);
    // There was no pause before this resume, so no end time is left to continue from, and a new
    // session starts although hardly any time has passed.
    run.analytics.DoOnApplicationPause(false);
    EXPECT_NE(AnalyticsManager::SESSION_ID, before);
    // Every pause posts an ENDED event, every resume a STARTED one.
    int started = 0;
    int ended = 0;
    for (const ZVCore::Hashtable& event : run.Debug()->GetEventList()) {
        // Other event types share the list and would spoil the count. Of the session events, those
        // not marked STARTED count as ended.
        if (event.GetString("event_info_type") != "app_session") continue;
        (event.GetString("app_action_context") == "STARTED" ? started : ended) += 1;
    }
    // Three resumes against two pauses, the last resume having no pause.
    EXPECT_EQ(started, 3);
    EXPECT_EQ(ended, 2);
}

TEST_F(AnalyticsManagerTest, WithoutPostingEventsAreDroppedAndTheInstallEventWaits) {
    PostingSettings off;
    off.enabled = false;
    {
        // The inner scope ends this run before the next one opens the same folder.
        AnalyticsRun run(m_dir.Path(), nullptr, off);
        EXPECT_TRUE(run.analytics.GetProviders().empty());
        run.analytics.LogEvent(*std::make_shared<Probe>());
        // The flag may be set only once the event could be posted; set here, it would lose the
        // install event for good.
        EXPECT_FALSE(
            ZVCore::Umbrella::Core()->GetBool(ZVCore::BucketAnalytics::SENT_PLAYER_INSTALL_EVENT, false));
        // Closes the run in order, so the next one starts from its saved state.
        run.Quit();
    }
    AnalyticsRun run(m_dir.Path(), nullptr, Batches(100));
    ASSERT_NE(run.Debug(), nullptr);
    // Exactly one event: the probe logged while posting was off is gone and is not posted later.
    ASSERT_EQ(run.Debug()->GetEventList().size(), 1u);
    EXPECT_EQ(run.Debug()->GetEventList().front().GetString("event_info_type"), "player_install");
    EXPECT_TRUE(ZVCore::Umbrella::Core()->GetBool(ZVCore::BucketAnalytics::SENT_PLAYER_INSTALL_EVENT, false));
}

TEST_F(AnalyticsManagerTest, AThrowingProviderDoesNotStopTheOthers) {
    AnalyticsRun run(m_dir.Path(), nullptr, Batches(100));
    // Fails in both calls the manager makes below, so logging and flushing are each tested against
    // an exception.
    struct Throwing final : Analytics::BaseProvider {
        void StartSession() override {}
        void FlushSession() override { throw std::runtime_error("flush"); }
        void LogEventInternal(Analytics::BaseSchema&) override { throw std::runtime_error("log"); }
    };
    // The manager shows its providers read-only; the cast lets the test put one in without a
    // function made for it.
    auto& providers =
        const_cast<std::vector<std::unique_ptr<Analytics::BaseProvider>>&>(run.analytics.GetProviders());
    // Placed first, because a provider that throws at the end of the list would have no others
    // left to stop.
    providers.insert(providers.begin(), std::make_unique<Throwing>());
    const std::size_t before = run.Debug()->GetEventList().size();
    Probe probe;
    run.analytics.LogEvent(probe);
    run.analytics.FlushSession();
    // The debug provider got the event once, although the one ahead of it threw, and the failed
    // flush added nothing.
    EXPECT_EQ(run.Debug()->GetEventList().size(), before + 1);
}

} // namespace
} // namespace ZVAnalytics::test

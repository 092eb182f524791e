// Posting to the collector over the wire: batches, the disk pages, network-time fix-up, and that no event
// is lost (nor sent twice) across collector failures, time-outs and a killed process.
#include "tests/kit/ZVAnalytics/AnalyticsRun.hpp"

#include "engine/storage/Preferences.hpp"
#include "kit/ZVCore/Umbrella/AnalyticsAccess.hpp"
#include "kit/ZVCore/Umbrella/Schemas/ClosedSchema.hpp"
#include "kit/ZVServer/Server/ServerEnvironment.hpp"
#include "tests/support/ScratchDir.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace ZVAnalytics::test {
namespace {

namespace P = Analytics::AnalyticParameterTypes;
using eng::test::TestCollector;

class IdEvent final : public Analytics::ClosedSchema {
public:
    explicit IdEvent(const std::string& id) : ClosedSchema("test_event") { SetDictValue<P::AppActionID>(id); }
};

void Send(AnalyticsRun& run, const std::string& id) {
    ZVCore::Umbrella::Analytics()->AddEvent(std::make_shared<IdEvent>(id));
    (void)run;
}

// Every id of `ids` once, and no other test event.
void ExpectEachOnce(const TestCollector& collector, const std::vector<std::string>& ids) {
    std::map<std::string, int> counts = collector.CountsById();
    counts.erase(""); // install and session events carry no id
    EXPECT_EQ(counts.size(), ids.size());
    for (const std::string& id : ids)
        EXPECT_EQ(counts[id], 1) << "event " << id;
}

std::vector<std::string> Ids(const std::string& prefix, int count) {
    std::vector<std::string> ids;
    for (int i = 0; i < count; ++i)
        ids.push_back(prefix + std::to_string(i));
    return ids;
}

class EventPostingTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(m_dir.Path().empty());
        m_collector = TestCollector::Start();
        ASSERT_NE(m_collector, nullptr);
    }
    void TearDown() override { m_collector.reset(); }

    eng::test::ScratchDir m_dir{"zv-analytics"};
    std::unique_ptr<TestCollector> m_collector;
};

TEST_F(EventPostingTest, FullBatchesArePostedAsConcatenatedObjects) {
    AnalyticsRun run(m_dir.Path(), m_collector.get(), Batches(3));
    // The install event is the first one in memory.
    Send(run, "a");
    EXPECT_EQ(m_collector->PostsSeen(), 0u);
    Send(run, "b");
    ASSERT_TRUE(run.RunUntil([&] { return m_collector->PostsTaken() == 1; }));
    ASSERT_TRUE(run.RunUntil([&] { return !run.Firehose()->IsPostInFlight(); }));
    const std::vector<std::string> types = m_collector->Values("event_info_type");
    EXPECT_EQ(types, (std::vector<std::string>{"player_install", "test_event", "test_event"}));
    EXPECT_EQ(run.Firehose()->GetLocalStorage().GetNumPages(), 0);
    // Every event carries the common parameters and the time it was handed over.
    const nlohmann::json first = nlohmann::json::parse(m_collector->Events()[1]);
    for (const char* key : {"event_info_created", "event_info_created_ntp", "event_info_timezone_offset",
                            "app_session_id", "game_session_id", "game_device_version", "zorvel_sdk_version",
                            "game_info_id", "game_vendor_id", "event_info_submitted"})
        EXPECT_TRUE(first.contains(key)) << key;
    EXPECT_EQ(first["zorvel_sdk_version"], "6.0.6");
    EXPECT_EQ(first["game_info_id"], "dravolk");
    EXPECT_EQ(first["game_session_id"], AnalyticsManager::SESSION_ID);
}

TEST_F(EventPostingTest, NoEventIsLostOrRepeatedAcrossFailuresTimeOutsAndAKill) {
    const std::vector<std::string> ids = Ids("e", 20);
    {
        AnalyticsRun run(m_dir.Path(), m_collector.get(), Batches(4));
        // The collector fails: the first batches stay on disk.
        m_collector->SetFault(TestCollector::Fault::Status500);
        // With the install event these make two whole batches.
        for (int i = 0; i < 7; ++i)
            Send(run, ids[static_cast<std::size_t>(i)]);
        ASSERT_TRUE(
            run.RunUntil([&] { return m_collector->PostsSeen() >= 1 && !run.Firehose()->IsPostInFlight(); }));
        EXPECT_EQ(m_collector->PostsTaken(), 0u);
        EXPECT_GT(run.Firehose()->GetLocalStorage().GetNumPages(), 0);

        // Then it hangs: the post times out and the pages stay.
        m_collector->SetFault(TestCollector::Fault::Hang);
        run.RunFor(Analytics::FirehoseProvider::RETRY_SECONDS + 1.0);
        ASSERT_TRUE(run.RunUntil([&] { return m_collector->PostsSeen() >= 2; }));
        run.RunFor(Analytics::FirehoseProvider::POST_TIMEOUT_SECONDS + 1.0);
        EXPECT_FALSE(run.Firehose()->IsPostInFlight());
        m_collector->ReleaseHanging();
        EXPECT_EQ(m_collector->PostsTaken(), 0u);

        // Four more events make a batch, which is written to disk; the process dies before anything posts.
        m_collector->SetFault(TestCollector::Fault::Hang);
        for (int i = 7; i < 11; ++i)
            Send(run, ids[static_cast<std::size_t>(i)]);
        // Killed here: no quit, no further save.
    }
    m_collector->ReleaseHanging();
    m_collector->SetFault(TestCollector::Fault::None);
    {
        AnalyticsRun run(m_dir.Path(), m_collector.get(), Batches(4));
        // What the last run left on disk goes out at start-up.
        ASSERT_TRUE(run.RunUntil([&] {
            return run.Firehose()->GetLocalStorage().GetNumPages() == 0 && !run.Firehose()->IsPostInFlight();
        }));
        for (int i = 11; i < 20; ++i)
            Send(run, ids[static_cast<std::size_t>(i)]);
        // The last one waits in memory until the quit flushes it.
        run.Quit();
        ASSERT_TRUE(run.RunUntil([&] {
            return m_collector->CountsById().size() == ids.size() + 1 && !run.Firehose()->IsPostInFlight();
        }));
    }
    ExpectEachOnce(*m_collector, ids);
}

TEST_F(EventPostingTest, AGarbageAnswerWithSuccessStatusCountsAsTaken) {
    AnalyticsRun run(m_dir.Path(), m_collector.get(), Batches(2));
    m_collector->SetFault(TestCollector::Fault::GarbageAnswer);
    Send(run, "g0");
    ASSERT_TRUE(
        run.RunUntil([&] { return m_collector->PostsTaken() == 1 && !run.Firehose()->IsPostInFlight(); }));
    EXPECT_EQ(run.Firehose()->GetLocalStorage().GetNumPages(), 0);
    m_collector->SetFault(TestCollector::Fault::None);
    run.RunFor(Analytics::FirehoseProvider::RETRY_SECONDS + 1.0);
    ExpectEachOnce(*m_collector, {"g0"});
}

TEST_F(EventPostingTest, EventsMadeBeforeNetworkTimeWaitOnDiskAndGetItWhenSent) {
    {
        AnalyticsRun run(m_dir.Path(), m_collector.get(), Batches(2), /*networkTime=*/false);
        Send(run, "early");
        // On disk at once, and not counted towards a batch.
        EXPECT_EQ(run.Firehose()->GetEventCache().size(), 0u);
        EXPECT_EQ(run.Firehose()->GetLocalStorage().GetNumPages(), 2); // the install event too
        run.Quit();
    }
    EXPECT_EQ(m_collector->PostsSeen(), 0u);
    const std::int64_t restart = AnalyticsRun::START_MS + 60'000;
    AnalyticsRun run(m_dir.Path(), m_collector.get(), Batches(2), true, restart);
    ASSERT_TRUE(run.RunUntil([&] { return m_collector->PostsTaken() == 1; }));
    const std::vector<std::string> events = m_collector->Events();
    ASSERT_EQ(events.size(), 2u);
    const nlohmann::json early = nlohmann::json::parse(events[1]);
    EXPECT_EQ(early["app_action_id"], "early");
    // Network time runs 5 s ahead of the device; the event was made 60 s before the restart.
    EXPECT_EQ(early["event_info_created_ntp"].get<std::int64_t>(),
              early["event_info_created"].get<std::int64_t>() + 5000);
}

TEST_F(EventPostingTest, UnreadablePagesAreSkippedAndTheOthersSent) {
    {
        AnalyticsRun run(m_dir.Path(), nullptr, Batches(100), false);
        Send(run, "p1");
        Send(run, "p2");
        Send(run, "p3");
        // The install event is page 0; p1, p2 and p3 follow. Two are spoilt, two more are counted but
        // missing.
        eng::KeyValueStore& store = eng::Preferences::Store();
        store.SetString("analytics.item_json.1", "{\"app_action_id\": \"p1\", \"event_inf");
        store.SetString("analytics.item_json.2", "not json at all");
        store.SetInt("analytics.item_count", 6);
        // Pages an earlier version left in save data: one good, one not JSON.
        ZVCore::Umbrella::CoreAccess& core = *ZVCore::Umbrella::Core();
        core.SetString("item_json", "{\"app_action_id\": \"old1\", \"event_info_created\": 1}", "0");
        core.SetString("item_json", "[1, 2", "1");
        core.SetInt("item_count", 2);
        run.Quit();
    }
    AnalyticsRun run(m_dir.Path(), m_collector.get(), Batches(100));
    EXPECT_EQ(run.Firehose()->GetLocalStorage().GetNumPages(), 3);
    EXPECT_EQ(ZVCore::Umbrella::Core()->GetInt("item_count", -1), 0);
    ASSERT_TRUE(
        run.RunUntil([&] { return m_collector->PostsTaken() == 1 && !run.Firehose()->IsPostInFlight(); }));
    EXPECT_EQ(m_collector->MalformedBodies(), 0u);
    ExpectEachOnce(*m_collector, {"p3", "old1"});
}

TEST_F(EventPostingTest, OutsideTheLiveEnvironmentNothingIsPostedAndPagesStay) {
    {
        // The environment choice is stored with the run's data and read by the next run.
        AnalyticsRun run(m_dir.Path(), m_collector.get(), Batches(1), false);
        ZVServer::Server::ServerEnvironment::Store(ZVServer::Server::ServerEnviromentID::STAGING);
    }
    AnalyticsRun run(m_dir.Path(), m_collector.get(), Batches(1), false);
    ASSERT_FALSE(run.server.IsCurrentEnvironmentLive());
    Send(run, "x");
    run.RunFor(2.0);
    EXPECT_EQ(m_collector->PostsSeen(), 0u);
    EXPECT_GT(run.Firehose()->GetLocalStorage().GetNumPages(), 0);
}

} // namespace
} // namespace ZVAnalytics::test

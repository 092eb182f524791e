/*
 * Runs the low-latency counters manager against a local backend that records request bodies and
 * gives scripted answers. A manager sends a read when it is built. Interstitial events then feed
 * its session log and local counters, and loss of focus writes the log out. Replies must be
 * scripted before the action that triggers the request, and results are awaited by running frames.
 * One test checks which read answers are accepted, the other follows two impressions through
 * click, failed write, retry and restart.
 */
#include "kit/ZVXPromo/LowLatencyCounters/XPromoLowLatencyCountersManager.hpp"

#include "engine/core/Engine.hpp"
#include "engine/storage/Folders.hpp"
#include "engine/storage/Preferences.hpp"
#include "kit/ZVCore/SaveData/KitBuckets.hpp"
#include "kit/ZVCore/SaveData/SaveDataManager.hpp"
#include "kit/ZVCore/Umbrella/CoreAccess.hpp"
#include "kit/ZVCore/Umbrella/Umbrella.hpp"
#include "kit/ZVCore/Web/WebContentClient.hpp"
#include "kit/ZVServer/JSON/JSON.hpp"
#include "kit/ZVXPromo/XPromoEvents.hpp"
#include "tests/kit/ZVXPromo/XPromoTestSupport.hpp"
#include "tests/support/CleanStatics.hpp"
#include "tests/support/ScratchDir.hpp"
#include "tests/support/TestBackend.hpp"
#include "tests/support/XPromoBackend.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace ZVXPromo::LowLatencyCounters::test {
namespace {

using eng::test::TestBackendReply;
using ZVCore::Hashtable;
using ZVServer::Server::JSON;

class XPromoCountersTest : public ZVXPromo::test::XPromoTest {
protected:
    // The core must be up before the CA file and base URLs are set, and both must be set before a
    // test builds a manager, because building one already sends the read.
    void SetUp() override {
        ASSERT_NE(m_backend, nullptr);
        m_service = std::make_unique<eng::test::XPromoBackend>(*m_backend);
        StartCore();
        ZVCore::WebContentClient::Current()->SetCaFile(m_backend->CaFile());
        XPromoLowLatencyRequests::SetBaseUrls(m_backend->BaseUrl(), m_backend->BaseUrl());
    }
    void TearDown() override {
        // Every request had the form the service takes.
        if (m_service) {
            EXPECT_EQ(m_service->Faults(), std::vector<std::string>{});
        }
        // The manager goes before the core it works on, and the service before the backend it was
        // built from.
        m_counters.reset();
        StopCore();
        m_service.reset();
        m_backend.reset();
    }

    // Text that is not a JSON object becomes an empty table, so a malformed body fails the later
    // key checks instead of dereferencing null.
    static Hashtable Decode(const std::string& text) {
        const ZVCore::Value value = JSON::JsonDecode(text);
        return value.AsHashtable() ? *value.AsHashtable() : Hashtable{};
    }
    // Campaign and location are fixed, so two impressions differ just by creative and unit.
    static XPromoAdInfo Impression(const char* creative, const char* unit) {
        XPromoAdInfo info;
        info.appCreativeID = creative;
        info.campaignID = "k1";
        info.adUnitId = unit;
        info.location = "before_results";
        return info;
    }

    // Started during member initialisation, before SetUp, which therefore only has to check it for
    // null.
    std::unique_ptr<eng::test::TestBackend> m_backend = eng::test::TestBackend::Start();
    std::unique_ptr<eng::test::XPromoBackend> m_service;
    std::unique_ptr<XPromoLowLatencyCountersManager> m_counters;
};

TEST_F(XPromoCountersTest, ReadAnswersNeedTextLeaves) {
    struct Case {
        const char* name;
        const char* answer;
        bool usable;
    };
    // Counter leaves must be text: "4" is accepted while the number 4 makes the whole answer
    // unusable. A null branch such as "mediator" is allowed, but an array or text in place of an
    // object is not.
    const Case cases[] = {
        {"texts",
         R"({"player": {"xpromo": {"interstitial": {"impressions": "4", "clicks": "1", "ctr": "0.25"}},
                      "mediator": null, "ltv": "1.5"}})",
         true},
        {"numbers", R"({"player": {"xpromo": {"interstitial": {"impressions": 4}}}})", false},
        {"player as text", R"({"player": "{}"})", false},
        {"array", R"({"player": {"xpromo": []}})", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto parsed = XPromoLowLatencyCountersManager::ParseAnswer(c.answer);
        EXPECT_EQ(parsed.has_value(), c.usable);
    }

    m_service->SetCounterReply("read", TestBackendReply::Raw(cases[0].answer));
    m_counters = std::make_unique<XPromoLowLatencyCountersManager>(nullptr);
    ASSERT_TRUE(RunUntil([&] { return m_counters->ServicePlayer().has_value(); }));
    EXPECT_EQ(m_counters->ServicePlayer()->xpromo.interstitial.impressions, 4);
    EXPECT_FLOAT_EQ(m_counters->ServicePlayer()->ltv, 1.5f);
    const auto bodies = m_service->CounterBodies("read");
    ASSERT_EQ(bodies.size(), 1u);
    const Hashtable read = Decode(bodies[0]);
    EXPECT_EQ(read.GetString("game_id"), "dravolk");
    // With no creatives known yet, the key must still be sent, holding an empty object.
    ASSERT_NE(read.GetHashtable("creative_ids"), nullptr);
    EXPECT_TRUE(read.GetHashtable("creative_ids")->Empty());
}

TEST_F(XPromoCountersTest, ImpressionsAreLoggedWithThePreviousCountsAndWrittenOnce) {
    m_counters = std::make_unique<XPromoLowLatencyCountersManager>(nullptr);
    ASSERT_TRUE(RunUntil([&] { return m_service->CounterBodies("read").size() == 1; }));

    XPromoEvents::SendOnInterstitialAdStartedEvent(Impression("cr1", "u1"));
    XPromoEvents::SendOnInterstitialAdClickedEvent(Impression("cr1", "u1"));
    // A second click on the same impression is not counted.
    XPromoEvents::SendOnInterstitialAdClickedEvent(Impression("cr1", "u1"));
    // Same creative under a new unit id, so this is a second impression and not a repeat of the
    // first.
    XPromoEvents::SendOnInterstitialAdStartedEvent(Impression("cr1", "u2"));

    const auto& log = m_counters->SessionImpressions();
    ASSERT_EQ(log.size(), 2u);
    // Pins the number of fields in a log entry, so adding or removing one means changing this
    // count.
    EXPECT_EQ(log[0].Count(), 84);
    EXPECT_EQ(log[0].GetInt("previous_mirevon_interstitial_impressions_game"), 0);
    EXPECT_TRUE(log[0].GetBool("clicked"));
    // Each entry holds the counts from before its own start. The second sees 1 impression and 1
    // click, hence a click rate of 1 / 1 = 1.0.
    EXPECT_EQ(log[1].GetInt("previous_mirevon_interstitial_impressions_game"), 1);
    EXPECT_EQ(log[1].GetInt("previous_mirevon_interstitial_clicks_game"), 1);
    EXPECT_FLOAT_EQ(log[1].GetFloat("previous_mirevon_interstitial_ctr_creative"), 1.0f);
    EXPECT_EQ(m_counters->GetStoredCreatives().at("cr1").interstitial.impressions, 2);
    // The creative was unknown: its counters were asked for once.
    EXPECT_TRUE(RunUntil([&] { return m_service->CounterBodies("creative-read").size() == 1; }));

    // A failed write keeps the log; a successful one removes what it carried.
    m_service->SetCounterReply("write", TestBackendReply::Raw("down", 500));
    m_counters->DoOnApplicationFocus(false);
    ASSERT_TRUE(RunUntil([&] { return m_service->CounterBodies("write").size() == 1; }));
    // The wait above ends once the request is seen; this extra frame lets the engine go on before
    // the log is checked.
    m_engine->RunFrame(1.0 / 60.0);
    EXPECT_EQ(m_counters->SessionImpressions().size(), 2u);
    m_service->SetCounterReply("write", TestBackendReply::Raw("ok"));
    m_counters->DoOnApplicationFocus(false);
    ASSERT_TRUE(RunUntil([&] { return m_counters->SessionImpressions().empty(); }));
    // The last body belongs to the retry, and it must still carry both impressions that the failed
    // write left in the log.
    const Hashtable write = Decode(m_service->CounterBodies("write").back());
    ASSERT_NE(write.GetHashtable("low_latency_data"), nullptr);
    EXPECT_NE(write.GetHashtable("low_latency_data")->GetHashtable("player"), nullptr);
    ASSERT_NE(write.GetArrayList("impressions"), nullptr);
    EXPECT_EQ(write.GetArrayList("impressions")->Count(), 2);
    EXPECT_EQ(write.GetString("country"), "XX");

    // The local counters survive a restart.
    m_counters.reset();
    // The core keeps running, so the new manager finds the stored game count of 2, while the
    // session count starts again from 0.
    m_counters = std::make_unique<XPromoLowLatencyCountersManager>(nullptr);
    EXPECT_EQ(m_counters->LocalCounters().GetInt("previous_mirevon_interstitial_impressions_game"), 2);
    EXPECT_EQ(m_counters->LocalCounters().GetInt("previous_mirevon_interstitial_impressions_session"), 0);
}

} // namespace
} // namespace ZVXPromo::LowLatencyCounters::test

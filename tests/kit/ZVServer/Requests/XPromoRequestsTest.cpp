/*
 * Checks how cross-promotion answers are parsed into creatives, stages and campaigns, and what the
 * three cross-promotion requests put in the queue. The parsing tests need no server: they feed
 * hand-made tables to ParseResponse and read the result through the extension helpers. The request
 * test runs on a kit with a signed-in player, sends one request after another and looks at the
 * newest queue item each time.
 */
#include "kit/ZVServer/Requests/XPromoRequests.hpp"
#include "kit/ZVServer/Requests/XPromoObjects.hpp"

#include "tests/kit/ZVCore/Utils/ValuePrint.hpp"
#include "tests/kit/ZVServer/Requests/KitServerRun.hpp"

#include <gtest/gtest.h>

namespace ZVServer::test {
namespace {

using namespace Requests;
using ZVCore::ArrayList;
using ZVCore::Hashtable;
using ZVCore::Value;
using AdType = XPromoCreativeExtensions::AdType;

// A creative in which only the ad type varies. Its single stage has a skip timer of 3000 and a
// close timer of 5000 but no duration timer, which the timer checks rely on.
XPromoCreative Creative(const char* adType) {
    XPromoCreative creative;
    creative.ParseResponse(
        Hashtable{{"object_id", "c1"},
                  {"name", "Creative"},
                  {"ad_type", adType},
                  {"stages", ArrayList{Hashtable{
                                 {"url", "https://cdn/a.html"},
                                 {"asset_type", "mp4"},
                                 {"timers", ArrayList{Hashtable{{"key", "skip"}, {"value", 3000}},
                                                      Hashtable{{"key", "close"}, {"value", 5000}}}}}}}},
        true);
    return creative;
}

// Matching is case-sensitive: "rv" is a reward ad, while "RV" matches nothing and falls back to
// BANNER, with "unknown" as its analytics name.
TEST(XPromoObjectsTest, CreativeTextsMapExactly) {
    struct Case {
        const char* text;
        AdType type;
        const char* analytics;
    };
    for (const Case& c :
         {Case{"bigban", AdType::BIG_BANNER, "banner"}, Case{"RV", AdType::BANNER, "unknown"},
          Case{"rv", AdType::REWARD, "reward"}, Case{"int", AdType::INTERSTITIAL, "interstitial"}}) {
        const XPromoCreative creative = Creative(c.text);
        EXPECT_EQ(XPromoCreativeExtensions::GetAdType(creative), c.type) << c.text;
        EXPECT_EQ(XPromoCreativeExtensions::GetAnalyticsAdType(creative), c.analytics) << c.text;
    }
    const XPromoCreative creative = Creative("int");
    // The list is optional, so its presence is tested before its size, and the test stops before
    // front() is reached if either fails.
    ASSERT_TRUE(creative.stages && creative.stages->size() == 1);
    const auto& stage = *creative.stages->front();
    EXPECT_EQ(XPromoCreativeExtensions::GetAssetType(stage), XPromoCreativeExtensions::AssetType::MP4);
    EXPECT_EQ(XPromoCreativeExtensions::GetTimerValue(stage, XPromoCreativeExtensions::TimerType::CLOSE),
              5000);
    // The stage has no such timer, and the answer for a missing one is -1, not 0.
    EXPECT_EQ(XPromoCreativeExtensions::GetTimerValue(stage, XPromoCreativeExtensions::TimerType::DURATION),
              -1);
    // The opposite direction, from type to text. The number 7 still yields a text, "ban", and
    // REWARD gives the same "rv" that is parsed above.
    EXPECT_EQ(XPromoPredictExtensions::GetAdType(static_cast<AdType>(7)), "ban");
    EXPECT_EQ(XPromoPredictExtensions::GetAdType(AdType::REWARD), "rv");
}

// The first campaign has an id and a bid but no type, the second only a type, so each shows what a
// left-out field turns into.
TEST(XPromoObjectsTest, CampaignsReadTheirTypeAndNumbers) {
    XPromoStruct settings;
    settings.ParseResponse(
        Hashtable{{"current_ltv", 1.5f},
                  {"ordered_campaigns", ArrayList{Hashtable{{"xpromo_campaign_id", "k1"}, {"max_bid", 0.25f}},
                                                  Hashtable{{"campaign_type", "boost"}}}}},
        true);
    EXPECT_FLOAT_EQ(settings.currentLtv, 1.5f);
    ASSERT_TRUE(settings.orderedCampaigns && settings.orderedCampaigns->size() == 2);
    const XPromoCampaign& first = *settings.orderedCampaigns->at(0);
    EXPECT_EQ(first.campaignID, "k1");
    EXPECT_FLOAT_EQ(first.maxBid, 0.25f);
    // Without a campaign_type the campaign counts as disabled.
    EXPECT_EQ(XPromoCampaignExtensions::GetCampaignType(first),
              XPromoCampaignExtensions::CampaignType::DISABLED);
    EXPECT_EQ(XPromoCampaignExtensions::GetCampaignType(*settings.orderedCampaigns->at(1)),
              XPromoCampaignExtensions::CampaignType::BOOST);
    // A list absent from the answer stays without a value, which differs from an empty list.
    EXPECT_FALSE(settings.weightedCampaigns.has_value());
}

class XPromoRequestsTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_run.RegisterServerArea(nullptr, nullptr);
        m_run.server.GetAuthPlayer().authPlayerId = "p-1";
    }
    // The newest queued request. The item is stored in m_last so that the returned reference
    // outlives the local list; the next call replaces it, so finish with one request before asking
    // for another.
    const Server::Request& Last() {
        const auto queued = m_run.Queued();
        EXPECT_FALSE(queued.empty());
        m_last = queued.back();
        return *m_last->request;
    }

    ScratchFolder m_folder;
    KitServerRun m_run{m_folder.Path()};
    std::shared_ptr<Server::QueueItem> m_last;
};

// The three requests differ in their disk cache and in what they add to the arguments, so each is
// checked right after it is sent.
TEST_F(XPromoRequestsTest, RequestsCarryTheirArgumentsAndBodies) {
    XPromoRequest::RequestXPromo(XPromoRequest::XPromoOptions("6.0.6"), nullptr, nullptr, nullptr);
    const Server::Request& query = Last();
    EXPECT_EQ(query.method, "GET");
    EXPECT_EQ(query.endpoint, "xpromo/query");
    EXPECT_FALSE(query.cacheToDisk);
    EXPECT_EQ(Value(query.requestData.args),
              Value(Hashtable{{"limit", 1000}, {"sort_by", "new"}, {"zorvel_sdk_version", "6.0.6"}}));

    // The quote inside the id must arrive as it is. This body makes up the whole of the arguments:
    // limit and sort_by, which the query above carries, are not added.
    const Hashtable body{{"counters", ArrayList{Hashtable{{"id", "a\"b"}}}}};
    XPromoPredictRequest::RequestXPromoPredict(XPromoPredictRequest::XPromoOptions(body), nullptr, nullptr,
                                               nullptr);
    const Server::Request& predict = Last();
    EXPECT_EQ(predict.method, "POST");
    EXPECT_EQ(predict.endpoint, "xpromo/predict");
    EXPECT_TRUE(predict.forceDoRequest);
    EXPECT_EQ(Value(predict.requestData.args), Value(body));

    CrossPromotionRequest::RequestCrossPromotion(BaseOptions(), nullptr, nullptr, nullptr);
    EXPECT_EQ(Last().endpoint, "cross-promotion");
    EXPECT_TRUE(Last().cacheToDisk);
}

} // namespace
} // namespace ZVServer::test

// The waterfall's choice of provider and the competitor data it hands the winner, and the nested JSON of
// every provider's impression (escaped texts stay intact).
#include "kit/ZVAds/AdsProviderWaterfall.hpp"

#include "kit/ZVCore/Utils/JsonSerializer.hpp"
#include "tests/support/CleanStatics.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

namespace ZVAds {
namespace {

// Checks the interstitial waterfall with scripted providers, without an engine or an SDK. A test
// adds providers through Add, each with a chosen bid, JSON text and mediator name, then asks the
// waterfall for a winner or for the combined JSON. The waterfall reads a provider's data through
// the interstitial getter and hands the auction result back through the matching setter, where the
// test reads it from the competitor field. The order of the Add calls matters, because it decides
// ties and the order of the JSON entries.
class FakeProvider final : public AdsProviderBase {
public:
    FakeProvider(std::string name, std::optional<double> revenue, std::string json = "{\"a\":1}",
                 std::string mediator = "")
        : m_name(std::move(name)), m_revenue(revenue), m_json(std::move(json)),
          m_mediator(std::move(mediator)) {}

    // Stays empty until the waterfall hands over its result, so has_value() shows that the call
    // was made.
    std::optional<CoreCompetitorImpressionData> competitor;
    // False means no impression data at all. This differs from data without a revenue, which the
    // constructor's empty bid gives.
    bool hasData = true;

    void SetBannersVisible(bool) override {}
    std::string GetProviderName() const override { return m_name; }
    void ClearInterstitial() override {}
    // Built anew on each call, so a test can change hasData between two auctions and the next one
    // sees it.
    std::optional<CoreMediatorImpressionData> GetCoreInterstitialImpressionData() const override {
        if (!hasData) return std::nullopt;
        CoreMediatorImpressionData data;
        data.Revenue = m_revenue;
        data.JsonRepresentation = m_json;
        data.MediatorName = m_mediator;
        return data;
    }
    // The other formats report nothing and ignore competitor data, so a waterfall that used the
    // wrong format would leave the competitor field empty.
    std::optional<CoreMediatorImpressionData> GetCoreRewardImpressionData() const override {
        return std::nullopt;
    }
    std::optional<CoreMediatorImpressionData> GetCoreBannerImpressionData() const override {
        return std::nullopt;
    }
    std::optional<CoreMediatorImpressionData> GetCoreNativeImpressionData() const override {
        return std::nullopt;
    }
    void SetCompetitorDataInterstitial(const CoreCompetitorImpressionData& data) override {
        competitor = data;
    }
    void SetCompetitorDataRewarded(const CoreCompetitorImpressionData&) override {}
    void SetCompetitorDataBanner(const CoreCompetitorImpressionData&) override {}
    void SetCompetitorDataNative(const CoreCompetitorImpressionData&) override {}

private:
    std::string m_name;
    std::optional<double> m_revenue;
    std::string m_json;
    std::string m_mediator;
};

class AdsWaterfallTest : public ::testing::Test {
protected:
    // Returns the provider even if the waterfall turns it down, as it does with a name it already
    // has; only the list size shows whether it was taken.
    std::shared_ptr<FakeProvider> Add(std::string name, std::optional<double> revenue,
                                      std::string json = "{\"a\":1}", std::string mediator = "") {
        auto provider =
            std::make_shared<FakeProvider>(std::move(name), revenue, std::move(json), std::move(mediator));
        m_waterfall.AddProviderToTheWaterfall(provider);
        return provider;
    }

    eng::test::CleanStatics m_clean;
    AdsProviderInterstitialWaterfall m_waterfall;
};

TEST_F(AdsWaterfallTest, TheEarlierOfTwoEqualBidsWinsAndTheOtherIsTheBestCompetitor) {
    auto first = Add("first", 0.02, "{\"a\":1}", "first");
    auto second = Add("second", 0.02, "{\"b\":2}", "second");
    // A repeated name is ignored even with a higher bid. If this 0.5 were taken, the list would
    // hold three and the winner would not be the first provider at 0.02.
    Add("first", 0.5);
    EXPECT_EQ(m_waterfall.GetListOfProviders().size(), 2u);
    EXPECT_EQ(m_waterfall.GetWinningProviderToUse(), first);
    ASSERT_TRUE(first->competitor.has_value());
    // Exact comparison works because the bid is passed on without arithmetic.
    EXPECT_EQ(first->competitor->CompetitorBestBid, 0.02);
    EXPECT_EQ(first->competitor->CompetitorName, "second");
    // Compared as text, which fixes the order of the entries and the separator as well as the
    // content.
    EXPECT_EQ(first->competitor->AllCompetitorsAuctionResultJson, R"({"first":{"a":1}, "second":{"b":2}})");
}

TEST_F(AdsWaterfallTest, WithoutAReadyRunnerUpThereIsNoBidAndWithoutAnyReadyProviderNoWinner) {
    auto winner = Add("winner", 0.03);
    // This provider has data but no bid, so it is not ready: it can be neither the runner-up nor,
    // later, the winner.
    auto waiting = Add("waiting", std::nullopt);
    EXPECT_EQ(m_waterfall.GetWinningProviderToUse(), winner);
    // No bid is kept apart from a bid of zero.
    EXPECT_EQ(winner->competitor->CompetitorBestBid, std::nullopt);
    EXPECT_EQ(winner->competitor->CompetitorName, "");
    // Now one provider has no data and the other no bid. With two in the list nobody wins, unlike
    // the single provider in the next test.
    winner->hasData = false;
    EXPECT_EQ(m_waterfall.GetWinningProviderToUse(), nullptr);
}

TEST_F(AdsWaterfallTest, ASingleProviderIsChosenReadyOrNot) {
    auto only = Add("only", std::nullopt);
    only->hasData = false;
    // With one provider there is nothing to compare, so readiness is not asked for. It still
    // receives competitor data, but without any JSON.
    EXPECT_EQ(m_waterfall.GetWinningProviderToUse(), only);
    ASSERT_TRUE(only->competitor.has_value());
    EXPECT_EQ(only->competitor->AllCompetitorsAuctionResultJson, std::nullopt);
}

TEST_F(AdsWaterfallTest, JsonPastTheCapBecomesErrorEntriesWithTheRunningSize) {
    // The wrapping characters add 8 to each text: 2992 + 8 = 3000, 1492 + 8 = 1500 and 92 + 8 =
    // 100.
    const std::string big3000 = "{\"x\":\"" + std::string(2992, 'a') + "\"}";
    const std::string big1500 = "{\"y\":\"" + std::string(1492, 'b') + "\"}";
    const std::string small100 = "{\"z\":\"" + std::string(92, 'c') + "\"}";
    Add("one", 0.01, big3000, "one");
    Add("two", 0.02, big1500, "two");
    // The running size also grows by entries that were refused: 3000, then 4500, then 4600. This
    // small text would fit by itself, yet it becomes an error entry too.
    Add("three", 0.03, small100);
    const std::optional<std::string> json = m_waterfall.GetAllCompetitorsJson();
    ASSERT_TRUE(json.has_value());
    bool parsed = true;
    const ZVCore::Value table = ZVCore::JsonSerializer::JsonDecode(*json, parsed);
    // Replaced entries must leave the whole text valid JSON, so it is decoded instead of searched.
    ASSERT_TRUE(parsed);
    const ZVCore::Hashtable* entries = table.AsHashtable();
    ASSERT_NE(entries, nullptr);
    EXPECT_TRUE(entries->ContainsKey("one"));
    // "two" is past the cap at 4500 (key with the counter, 2); the third's made-up name "mediator2" at 4600.
    ASSERT_TRUE(entries->ContainsKey("two2"));
    EXPECT_EQ(*entries->Find("two2")->AsHashtable()->Find("Error")->AsString(),
              "Json Size Too Big, Size: 4500 For two");
    ASSERT_TRUE(entries->ContainsKey("mediator23"));
    EXPECT_EQ(*entries->Find("mediator23")->AsHashtable()->Find("Error")->AsString(),
              "Json Size Too Big, Size: 4600 For mediator2");
}

TEST_F(AdsWaterfallTest, NestedJsonKeepsEscapedQuotesAndBackslashes) {
    // The provider's JSON is nested as an object, not as a quoted text. Its escapes must therefore
    // pass unchanged and be undone once, by the decoder: the doubled backslash in the path comes
    // back as a single one.
    Add("odd", 0.01, R"({"name":"say \"hi\" \\ back","path":"C:\\ads"})", "odd");
    const std::optional<std::string> json = m_waterfall.GetAllCompetitorsJson();
    ASSERT_TRUE(json.has_value());
    bool parsed = true;
    const ZVCore::Value table = ZVCore::JsonSerializer::JsonDecode(*json, parsed);
    ASSERT_TRUE(parsed);
    const ZVCore::Hashtable* odd = table.AsHashtable()->Find("odd")->AsHashtable();
    ASSERT_NE(odd, nullptr);
    EXPECT_EQ(*odd->Find("name")->AsString(), "say \"hi\" \\ back");
    EXPECT_EQ(*odd->Find("path")->AsString(), "C:\\ads");
    // Text that is not JSON comes back as it was.
    EXPECT_EQ(BeautifyJsonSubstring("not json {"), "not json {");
}

} // namespace
} // namespace ZVAds

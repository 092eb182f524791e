// The mediation adapter on the simulator: the capped load back-off with one load chain, consent held back
// until the player answered, the app key from the settings, the hidden start-up banner, and the
// impression record's JSON.
#include "tests/kit/ZVAds/AdsTestSupport.hpp"

#include "kit/ZVAds/Orvanta/AdsProviderIS.hpp"
#include "kit/ZVAds/Pacing/AdsCoolDown.hpp"
#include "kit/ZVAds/UI/BannerBackgroundScaler.hpp"
#include "kit/ZVCore/SaveData/KitBuckets.hpp"
#include "kit/ZVCore/Umbrella/AdsAccess.hpp"
#include "kit/ZVCore/Utils/JsonSerializer.hpp"
#include "kit/ZVCore/Zorvel/Zorvel.hpp"
#include "kit/ZVServer/Events/ServerEvents.hpp"

#include <cmath>
#include <string>

namespace ZVAds::test {
namespace {

using Orvanta::AdsProviderIS;
using Orvanta::OVImpressionDataWrapper;
using ZVCore::Umbrella;

TEST_F(AdsTest, FailedLoadsAreRetriedAfterCappedDoublingWaitsOneChainAtATime) {
    MediationLoadScript noFill;
    noFill.fill = false;
    // Eight loads are scripted to fail, so the ninth falls back to the default script and fills.
    for (int i = 0; i < 8; ++i)
        MediationSdk::ScriptLoad(MediationAdUnit::Interstitial, noFill);
    StartAds(MakeSettings());
    m_engine->RunFor(0.5, 0.05);
    // A request in between asks for no second load while one is out.
    Umbrella::Ads()->ShowInterstitialAd("before_results", nullptr);
    // Sampled after each frame: a second load chain running beside the first would push this above
    // 1.
    int maxOutstanding = 0;
    // The waits add up to 254 s and the eight failures to about 0.8 s, so 270 s leaves room for
    // the ninth load.
    const double end = eng::Time::RealtimeSinceStartup() + 270.0;
    while (eng::Time::RealtimeSinceStartup() < end) {
        m_engine->RunFrame(0.05);
        maxOutstanding =
            std::max(maxOutstanding, MediationSdk::OutstandingLoads(MediationAdUnit::Interstitial));
    }
    EXPECT_EQ(maxOutstanding, 1);
    const auto loads = MediationSdk::CallsOf("LoadInterstitial");
    // Eight gaps need nine loads, and the loop below reads up to index 8.
    ASSERT_GE(loads.size(), 9u);
    const double waits[] = {2, 4, 8, 16, 32, 64, 64, 64};
    for (std::size_t i = 0; i < 8; ++i) {
        // Each load fails 0.1 s after it is made; the next one follows the wait.
        const double gap = static_cast<double>(loads[i + 1].frame - loads[i].frame) * 0.05;
        EXPECT_NEAR(gap, 0.1 + waits[i], 0.15) << "retry " << i + 1;
    }
    // The eighth failure was followed by a fill: the count is back to 0.
    ASSERT_TRUE(InterstitialReady());
    // The list holds base pointers, and the retry count is reached through the concrete adapter,
    // hence the cast and its null check.
    auto* provider = dynamic_cast<AdsProviderIS*>(m_ads->GetAdsProviders().front().get());
    ASSERT_NE(provider, nullptr);
    EXPECT_EQ(provider->InterstitialsProvider()->RetryAttempt(), 0);
}

TEST_F(AdsTest, TheSdkStartsWithTheSettingsKeyAndConsentWaitsForAnAnswer) {
    StartAds(MakeSettings());
    RunFor(1.0);
    const auto inits = MediationSdk::CallsOf("Init");
    ASSERT_EQ(inits.size(), 1u);
    // The log keeps arguments as text in call order: the app key first, then the ad units.
    EXPECT_EQ(inits.front().arguments,
              (std::vector<std::string>{"test-app-key", "rewarded_video", "interstitial", "banner"}));
    EXPECT_EQ(MediationSdk::CallsOf("SetManualLoadRewardedVideo").front().arguments,
              std::vector<std::string>{"true"});
    m_ads->SetConsent(true);
    // The value was passed to the ads just above, yet nothing reaches the SDK while the player has
    // given no answer.
    EXPECT_TRUE(MediationSdk::CallsOf("SetConsent").empty());
    EXPECT_TRUE(MediationSdk::CallsOf("AdQualityInitialise").empty());
    // The banner loaded at start stays hidden until banners are asked for.
    EXPECT_TRUE(MediationSdk::IsBannerLoaded());
    EXPECT_FALSE(MediationSdk::IsBannerVisible());
    m_ads->EnableBannerAds(true);
    EXPECT_TRUE(MediationSdk::IsBannerVisible());
}

TEST(OVImpressionDataWrapperTest, ItsJsonIsWrittenByAWriterAndCappedByLength) {
    eng::test::CleanStatics clean;
    OVImpressionDataWrapper wrapper;
    EXPECT_EQ(wrapper.GetJsonRepresentation(), "{\"Error\": \"Mediator Json Empty for Orvanta\"}");
    eng::sdk::MediationAdInfo info;
    info.adUnit = "interstitial";
    // Quotes and a backslash would break JSON that was pasted together without escaping; decoding
    // it again below shows they survive unchanged.
    info.adNetwork = "net \"quoted\" \\ slash";
    info.revenue = 0.5;
    wrapper.AdLoaded(info);
    // 36 characters is the length of a UUID in its usual text form with hyphens.
    EXPECT_EQ(wrapper.GetAdUniqueID().size(), 36u);
    bool parsed = true;
    const ZVCore::Value json = ZVCore::JsonSerializer::JsonDecode(wrapper.GetJsonRepresentation(), parsed);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(*json.AsHashtable()->Find("adNetwork")->AsString(), "net \"quoted\" \\ slash");
    // The key is present with a null value when the figure is unknown, so a reader can tell that
    // from 0.
    EXPECT_TRUE(json.AsHashtable()->Find("lifetimeRevenue")->IsNull());

    // A 5000-character name takes the record over the length cap. It is then replaced by a short
    // error object that states the size, not cut off in the middle.
    info.adNetwork = std::string(5000, 'n');
    wrapper.AdLoaded(info);
    const std::string capped = AdsProviderIS::ReturnAllCompetitorsAuctionResultJson(wrapper);
    EXPECT_TRUE(capped.starts_with("{\"Error\": \"Json Size Too Big, Size: ")) << capped;
    EXPECT_TRUE(capped.ends_with(" For Orvanta \"}"));
    EXPECT_EQ(AdsProviderIS::GetAdFormatStandard("rewarded_video"), "reward");
    EXPECT_EQ(AdsProviderIS::GetAdFormatStandard("offerwall"), "offerwall");
    // A payload that cannot be decoded is refused, and the revenue from the load, 0.5, stays as it
    // was.
    EXPECT_FALSE(wrapper.AdPaid(eng::sdk::MediationImpression{"interstitial", "not json"}));
    EXPECT_EQ(wrapper.GetRevenue(), 0.5);
}

TEST_F(AdsTest, PausedTimeDoesNotCountAsLoadTime) {
    OVImpressionDataWrapper wrapper;
    // The clock is set by hand and no frames run. From 1000 to 13000 is 12 s, of which 10 s were
    // paused, so 2000 ms remain.
    eng::Time::SetEpochMs(START_MS + 1000);
    wrapper.StartLoad();
    wrapper.OnApplicationPause(true);
    eng::Time::SetEpochMs(START_MS + 11000);
    wrapper.OnApplicationPause(false);
    eng::Time::SetEpochMs(START_MS + 13000);
    // There is no duration until the load has ended, so the result is empty and not a running
    // figure.
    EXPECT_EQ(wrapper.GetLoadDuration(), std::nullopt);
    wrapper.AdLoaded(eng::sdk::MediationAdInfo{});
    EXPECT_EQ(wrapper.GetLoadDuration(), 2000);
}

} // namespace
} // namespace ZVAds::test

namespace ZVAds::test {
namespace {

TEST_F(AdsTest, PaidInterstitialsAddToTheSavedTotalsAndOtherFormatsDoNot) {
    StartAds(MakeSettings());
    // The metric-adaptive pacing keeps the totals (the interstitial system's pacing already does).
    ASSERT_TRUE(RunUntil([&] { return InterstitialReady() && RewardedReady(); }));
    ZVCore::Umbrella::Ads()->ShowInterstitialAd("before_results", nullptr);
    ZVCore::Zorvel::ShowRewardAd("double_coins", nullptr, nullptr);
    RunFor(5.0);
    // The earlier ads have had five seconds to end before this second request, so rewarded videos
    // get their chance to disturb the totals, which must still show one interstitial.
    ZVCore::Zorvel::ShowRewardAd("double_coins", nullptr, nullptr);
    RunFor(5.0);
    EXPECT_EQ(ZVCore::Umbrella::Core()->GetInt(ZVCore::BucketAds::TOTAL_INT_IMPRESSIONS_WATCHED, 0), 1);
    // The revenue is stored as a float, so it is compared with a small tolerance.
    EXPECT_NEAR(ZVCore::Umbrella::Core()->GetFloat(ZVCore::BucketAds::TOTAL_INT_IMPRESSIONS_REVENUE, 0.0f),
                0.01f, 1e-6);
    EXPECT_EQ(ZVCore::Umbrella::Core()->GetInt(ZVCore::BucketUseStats::INTERSTITIALS_WATCHED, 0), 1);
}

TEST_F(AdsTest, TheAdQualityCompanionStartsWithTheBackendPlayer) {
    auto settings = MakeSettings();
    settings->adSettingsOrvanta->adQuality = true;
    StartAds(settings);
    // No backend player yet: it waits for the new-player event.
    EXPECT_TRUE(MediationSdk::CallsOf("AdQualityInitialise").empty());
    // The event alone is enough to start the companion; the player passed here is null. Exactly
    // one start must follow.
    ZVServer::Events::ServerEvents::SendNewPlayerEvent(nullptr);
    ASSERT_EQ(MediationSdk::CallsOf("AdQualityInitialise").size(), 1u);
    EXPECT_EQ(MediationSdk::CallsOf("AdQualityInitialise").front().arguments.front(), "test-app-key");
}

TEST(BannerBackgroundScalerTest, TheBackdropIsAFiftyDpBannerRoundedUpToTens) {
    eng::test::CleanStaticsOnReferencePhone clean;
    eng::Device::Edit([](eng::DeviceProfile& profile) { profile.dpi = 420.0f; });
    // 420 / 160 x 50 = 131.25, so 140.
    EXPECT_EQ(UI::BannerBackgroundScaler::CalculateBannerHeight(), 140.0f);
}

} // namespace
} // namespace ZVAds::test

// Banners: one switch-on loads once, a switch-off during a full-screen ad is dropped, a failing banner is
// retried on a doubling wait with a ceiling, a banner that loads while banners are off goes at once, and
// a foreign full-screen ad takes the banner down and its end brings it back.
#include "tests/kit/ZVAds/AdsTestSupport.hpp"

#include "kit/ZVAds/AdEvents.hpp"

namespace ZVAds::test {
namespace {

TEST_F(AdsTest, SwitchingBannersOnTwiceLoadsOnceAndOffDuringAFullscreenAdIsDropped) {
    StartAds(MakeSettings());
    ASSERT_TRUE(RunUntil([&] { return InterstitialReady() && MediationSdk::IsBannerLoaded(); }));
    const std::size_t before = MediationSdk::CallsOf("DisplayBanner").size();
    m_ads->EnableBannerAds(true);
    m_ads->EnableBannerAds(true);
    EXPECT_EQ(MediationSdk::CallsOf("DisplayBanner").size(), before + 1);
    ZVCore::Umbrella::Ads()->ShowInterstitialAd("before_results", nullptr);
    RunFor(0.3);
    ASSERT_TRUE(ZVCore::AdShowingFlag::IsShowing());
    m_ads->EnableBannerAds(false);
    RunFor(3.0);
    EXPECT_TRUE(m_ads->Banners()->BannerAdsEnabled());
}

TEST_F(AdsTest, AFailingBannerIsRetriedOnADoublingWaitWithACeiling) {
    MediationLoadScript noFill;
    noFill.fill = false;
    MediationSdk::SetDefaultLoad(MediationAdUnit::Banner, noFill);
    StartAds(MakeSettings());
    RunFor(0.5);
    m_ads->EnableBannerAds(true);
    std::vector<float> waits;
    float last = m_ads->Banners()->AdReloadTime();
    const double end = eng::Time::RealtimeSinceStartup() + 1400.0;
    while (eng::Time::RealtimeSinceStartup() < end) {
        m_engine->RunFrame(0.25);
        const float now = m_ads->Banners()->AdReloadTime();
        if (now != last) waits.push_back(now);
        last = now;
    }
    EXPECT_EQ(waits, (std::vector<float>{20, 40, 80, 160, 320}));
    EXPECT_EQ(last, AdSystemBanners::MAX_AD_RELOAD_WAIT_TIME);
}

TEST_F(AdsTest, ABannerThatLoadsWhileBannersAreOffGoesAtOnce) {
    // The start-up banner is slow; banners go on and off before it arrives.
    MediationLoadScript slow;
    slow.latencySeconds = 2.0;
    MediationSdk::ScriptLoad(MediationAdUnit::Banner, slow);
    StartAds(MakeSettings());
    RunFor(0.5);
    m_ads->EnableBannerAds(true);
    RunFor(0.1);
    m_ads->EnableBannerAds(false);
    RunFor(3.0);
    EXPECT_FALSE(MediationSdk::IsBannerVisible());
    EXPECT_FALSE(m_ads->Banners()->BannerLoadingOrShowing());
}

TEST_F(AdsTest, AForeignFullscreenAdTakesTheBannerDownAndItsEndBringsItBack) {
    StartAds(MakeSettings());
    RunFor(1.0);
    m_ads->EnableBannerAds(true);
    RunFor(0.5);
    ASSERT_TRUE(MediationSdk::IsBannerVisible());
    // The banner's own provider's full-screen ad leaves it to the provider.
    AdEvents::SendFullscreenAdStartedEvent("Orvanta");
    EXPECT_TRUE(MediationSdk::IsBannerLoaded());
    AdEvents::SendFullscreenAdFinishedEvent(AdType::INTERSTITIAL);
    // A cross-promotion ad (no provider name) takes it down; its end loads it again.
    AdEvents::SendFullscreenAdStartedEvent("");
    EXPECT_FALSE(MediationSdk::IsBannerLoaded());
    AdEvents::SendFullscreenAdFinishedEvent(AdType::INTERSTITIAL);
    RunFor(0.5);
    EXPECT_TRUE(MediationSdk::IsBannerLoaded());
}

} // namespace
} // namespace ZVAds::test

// The ads manager: one provider named by several formats is kept and started once and sits in each
// system's waterfall; a provider whose consent handler throws does not keep the others from hearing; the
// consent event reaches the providers while the manager lives.
#include "tests/kit/ZVAds/AdsTestSupport.hpp"

#include "kit/ZVGDPR/GDPREvents.hpp"

#include <stdexcept>

namespace ZVAds::test {
namespace {

// Consent and provider set-up are exercised on the manager itself: the first test builds it from
// settings, the others add stub providers directly to a subclass. Each stub logs the consent
// values it hears, and the tests compare those logs after a direct SetConsent call or after GDPR
// events. The tests share the stubs with the manager through shared pointers, so the logs stay
// readable once the manager has been destroyed.
TEST_F(AdsTest, AProviderNamedByEveryFormatIsKeptAndStartedOnce) {
    auto settings = MakeSettings();
    // With the banner list empty, interstitials and rewarded videos still name the provider, so a
    // duplicate would show up as a second Init call.
    settings->adPlacementProviderWaterfall->banner = std::vector<std::string>{};
    StartAds(settings);
    ASSERT_EQ(m_ads->GetProvidersInProject().size(), 1u);
    const AdsProviderPtr provider = m_ads->GetProvidersInProject().front();
    EXPECT_EQ(m_ads->Interstitials()->Waterfall()->GetListOfProviders().front(), provider);
    EXPECT_EQ(m_ads->RewardVideos()->Waterfall()->GetListOfProviders().front(), provider);
    EXPECT_TRUE(m_ads->Banners()->Waterfall()->GetListOfProviders().empty());
    EXPECT_TRUE(provider->IsProvidingInterstitials());
    EXPECT_TRUE(provider->IsProvidingRewardVideo());
    EXPECT_FALSE(provider->IsProvidingBanner());
    EXPECT_EQ(MediationSdk::CallsOf("Init").size(), 1u);
    // Without a banner format the adapter makes no banner part.
    RunFor(1.0);
    EXPECT_TRUE(MediationSdk::CallsOf("LoadBanner").empty());
    // Shows that the adapter did get going, so the missing banner load is not just a stalled
    // start.
    EXPECT_TRUE(InterstitialReady());
}

class ConsentProvider final : public AdsProviderBase {
public:
    explicit ConsentProvider(bool throws) : m_throws(throws) {}
    std::vector<bool> heard;
    void SetConsent(bool consented) override {
        // Logged before the throw, so the test can tell that the throwing provider was called as
        // well.
        heard.push_back(consented);
        if (m_throws) throw std::runtime_error("consent");
    }
    void SetBannersVisible(bool) override {}
    std::string GetProviderName() const override { return m_throws ? "throws" : "listens"; }
    void ClearInterstitial() override {}
    std::optional<CoreMediatorImpressionData> GetCoreInterstitialImpressionData() const override {
        return {};
    }
    std::optional<CoreMediatorImpressionData> GetCoreRewardImpressionData() const override { return {}; }
    std::optional<CoreMediatorImpressionData> GetCoreBannerImpressionData() const override { return {}; }
    std::optional<CoreMediatorImpressionData> GetCoreNativeImpressionData() const override { return {}; }
    void SetCompetitorDataInterstitial(const CoreCompetitorImpressionData&) override {}
    void SetCompetitorDataRewarded(const CoreCompetitorImpressionData&) override {}
    void SetCompetitorDataBanner(const CoreCompetitorImpressionData&) override {}
    void SetCompetitorDataNative(const CoreCompetitorImpressionData&) override {}

private:
    bool m_throws;
};

class ProvidersAdsManager final : public AdsManager {
public:
    // Appends to the base class's list directly; no waterfall gets the provider.
    void Add(AdsProviderPtr provider) { m_providersToUse.push_back(std::move(provider)); }
};

TEST_F(AdsTest, AThrowingConsentHandlerDoesNotStopTheOthers) {
    eng::Object& object = eng::Object::Create("Providers");
    auto& ads = object.AddComponent<ProvidersAdsManager>();
    auto throws = std::make_shared<ConsentProvider>(true);
    auto listens = std::make_shared<ConsentProvider>(false);
    // The throwing provider goes first: if its exception ended the loop, the second log would stay
    // empty.
    ads.Add(throws);
    ads.Add(listens);
    ads.SetConsent(true);
    EXPECT_EQ(throws->heard, std::vector<bool>{true});
    EXPECT_EQ(listens->heard, std::vector<bool>{true});
}

TEST_F(AdsTest, EveryConsentEvaluationReachesTheProvidersUntilTheManagerGoes) {
    ProvidersAdsManager& ads = StartAds<ProvidersAdsManager>(MakeSettings());
    auto listens = std::make_shared<ConsentProvider>(false);
    // Added after startup, so consent sent during StartAds would not be in its log.
    ads.Add(listens);
    ZVGDPR::GDPREvents::SendGDPRCanTrackEvent(true);
    ZVGDPR::GDPREvents::SendGDPRCanTrackEvent(false);
    EXPECT_EQ(listens->heard, (std::vector<bool>{true, false}));
    eng::Destroy(&ads.Owner());
    // Frames run so that the destruction has taken effect before the next event.
    RunFor(0.1);
    ZVGDPR::GDPREvents::SendGDPRCanTrackEvent(true);
    EXPECT_EQ(listens->heard.size(), 2u);
}

} // namespace
} // namespace ZVAds::test

// The request rules around the one pending caller: a refusal never takes over a request under way, a
// newer request answers the waiting one first, the consecutive interstitial answers once after both, the
// rewarded-ad blocker retries and gives up, and callbacks find nothing once their caller or the ads
// manager went.
#include "tests/kit/ZVAds/AdsTestSupport.hpp"

#include "kit/ZVCore/Umbrella/AdsAccess.hpp"
#include "kit/ZVCore/Zorvel/Zorvel.hpp"
#include "kit/ZVGameSettings/GameSettingsEvents.hpp"

#include <any>

namespace ZVAds::test {
namespace {

using ZVCore::AdVideoResult;
using ZVCore::Umbrella;

// The tests make requests through the ads access point against a scripted SDK and count the
// answers each caller gets. First loads and shows are scripted before StartAds, then frames run
// until an ad is ready or a set time has passed. Checks made right after a request, with no frame
// in between, prove that an answer was given inside the call; checks after more frames prove that
// it was not repeated. The helper here turns on the rewarded-ad blocker in the settings before
// startup, with times in milliseconds and a retry every second.
void BlockerSettings(GameSettings& settings, std::int64_t duration) {
    settings.adSettings->rewardAdBlockerSettings = std::make_shared<RewardAdBlockerSettings>();
    auto& blocker = *settings.adSettings->rewardAdBlockerSettings;
    blocker.enabled = true;
    blocker.duration = duration;
    blocker.retryInterval = 1000;
    blocker.overtimeToKill = 1000;
}

TEST_F(AdsTest, ARefusedRequestAnswersOnlyItsOwnCallerAndLeavesTheShowingAdAlone) {
    MediationShowScript longAd;
    // Long enough that the first ad is still open when the other two requests arrive at about one
    // second.
    longAd.closeAfterSeconds = 5.0;
    MediationSdk::ScriptShow(MediationAdUnit::Interstitial, longAd);
    StartAds(MakeSettings());
    ASSERT_TRUE(RunUntil([&] { return InterstitialReady(); }));
    int first = 0;
    int second = 0;
    std::vector<AdVideoResult> rewarded;
    Umbrella::Ads()->ShowInterstitialAd("before_results", [&] { ++first; });
    RunFor(1.0);
    ASSERT_TRUE(ZVCore::AdShowingFlag::IsShowing());
    Umbrella::Ads()->ShowInterstitialAd("before_results", [&] { ++second; });
    Umbrella::Ads()->ShowRewardAd("double_coins", [&](AdVideoResult r) { rewarded.push_back(r); });
    // No frame has run since the requests, so both refusals were given inside the calls.
    EXPECT_EQ(second, 1);
    EXPECT_EQ(rewarded, std::vector<AdVideoResult>{AdVideoResult::Failed});
    EXPECT_EQ(first, 0);
    EXPECT_TRUE(ZVCore::AdShowingFlag::IsShowing());
    // Runs past the 5-second ad's close: the first caller gets its answer and the refused one must
    // not hear again.
    RunFor(6.0);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
    ExpectReleased();
}

TEST_F(AdsTest, ANewerRequestAnswersTheOneWaitingOnTheClearPopup) {
    // One failed load, then a retry that never answers: the requests wait on the clear popup alone.
    MediationLoadScript noFill;
    noFill.fill = false;
    MediationSdk::ScriptLoad(MediationAdUnit::Interstitial, noFill);
    MediationLoadScript never;
    never.latencySeconds = eng::sdk::NEVER;
    // As the default, this also covers any further load, so no real ad can turn up and end the
    // wait.
    MediationSdk::SetDefaultLoad(MediationAdUnit::Interstitial, never);
    StartAds(MakeSettings());
    RunFor(1.0);
    int first = 0;
    int second = 0;
    Umbrella::Ads()->ShowInterstitialAd("before_results", [&] { ++first; });
    RunFor(1.0);
    ASSERT_NE(UI::ClearInterstitialPopUp::Current(), nullptr);
    Umbrella::Ads()->ShowInterstitialAd("before_results", [&] { ++second; });
    // The first caller is answered by the arrival of the second request, which itself goes on
    // waiting.
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
    RunFor(1.0);
    ASSERT_NE(UI::ClearInterstitialPopUp::Current(), nullptr);
    UI::ClearInterstitialPopUp::Current()->OnClosePressed();
    RunFor(0.5);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
}

TEST_F(AdsTest, AdsSwitchedOffAnswerAtOnce) {
    StartAds(MakeSettings());
    ASSERT_TRUE(RunUntil([&] { return InterstitialReady(); }));
    m_ads->SetAdsEnabled(false);
    int answered = 0;
    Umbrella::Ads()->ShowInterstitialAd("before_results", [&] { ++answered; });
    EXPECT_EQ(answered, 1);
    EXPECT_TRUE(MediationSdk::CallsOf("ShowInterstitial").empty());
}

TEST_F(AdsTest, TheConsecutiveInterstitialAnswersTheCallerOnceAfterBoth) {
    // The two extremes make the outcome fixed instead of random: 2.0 brings a consecutive ad, 0.0
    // does not.
    for (const float probability : {2.0f, 0.0f}) {
        SCOPED_TRACE(probability);
        auto settings = MakeSettings();
        settings->adSettings->enableDoubleIntSystem = true;
        settings->adSettings->interstitialLocationSettings->front()->probability = probability;
        // The ads are started in the first pass only; the second swaps the ad settings inside the
        // live document, so the running manager has to pick them up.
        if (!m_ads)
            StartAds(settings);
        else
            m_settingsSource.document->adSettings = settings->adSettings;
        ASSERT_TRUE(RunUntil([&] { return InterstitialReady(); }));
        int answered = 0;
        Umbrella::Ads()->ShowInterstitialAd("before_results", [&] { ++answered; });
        RunFor(0.2);
        EXPECT_EQ(m_ads->Interstitials()->ShowConsecutiveAd(), probability > 1.0f);
        // The second request may be refused (its location was stamped this instant) or wait for the
        // player: either way the one caller hears once, after it.
        const double start = eng::Time::RealtimeSinceStartup();
        while (eng::Time::RealtimeSinceStartup() - start < 6.0) {
            m_engine->RunFrame(DT);
            if (!MediationSdk::IsFullscreenOpen())
                if (UI::ClearInterstitialPopUp* clear = UI::ClearInterstitialPopUp::Current())
                    clear->OnClosePressed();
        }
        EXPECT_EQ(answered, 1);
        // Neither the consecutive mark nor the pending caller may carry over into the next pass.
        EXPECT_FALSE(m_ads->Interstitials()->ShowConsecutiveAd());
        EXPECT_FALSE(m_ads->Interstitials()->HasPendingRequest());
        ExpectReleased();
    }
}

TEST_F(AdsTest, TheBlockerRetriesUntilAVideoLoadsAndGivesUpWhenNoneDoes) {
    MediationLoadScript slow;
    // The request comes 0.3 seconds after startup and the video at about 1.5, inside the blocker's
    // 3 seconds.
    slow.latencySeconds = 1.5;
    MediationLoadScript noFill;
    noFill.fill = false;
    // First request: the video arrives while the blocker waits; second: no video ever arrives.
    MediationSdk::ScriptLoad(MediationAdUnit::RewardedVideo, slow);
    auto settings = MakeSettings();
    BlockerSettings(*settings, 3000);
    StartAds(settings, true, /*blocker=*/true);
    RunFor(0.3);
    std::vector<AdVideoResult> results;
    Umbrella::Ads()->ShowRewardAd("double_coins", [&](AdVideoResult r) { results.push_back(r); });
    ASSERT_NE(m_ads->RewardVideos()->Blocker(), nullptr);
    // Changed while the slow load is under way, so the first video still arrives and the loads
    // after it fail.
    MediationSdk::SetDefaultLoad(MediationAdUnit::RewardedVideo, noFill);
    ASSERT_TRUE(RunUntil([&] { return !results.empty(); }, 10.0));
    EXPECT_EQ(results, std::vector<AdVideoResult>{AdVideoResult::Finished});
    ExpectReleased();

    RunFor(1.0);
    ASSERT_FALSE(RewardedReady());
    results.clear();
    Umbrella::Ads()->ShowRewardAd("double_coins", [&](AdVideoResult r) { results.push_back(r); });
    // 2 seconds is short of the 3-second duration, so no answer is due yet; the failure comes once
    // the time has run out.
    RunFor(2.0);
    EXPECT_TRUE(results.empty());
    ASSERT_TRUE(RunUntil([&] { return !results.empty(); }, 10.0));
    EXPECT_EQ(results, std::vector<AdVideoResult>{AdVideoResult::Failed});
    EXPECT_EQ(m_ads->RewardVideos()->Blocker(), nullptr);
    // Time for a leftover retry to answer a second time.
    RunFor(5.0);
    EXPECT_EQ(results.size(), 1u);
    ExpectReleased();
}

TEST_F(AdsTest, NoInternetAnswersAtOnceEvenWithTheBlockerUp) {
    MediationShowScript failing;
    // With showError left at its default, the failure is reported as FailedNoInternet, which ends
    // the blocker at once instead of using its 10 seconds.
    failing.showFails = true;
    MediationSdk::ScriptShow(MediationAdUnit::RewardedVideo, failing);
    auto settings = MakeSettings();
    BlockerSettings(*settings, 10000);
    StartAds(settings, true, true);
    ASSERT_TRUE(RunUntil([&] { return RewardedReady(); }));
    std::vector<AdVideoResult> results;
    Umbrella::Ads()->ShowRewardAd("double_coins", [&](AdVideoResult r) { results.push_back(r); });
    RunFor(0.5);
    EXPECT_EQ(results, std::vector<AdVideoResult>{AdVideoResult::FailedNoInternet});
    EXPECT_EQ(m_ads->RewardVideos()->Blocker(), nullptr);
    ExpectReleased();
}

// A caller that is gone when its answer comes: the answer finds nothing through the caller's handle.
class Caller final : public eng::Component {
public:
    int paid = 0;
};

TEST_F(AdsTest, AnAnswerAfterItsCallerWentFindsNothing) {
    StartAds(MakeSettings());
    ASSERT_TRUE(RunUntil([&] { return RewardedReady() && InterstitialReady(); }));
    eng::Object& callerObject = eng::Object::Create("RewardButton");
    // Captured by value, the handle stays usable after the caller is destroyed, when it gives
    // null; a raw pointer would dangle.
    const eng::Handle<Caller> caller(callerObject.AddComponent<Caller>());
    int answers = 0;
    ZVCore::Zorvel::ShowRewardAd(
        "double_coins",
        [&, caller] {
            ++answers;
            if (Caller* alive = caller.Get()) ++alive->paid;
        },
        nullptr);
    // The caller goes before the ad has ended, so the answer still comes and is counted, but pays
    // nobody.
    eng::Destroy(&callerObject);
    RunFor(3.0);
    EXPECT_EQ(answers, 1);
    EXPECT_EQ(caller.Get(), nullptr);
    ExpectReleased();
}

TEST_F(AdsTest, CallbacksAfterTheAdsManagerWentReachNothing) {
    MediationShowScript longAd;
    longAd.closeAfterSeconds = 3.0;
    MediationSdk::ScriptShow(MediationAdUnit::Interstitial, longAd);
    StartAds(MakeSettings());
    ASSERT_TRUE(RunUntil([&] { return InterstitialReady(); }));
    int answered = 0;
    Umbrella::Ads()->ShowInterstitialAd("before_results", [&] { ++answered; });
    RunFor(1.0);
    ASSERT_TRUE(ZVCore::AdShowingFlag::IsShowing());
    // The ad is due to stay open for about 2 more seconds; destroying the manager has to release
    // the showing flag without waiting for the close.
    eng::Destroy(m_adsObject.Get());
    RunFor(0.1);
    EXPECT_FALSE(ZVCore::AdShowingFlag::IsShowing());
    // The SDK's close still comes; nobody listens any more.
    RunFor(5.0);
    EXPECT_EQ(answered, 0);
    EXPECT_FALSE(MediationSdk::IsFullscreenOpen());
    // With no manager left, the request returns without answering, so a caller must not rely on
    // hearing back then.
    Umbrella::Ads()->ShowInterstitialAd("before_results", [&] { ++answered; });
    EXPECT_EQ(answered, 0);
}

} // namespace
} // namespace ZVAds::test

namespace ZVAds::test {
namespace {

TEST_F(AdsTest, AShowFailureWithinTheBlockersTimeWaitsForItsRetry) {
    MediationShowScript failing;
    failing.showFails = true;
    // An explicit error makes this an ordinary failure, unlike the default one in the no-internet
    // test, so the blocker stays up and tries again within its 4 seconds.
    failing.showError = {509, "no ads"};
    MediationSdk::ScriptShow(MediationAdUnit::RewardedVideo, failing);
    auto settings = MakeSettings();
    BlockerSettings(*settings, 4000);
    StartAds(settings, true, true);
    ASSERT_TRUE(RunUntil([&] { return RewardedReady(); }));
    std::vector<ZVCore::AdVideoResult> results;
    ZVCore::Umbrella::Ads()->ShowRewardAd("double_coins",
                                          [&](ZVCore::AdVideoResult r) { results.push_back(r); });
    RunFor(0.3);
    EXPECT_TRUE(results.empty());
    EXPECT_NE(m_ads->RewardVideos()->Blocker(), nullptr);
    // The failed try has released the flag, though the request is still pending behind the
    // blocker.
    EXPECT_FALSE(ZVCore::AdShowingFlag::IsShowing());
    // The next video loads and the blocker's retry shows it.
    ASSERT_TRUE(RunUntil([&] { return !results.empty(); }, 10.0));
    EXPECT_EQ(results, std::vector<ZVCore::AdVideoResult>{ZVCore::AdVideoResult::Finished});
    ExpectReleased();
}

TEST_F(AdsTest, ANativeAdWithoutAProviderAnswersAtOnce) {
    StartAds(MakeSettings());
    int answered = 0;
    m_ads->ShowNativeAd("home", std::any(), [&] { ++answered; });
    EXPECT_EQ(answered, 1);
}

TEST_F(AdsTest, TheFirstSettingsDownloadMakesThePacingChoiceFinal) {
    auto settings = MakeSettings();
    UseSettings(settings);
    AdsCoolDownManager pacing;
    EXPECT_FALSE(pacing.UsesMetricAdaptiveSystem());
    // The edit is made through the pointer the settings source also holds; the update event then
    // makes the manager choose again.
    settings->adSettings->enableMetricAdaptiveAdSystem = true;
    ZVGameSettings::GameSettingsEvents::SendGameSettingsUpdatedEvent();
    EXPECT_TRUE(pacing.UsesMetricAdaptiveSystem());
    settings->adSettings->enableMetricAdaptiveAdSystem = false;
    // The second update changes nothing: the choice stays fixed even though the setting is now
    // off.
    ZVGameSettings::GameSettingsEvents::SendGameSettingsUpdatedEvent();
    EXPECT_TRUE(pacing.UsesMetricAdaptiveSystem());
}

} // namespace
} // namespace ZVAds::test

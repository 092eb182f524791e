// The ad-break popup before an interstitial: its coin amounts, autoplay paying once and then showing the
// interstitial, and the rewarded-video offer that ends the interstitial request without an interstitial.
// Also the splash interstitial's boot rule and the watched-ad counter.
#include "tests/kit/ZVAds/AdsTestSupport.hpp"

#include "kit/ZVAds/AdEvents.hpp"
#include "kit/ZVAds/SentrixAdsTracker.hpp"
#include "kit/ZVAds/UI/AdBreakPopup.hpp"
#include "kit/ZVCore/SaveData/KitBuckets.hpp"
#include "kit/ZVCore/Umbrella/AdsAccess.hpp"
#include "kit/ZVCore/Umbrella/GameCoreAccess.hpp"
#include "kit/ZVGameCore/GameCoreEvents.hpp"
#include "kit/ZVGameCore/LocalBank.hpp"

namespace ZVAds::test {
namespace {

using UI::AdBreakPopup;
using ZVCore::Umbrella;

// The arguments are the percentage, the current balance and the minimum. Ten percent of 1234 is
// 123.4, which rounds to 120.
TEST(AdBreakPopupAmountsTest, CoinsRoundToTensHalvesToEvenAndRiseToTheMinimum) {
    EXPECT_EQ(AdBreakPopup::RewardAmount(10.0f, 1234, 50), 120.0f);
    EXPECT_EQ(AdBreakPopup::RewardAmount(10.0f, 1250, 50), 120.0f);
    EXPECT_EQ(AdBreakPopup::RewardAmount(10.0f, 1350, 50), 140.0f);
    // Ten percent of 100 is only 10, so the minimum of 50 is paid. With a minimum of 0 an empty
    // balance pays nothing.
    EXPECT_EQ(AdBreakPopup::RewardAmount(10.0f, 100, 50), 50.0f);
    EXPECT_EQ(AdBreakPopup::RewardAmount(10.0f, 0, 0), 0.0f);
    // Eight digits, with alpha last, are accepted. A digit outside the hexadecimal range or a bare
    // hash gives an empty optional instead of a default colour.
    ASSERT_TRUE(AdBreakPopup::ParseHtmlColour("#FF000080").has_value());
    EXPECT_FLOAT_EQ(AdBreakPopup::ParseHtmlColour("#FF000080")->r, 1.0f);
    EXPECT_FALSE(AdBreakPopup::ParseHtmlColour("#12345G").has_value());
    EXPECT_FALSE(AdBreakPopup::ParseHtmlColour("#").has_value());
}

// Gives the popup tests a real bank and a record of payments. Tests call Start with their own
// changes, wait until ads are loaded, and then request an interstitial.
class AdBreakTest : public AdsTest {
protected:
    void SetUp() override {
        AdsTest::SetUp();
        m_bank.InitialiseBank(nullptr);
        Umbrella::InitialiseGameCoreUmbrella(nullptr, nullptr, &m_bank);
        // The opening balance sets all the amounts below: 10 percent gives 120 for the
        // interstitial and 20 percent gives 250 for the rewarded video.
        m_bank.AddMoney(1234, "test", "collect", {});
        // Payments are kept as a list and not as a sum, so a break that paid twice would show up
        // as two entries.
        AdEvents::AdBreakFinishedEvent.Subscribe([this](std::int64_t amount) { paid.push_back(amount); });
    }

    void Start(const std::function<void(AdBreakPopupSettings&)>& edit) {
        auto settings = MakeSettings();
        // The popup is switched on per location, here for the first one in the settings.
        settings->adSettings->interstitialLocationSettings->front()->enableAdBreakPopup = true;
        settings->adSettings->adBreakPopupSettings = std::make_shared<AdBreakPopupSettings>();
        auto& popup = *settings->adSettings->adBreakPopupSettings;
        popup.rewardPercentageInt = 10.0f;
        popup.minRewardAmountInt = 50;
        popup.rewardPercentageRV = 20.0f;
        popup.minRewardAmountRV = 100;
        popup.autoplayIntAfterMs = 1000;
        // Runs after the defaults and before the ads start, so a test can override any value and
        // the ads see the final settings.
        edit(popup);
        StartAds(settings);
        // The root's name is what Popup() searches for, so the two strings must stay the same.
        m_adsInterface->m_prefabAdBreakPopup = eng::Template("Ads/AdBreakPopup", []() -> eng::Object& {
            eng::Object& root = eng::Object::Create("AdBreakPopup");
            root.AddComponent<AdBreakPopup>();
            return root;
        });
    }

    // Looks the popup up afresh on each call and returns null when there is none, so no test holds
    // a pointer to a popup that has closed.
    [[nodiscard]] static AdBreakPopup* Popup() {
        eng::Object* object = eng::Object::Find("AdBreakPopup");
        return object ? object->GetComponent<AdBreakPopup>() : nullptr;
    }

    ZVGameCore::LocalBank m_bank;
    std::vector<std::int64_t> paid;
};

TEST_F(AdBreakTest, AutoplayPaysOnceThenShowsTheInterstitial) {
    Start([](AdBreakPopupSettings&) {});
    ASSERT_TRUE(RunUntil([&] { return InterstitialReady(); }));
    int answered = 0;
    Umbrella::Ads()->ShowInterstitialAd("before_results", [&] { ++answered; });
    // Half a second is inside the 1000 ms autoplay wait: the popup is up, but the interstitial
    // must not have been shown yet.
    RunFor(0.5);
    ASSERT_NE(Popup(), nullptr);
    EXPECT_TRUE(MediationSdk::CallsOf("ShowInterstitial").empty());
    RunFor(5.0);
    EXPECT_EQ(paid, std::vector<std::int64_t>{120});
    // The balance is checked as well as the event, so an amount that was announced but never
    // banked would be noticed.
    EXPECT_EQ(m_bank.FetchCurrentMoney({}), 1234 + 120);
    EXPECT_EQ(MediationSdk::CallsOf("ShowInterstitial").size(), 1u);
    EXPECT_EQ(answered, 1);
    EXPECT_EQ(Popup(), nullptr);
    ExpectReleased();
}

TEST_F(AdBreakTest, TheRewardedOfferPaysOnItsRewardAndEndsTheRequestWithoutAnInterstitial) {
    Start([](AdBreakPopupSettings& popup) {
        popup.enableRVOption = true;
        popup.delayUntilNoThanksMs = 500;
    });
    ASSERT_TRUE(RunUntil([&] { return InterstitialReady() && RewardedReady(); }));
    int answered = 0;
    Umbrella::Ads()->ShowInterstitialAd("before_results", [&] { ++answered; });
    RunFor(0.5);
    ASSERT_NE(Popup(), nullptr);
    // Twenty percent of 1234 is 246.8, which rounds to 250 and lies above the minimum of 100.
    EXPECT_EQ(Popup()->MoneyEarnedRV(), 250.0f);
    Popup()->OnRewardAdButtonPressed();
    // Pressed straight after the reward button. It must not add the interstitial's 120, so the
    // list holds 250 alone.
    Popup()->OnCollectButtonPressed();
    RunFor(5.0);
    EXPECT_EQ(paid, std::vector<std::int64_t>{250});
    EXPECT_EQ(answered, 1);
    EXPECT_TRUE(MediationSdk::CallsOf("ShowInterstitial").empty());
    EXPECT_EQ(MediationSdk::CallsOf("ShowRewardedVideo").size(), 1u);
    ExpectReleased();
}

TEST_F(AdBreakTest, APopupDestroyedFromOutsideStillEndsTheRequest) {
    Start([](AdBreakPopupSettings& popup) { popup.enableCollectButton = true; });
    ASSERT_TRUE(RunUntil([&] { return InterstitialReady(); }));
    int answered = 0;
    Umbrella::Ads()->ShowInterstitialAd("before_results", [&] { ++answered; });
    RunFor(0.2);
    ASSERT_NE(Popup(), nullptr);
    // Nobody has pressed anything at this point. The request must still be answered once, or its
    // caller would wait forever, and no coins are paid.
    eng::Destroy(&Popup()->Owner());
    RunFor(1.0);
    EXPECT_EQ(answered, 1);
    EXPECT_TRUE(paid.empty());
}

TEST_F(AdsTest, TheSplashInterstitialFollowsTheBootRuleAndNeverAfterTheGameStarted) {
    struct Row {
        int boots;
        bool gameStarted;
        bool shows;
    };
    // Both boot counts are past the start of 2, so the interval of 3 decides: 6 is a multiple of
    // it and 4 is not. The last row repeats 6 and differs only in that the game has started.
    const Row rows[] = {{6, false, true}, {4, false, false}, {6, true, false}};
    auto settings = MakeSettings({"splash_interstitial"});
    settings->adSettings->splashInterstitialSettings = std::make_shared<SplashInterstitialSettings>();
    settings->adSettings->splashInterstitialSettings->startShowingAfterBoots = 2;
    settings->adSettings->splashInterstitialSettings->showEveryXBoots = 3;
    StartAds(settings, false);
    ASSERT_TRUE(RunUntil([&] { return InterstitialReady(); }));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.boots);
        // A fresh system each time: the attempt happens once per process.
        ZVAds::AdSystemInterstitials splash;
        // Uses the running system's providers, which already hold a loaded interstitial, so a
        // refusal cannot come from a missing ad.
        splash.Initialise(m_ads->Interstitials()->Waterfall()->GetListOfProviders(), nullptr, nullptr);
        Umbrella::Core()->SetInt(ZVCore::BucketUseStats::STATS_BOOT_COUNT, row.boots);
        // The loop does not undo this event, so the row that sends it has to stay last.
        if (row.gameStarted) ZVGameCore::GameCoreEvents::SendGameStageStartedEvent();
        EXPECT_EQ(splash.CanShowSplashAd(), row.shows);
    }
}

TEST_F(AdsTest, EveryFifthWatchedAdIsReported) {
    std::vector<std::string> events;
    SentrixAdsTracker::SetEventSink([&](const std::string& name) { events.push_back(name); });
    // Starting from 4, the first watched ad makes 5 and is reported; the second makes 6 and is
    // not. The count runs on and is not reset by a report.
    Umbrella::Core()->SetInt(ZVCore::BucketAds::CUSTOM_SENTRIX_AD, 4);
    SentrixAdsTracker::SentrixAdWatchedEvent();
    SentrixAdsTracker::SentrixAdWatchedEvent();
    EXPECT_EQ(events, std::vector<std::string>{"ads_watched_5"});
    EXPECT_EQ(Umbrella::Core()->GetInt(ZVCore::BucketAds::CUSTOM_SENTRIX_AD, 0), 6);
}

} // namespace
} // namespace ZVAds::test

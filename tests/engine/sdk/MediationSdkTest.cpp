/*
 * Runs the simulated ad mediation service through initialising, loading and showing ads, and
 * checks the order of its callbacks. The fixture turns the events it subscribes to into short
 * strings in one log, so a test compares a whole sequence at once. Loads and shows only take
 * effect on later frames, so tests run frames between steps. Scripts change how a load or show
 * goes, and an interactive mode keeps the ad open until its button is clicked.
 */
#include "engine/sdk/MediationSdk.hpp"

#include "tests/engine/sdk/SdkTestSupport.hpp"

#include "engine/ui/UIButton.hpp"

#include <string>
#include <vector>

namespace eng::test {
namespace {

using sdk::MediationAdInfo;
using sdk::MediationAdUnit;
using sdk::MediationSdk;

class MediationSdkTest : public SdkTest {
protected:
    void SetUp() override {
        SdkTest::SetUp();
        // Done before subscribing, so the handlers join events that start from a clean state.
        ResetAllStatics();
        MediationSdk::InterstitialReady.Subscribe([this](const MediationAdInfo&) { log.push_back("ready"); });
        MediationSdk::InterstitialLoadFailed.Subscribe(
            [this](const sdk::MediationError& e) { log.push_back("loadFailed " + std::to_string(e.code)); });
        MediationSdk::InterstitialOpened.Subscribe(
            [this](const MediationAdInfo&) { log.push_back("opened"); });
        MediationSdk::InterstitialClosed.Subscribe(
            [this](const MediationAdInfo&) { log.push_back("closed"); });
        MediationSdk::RewardedOpened.Subscribe([this](const MediationAdInfo&) { log.push_back("rvOpened"); });
        MediationSdk::RewardedRewarded.Subscribe(
            [this](const std::string& placement, const MediationAdInfo&) {
                log.push_back("rewarded " + placement);
            });
        MediationSdk::RewardedClosed.Subscribe([this](const MediationAdInfo&) { log.push_back("rvClosed"); });
        // The impression comes as a pointer that may be null, so it is checked before its ad unit
        // is read.
        MediationSdk::ImpressionDataReady.Subscribe([this](const sdk::MediationImpression* impression) {
            log.push_back(impression ? "impression " + impression->adUnit : "impression none");
        });
    }
    // Manual loading is chosen before Init, so tests decide when a rewarded ad loads. The two
    // frames let initialising finish, since it doesn't complete inside the call.
    void Init() {
        MediationSdk::SetManualLoadRewardedVideo(true);
        MediationSdk::Init("key", {MediationAdUnit::RewardedVideo, MediationAdUnit::Interstitial});
        Frames(2);
    }

    // Filled in callback order across interstitial and rewarded events, which makes their relative
    // order testable.
    std::vector<std::string> log;
};

TEST_F(MediationSdkTest, ScriptedLoadsAndShowsArriveInOrderOnLaterFrames) {
    Init();
    ASSERT_TRUE(MediationSdk::IsInitialised());
    sdk::MediationLoadScript noFill;
    noFill.fill = false;
    MediationSdk::ScriptLoad(MediationAdUnit::Interstitial, noFill);
    MediationSdk::LoadInterstitial();
    // Nothing may be reported from inside the load call itself; until a later frame the load only
    // counts as outstanding.
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(MediationSdk::OutstandingLoads(MediationAdUnit::Interstitial), 1);
    Frames(2);
    EXPECT_EQ(log, std::vector<std::string>{"loadFailed 509"});
    // Loads again without a new script and succeeds, so the no-fill script covered just the one
    // load.
    MediationSdk::LoadInterstitial();
    Frames(2);
    ASSERT_TRUE(MediationSdk::IsInterstitialReady());
    MediationSdk::ShowInterstitial("before_results");
    Frames(12);
    EXPECT_EQ(log, (std::vector<std::string>{"loadFailed 509", "ready", "opened", "impression interstitial",
                                             "closed"}));
    // Showing uses up the loaded ad; another must be loaded before the next show.
    EXPECT_FALSE(MediationSdk::IsInterstitialReady());
}

TEST_F(MediationSdkTest, ARewardCanComeAfterTheCloseAndDuplicatesComeTwice) {
    Init();
    sdk::MediationShowScript show;
    show.rewardGapSeconds = 0.3;
    // Doubles the impression, close and reward callbacks but not the opening, as the expected log
    // shows. Code that grants rewards has to cope with both the repeats and a reward that follows
    // the close.
    show.duplicateCallbacks = true;
    MediationSdk::ScriptShow(MediationAdUnit::RewardedVideo, show);
    // The fixture subscribes to no rewarded load event, so the log starts with the opening.
    MediationSdk::LoadRewardedVideo();
    Frames(2);
    MediationSdk::ShowRewardedVideo("double_coins");
    Frames(16);
    EXPECT_EQ(log, (std::vector<std::string>{"rvOpened", "impression rewarded_video",
                                             "impression rewarded_video", "rvClosed", "rvClosed",
                                             "rewarded double_coins", "rewarded double_coins"}));
}

TEST_F(MediationSdkTest, InitWithoutAKeyFailsAndNothingLoads) {
    // Calls the service directly because the fixture's own Init passes a key. Failure isn't
    // reported by the call; it shows in the initialised state and in the next load's error.
    MediationSdk::Init(std::nullopt, {MediationAdUnit::Interstitial});
    Frames(2);
    EXPECT_FALSE(MediationSdk::IsInitialised());
    MediationSdk::LoadInterstitial();
    Frames(2);
    EXPECT_EQ(log, std::vector<std::string>{"loadFailed 508"});
}

TEST_F(MediationSdkTest, InTheWindowAFullscreenAdWaitsOnAPlaceholderThePlayerCloses) {
    MediationSdk::SetInteractive(true);
    Init();
    MediationSdk::LoadInterstitial();
    Frames(2);
    MediationSdk::ShowInterstitial("before_results");
    // The scripted show above closed by itself within twelve frames. Forty without a close show
    // that this one waits for the player.
    Frames(40);
    Object* placeholder = Object::Find("MediationAdPlaceholder");
    ASSERT_NE(placeholder, nullptr);
    EXPECT_TRUE(MediationSdk::IsFullscreenOpen());
    Object* close = placeholder->FindChild("Backdrop/CloseButton");
    ASSERT_NE(close, nullptr);
    // Closing goes through the real button component, and the ad is only checked as gone after
    // further frames have run.
    close->GetComponent<UIButton>()->Click();
    Frames(2);
    EXPECT_FALSE(MediationSdk::IsFullscreenOpen());
    EXPECT_EQ(Object::Find("MediationAdPlaceholder"), nullptr);
    EXPECT_EQ(log.back(), "closed");
    // The mode is static rather than part of the fixture, so it is switched back here.
    MediationSdk::SetInteractive(false);
}

} // namespace
} // namespace eng::test

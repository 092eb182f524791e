// Settings that give the ads nothing to work with: unknown provider names, empty or missing waterfalls,
// no ad section, no app key. Each gives a log line and no ad, and the caller is answered at once.
#include "tests/kit/ZVAds/AdsTestSupport.hpp"

#include "engine/core/Log.hpp"
#include "kit/ZVCore/Umbrella/AdsAccess.hpp"
#include "kit/ZVGameSettings/GameSettingsScriptable.hpp"

#include <string>

namespace ZVAds::test {
namespace {

// One way to spoil a good settings document. An empty logged text skips the search for particular
// words, but the test still demands at least one line from the ads.
struct BadSettings {
    const char* name;
    std::function<void(GameSettings&)> edit;
    // A log line holds this.
    const char* logged;
    // Rewarded videos need no ad section: they still show.
    bool rewardedShows = false;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name in its messages
// instead of the raw bytes.
void PrintTo(const BadSettings& row, std::ostream* out) {
    *out << row.name;
}

const BadSettings BAD_SETTINGS[] = {
    {"UnknownProviders",
     [](GameSettings& s) {
         s.adPlacementProviderWaterfall->interstitial = std::vector<std::string>{"Nope"};
         // The lower-case spelling counts as unknown too, just like the empty string, so this row
         // expects no rewarded video.
         s.adPlacementProviderWaterfall->reward = std::vector<std::string>{"orvanta", ""};
     },
     "unknown ad provider"},
    {"EmptyWaterfalls",
     [](GameSettings& s) {
         s.adPlacementProviderWaterfall->interstitial = std::vector<std::string>{};
         // An absent list, in contrast to the empty one above it; both have to end in the same
         // immediate answer.
         s.adPlacementProviderWaterfall->reward.reset();
     },
     ""},
    {"NoWaterfallSection", [](GameSettings& s) { s.adPlacementProviderWaterfall.reset(); }, ""},
    {"NoAdSection", [](GameSettings& s) { s.adSettings.reset(); }, "", true},
    {"NoAppKey", [](GameSettings& s) { s.adSettingsOrvanta->appKeyAndroid.reset(); }, "no mediation app key"},
    {"EmptyAppKey", [](GameSettings& s) { s.adSettingsOrvanta->appKeyAndroid = ""; }, "no mediation app key"},
};

// Adds log capture to the ads fixture and runs once for each row of settings.
class AdsBadInputTest : public AdsTest, public ::testing::WithParamInterface<BadSettings> {
protected:
    void SetUp() override {
        AdsTest::SetUp();
        // The sink captures this fixture, so it must be replaced before the fixture dies. The call
        // returns the sink it displaced, which TearDown puts back.
        m_previousSink =
            eng::SetLogSink([this](eng::LogLevel, std::string_view category, std::string_view message) {
                if (category == "ads") m_lines.emplace_back(message);
            });
        // Lowered so that informational lines are captured as well as warnings.
        eng::SetMinLogLevel(eng::LogLevel::Info);
    }
    void TearDown() override {
        // Put back before the base class tears down, so lines written during that phase no longer
        // go into m_lines.
        eng::SetLogSink(m_previousSink);
        eng::SetMinLogLevel(eng::LogLevel::Warning);
        AdsTest::TearDown();
    }
    // Matches any part of a line, so the rows need only the telling words. An empty text would
    // match the first line, which is why the caller skips it.
    [[nodiscard]] bool Logged(const std::string& text) const {
        for (const std::string& line : m_lines)
            if (line.find(text) != std::string::npos) return true;
        return false;
    }

    eng::LogSink m_previousSink;
    std::vector<std::string> m_lines;
};

TEST_P(AdsBadInputTest, ALogLineNoAdAndTheCallerAnsweredAtOnce) {
    const BadSettings& row = GetParam();
    auto document = MakeSettings();
    row.edit(*document);
    StartAds(document, /*clearPopup=*/false);
    RunFor(2.0);

    int interstitialAnswers = 0;
    std::vector<ZVCore::AdVideoResult> results;
    ZVCore::Umbrella::Ads()->ShowInterstitialAd("before_results", [&] { ++interstitialAnswers; });
    ZVCore::Umbrella::Ads()->ShowRewardAd("double_coins",
                                          [&](ZVCore::AdVideoResult r) { results.push_back(r); });
    // No frame has run since the request, so the answer must have come from inside the call
    // itself.
    EXPECT_EQ(interstitialAnswers, 1);
    // A rewarded video that does show reports its result later, so that row is checked only after
    // the five seconds below.
    if (!row.rewardedShows) {
        EXPECT_EQ(results, std::vector<ZVCore::AdVideoResult>{ZVCore::AdVideoResult::Failed});
    }
    RunFor(5.0);
    // Repeated after five seconds to catch a late second answer to the same request.
    EXPECT_EQ(interstitialAnswers, 1);
    EXPECT_EQ(results, std::vector<ZVCore::AdVideoResult>{row.rewardedShows ? ZVCore::AdVideoResult::Finished
                                                                            : ZVCore::AdVideoResult::Failed});
    EXPECT_TRUE(MediationSdk::CallsOf("ShowInterstitial").empty());
    // Compares two booleans: the show log must be empty exactly when the row expects no rewarded
    // video.
    EXPECT_EQ(MediationSdk::CallsOf("ShowRewardedVideo").empty(), !row.rewardedShows);
    EXPECT_FALSE(m_lines.empty());
    if (*row.logged) {
        EXPECT_TRUE(Logged(row.logged));
    }
    ExpectReleased();
}

// The row's name becomes the last part of the test name, so names must be unique and hold only
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Rows, AdsBadInputTest, ::testing::ValuesIn(BAD_SETTINGS),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace ZVAds::test

namespace ZVAds::test {
namespace {

// A settings document as the backend might send it: a format the ads do not know, a list given as a
// text, a non-text name, negative cool-downs, empty thresholds and weights of 0 for the player ad score.
constexpr const char* ODD_SETTINGS = R"({
  "adPlacementProviderWaterfall": {"interstitial": "Orvanta", "reward": ["Orvanta", 5], "offerwall": ["Orvanta"]},
  "adSettingsOrvanta": {"appKeyAndroid": "test-app-key"},
  "adSettings": {
    "enableMetricAdaptiveAdSystem": true,
    "interstitialGlobalCoolDown": -60000,
    "interstitialLocationSettings": [{"location": "before_results", "canShow": true, "cooldown": -5000,
                                      "impressionsThreshold": []}],
    "playerAdScore": {"maxAdTimeCompensationMs": -1, "coefficients": [{"metric": "APR", "weight": 0}]}
  }
})";

// A plain test on the parameterised fixture: it runs once with no row bound, so it must not call
// GetParam.
TEST_F(AdsBadInputTest, AnOddSettingsDocumentGivesAnsweredCallersAndNoCrash) {
    auto document = ZVGameSettings::GameSettingsScriptable::ParseDocument(ODD_SETTINGS);
    ASSERT_NE(document, nullptr);
    StartAds(document, /*clearPopup=*/false);
    RunFor(2.0);
    int interstitials = 0;
    std::vector<ZVCore::AdVideoResult> results;
    // Three rounds, 3 s apart, show that one odd request does not block the next.
    for (int i = 0; i < 3; ++i) {
        ZVCore::Umbrella::Ads()->ShowInterstitialAd("before_results", [&] { ++interstitials; });
        ZVCore::Umbrella::Ads()->ShowRewardAd("double_coins",
                                              [&](ZVCore::AdVideoResult r) { results.push_back(r); });
        RunFor(3.0);
    }
    EXPECT_EQ(interstitials, 3);
    // Only the number of answers is fixed here; whether each video finished or failed is left
    // open.
    EXPECT_EQ(results.size(), 3u);
    // The location is marked as showable and its cool-down is negative, yet no interstitial may be
    // offered, since the waterfall is a text and not a list.
    EXPECT_FALSE(ZVCore::Umbrella::Ads()->CanShowInterstitialAd("before_results"));
    ExpectReleased();
}

} // namespace
} // namespace ZVAds::test

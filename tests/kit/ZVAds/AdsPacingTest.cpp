// Pacing from tables of settings: the fixed cool-downs (start delays, first sessions, after a rewarded
// video, global, per location, cross-promotion no fill) and the player ad score with its thresholds,
// each row with the show or no-show and the cause expected at a location.
#include "tests/kit/ZVAds/AdsTestSupport.hpp"

#include "kit/ZVAds/AdEvents.hpp"
#include "kit/ZVAds/Pacing/AdsCoolDown.hpp"
#include "kit/ZVCore/SaveData/KitBuckets.hpp"

#include <cmath>
#include <string>

namespace ZVAds::test {
namespace {

// Each table row writes its settings and saved counters, builds an AdsCoolDownManager, moves
// engine time forward and reads one show decision. The fixed rows replay ended ads at given
// seconds; the score rows play one set 20-minute session and compare the player ad score with a
// threshold. Settings go in before the manager is built, since it picks fixed or score pacing from
// them, and both table tests assert that choice first. The last test calls the score calculator
// directly. Sessions last minutes, so time advances in quarter-second steps to keep the frame
// count low.
constexpr double SLOW_DT = 0.25;

// Filled by position; the trailing defaults describe an allowed show, so rows that expect one can
// stop at askAt.
struct FixedRow {
    const char* name;
    std::function<void(AdSettings&)> settings;
    // 1 stands for the first launch, which waits for the first-time delay; higher counts use the
    // ordinary start delay.
    int boots = 2;
    // Seconds since launch when the last rewarded video and interstitial ended (negative: never).
    double rewardEndedAt = -1.0;
    double interstitialEndedAt = -1.0;
    const char* interstitialLocation = "before_results";
    double askAt = 100.0;
    const char* location = "before_results";
    bool consecutive = false;
    bool providerNoFill = false;
    bool skipCooldown = false;
    bool allowed = true;
    const char* cause = "";
};

void PrintTo(const FixedRow& row, std::ostream* out) {
    *out << row.name;
}

std::shared_ptr<InterstitialLocation> Location(const char* name, bool canShow, std::int64_t cooldown) {
    auto entry = std::make_shared<InterstitialLocation>();
    entry->location = name;
    entry->canShow = canShow;
    entry->cooldown = cooldown;
    entry->impressionsThreshold = std::vector<float>{0.5f, 0.7f, 0.9f};
    return entry;
}

// Settings are in milliseconds and row times in seconds. GlobalCooldown asks at 100 with an ad
// ended at 70: 30 seconds is less than 60000 ms, so it is refused. RewardedVideoTooRecent has 20
// of the 30 seconds needed, RewardedVideoLongEnoughAgo has 40. A consecutive ad passes the global
// cool-down but not the rewarded-video one.
const FixedRow FIXED_ROWS[] = {
    {"FirstLaunchWaitsForTheFirstTimeDelay",
     [](AdSettings& s) { s.interstitialStartDelay = 30000, s.firstTimeInterstitialStartDelay = 120000; }, 1,
     -1, -1, "", 60.0, "before_results", false, false, false, false, "START_DELAY"},
    {"FirstLaunchAfterTheFirstTimeDelay",
     [](AdSettings& s) { s.interstitialStartDelay = 30000, s.firstTimeInterstitialStartDelay = 120000; }, 1,
     -1, -1, "", 121.0},
    {"LaterLaunchOnlyNeedsTheStartDelay",
     [](AdSettings& s) { s.interstitialStartDelay = 30000, s.firstTimeInterstitialStartDelay = 120000; }, 2,
     -1, -1, "", 31.0},
    {"LaterLaunchBeforeTheStartDelay", [](AdSettings& s) { s.interstitialStartDelay = 30000; }, 5, -1, -1, "",
     20.0, "before_results", false, false, false, false, "START_DELAY"},
    {"RewardedVideoTooRecent", [](AdSettings& s) { s.rewardAdInterstitialCooldown = 30000; }, 2, 80.0, -1, "",
     100.0, "before_results", false, false, false, false, "REWARD_AD_COOLDOWN"},
    {"RewardedVideoTooRecentAlsoForAConsecutiveAd",
     [](AdSettings& s) { s.rewardAdInterstitialCooldown = 30000; }, 2, 80.0, -1, "", 100.0, "before_results",
     true, false, false, false, "REWARD_AD_COOLDOWN"},
    {"RewardedVideoLongEnoughAgo", [](AdSettings& s) { s.rewardAdInterstitialCooldown = 30000; }, 2, 60.0, -1,
     "", 100.0},
    {"GlobalCooldown", [](AdSettings& s) { s.interstitialGlobalCoolDown = 60000; }, 2, -1, 70.0,
     "after_results", 100.0, "before_results", false, false, false, false, "GLOBAL_COOLDOWN"},
    {"GlobalCooldownSkippedByAConsecutiveAd", [](AdSettings& s) { s.interstitialGlobalCoolDown = 60000; }, 2,
     -1, 70.0, "after_results", 100.0, "before_results", true},
    {"LocationCooldown",
     [](AdSettings& s) {
         // 70 seconds since the last ad passes the 10-second global cool-down but not the
         // location's 90, so the cause must be the location.
         s.interstitialLocationSettings->front()->cooldown = 90000, s.interstitialGlobalCoolDown = 10000;
     },
     2, -1, 30.0, "before_results", 100.0, "before_results", false, false, false, false, "LOCATION_COOLDOWN"},
    {"LocationCooldownOfAnotherLocation",
     [](AdSettings& s) {
         // Same times, but the last ad ran at after_results, so the 90 seconds of before_results
         // do not apply.
         s.interstitialLocationSettings->front()->cooldown = 90000, s.interstitialGlobalCoolDown = 10000;
     },
     2, -1, 30.0, "after_results", 100.0},
    {"LocationDisabled", [](AdSettings& s) { s.interstitialLocationSettings->front()->canShow = false; }, 2,
     -1, -1, "", 100.0, "before_results", false, false, false, false, "LOCATION_DISABLED"},
    {"LocationUnknown", [](AdSettings&) {}, 2, -1, -1, "", 100.0, "level_start", false, false, false, false,
     "LOCATION_NOT_FOUND"},
    {"NoLocations", [](AdSettings& s) { s.interstitialLocationSettings->clear(); }, 2, -1, -1, "", 100.0,
     "before_results", false, false, false, false, "LOCATION_NOT_FOUND"},
    {"FirstOfTwoEntriesCounts",
     [](AdSettings& s) {
         // The disabled copy goes ahead of the enabled entry of the same name, so a refusal proves
         // that the first match wins.
         s.interstitialLocationSettings->insert(s.interstitialLocationSettings->begin(),
                                                Location("before_results", false, 0));
     },
     2, -1, -1, "", 100.0, "before_results", false, false, false, false, "LOCATION_DISABLED"},
    {"SkipCooldownPassesTheDelays",
     [](AdSettings& s) {
         // At 100 seconds, 10 after the last ad, the 300, 60 and 90 second limits are all unmet;
         // the skip flag alone lets the ad through.
         s.interstitialStartDelay = 300000, s.interstitialGlobalCoolDown = 60000,
         s.interstitialLocationSettings->front()->cooldown = 90000;
     },
     2, -1, 90.0, "before_results", 100.0, "before_results", false, false, true},
    {"SkipCooldownDoesNotPassADisabledLocation",
     [](AdSettings& s) { s.interstitialLocationSettings->front()->canShow = false; }, 2, -1, -1, "", 100.0,
     "before_results", false, false, true, false, "LOCATION_DISABLED"},
    {"ProviderNoFillWaitsForTheNoFillCooldown", [](AdSettings& s) { s.interstitialGlobalCoolDown = 45000; },
     2, -1, 70.0, "after_results", 100.0, "before_results", false, true, true, false,
     "XPROMO_NO_FILL_COOLDOWN"},
};

class FixedPacingTest : public AdsTest, public ::testing::WithParamInterface<FixedRow> {};

TEST_P(FixedPacingTest, ShowOrNoShowAtTheLocation) {
    const FixedRow& row = GetParam();
    // before_results comes first, which is why rows edit front() to change that location.
    auto document = MakeSettings({"before_results", "after_results"});
    row.settings(*document->adSettings);
    UseSettings(document);
    // Saved before the manager exists, so it sees the row's launch count however early it reads
    // it.
    ZVCore::Umbrella::Core()->SetInt(ZVCore::BucketUseStats::STATS_BOOT_COUNT, row.boots);
    AdsCoolDownManager pacing;
    ASSERT_FALSE(pacing.UsesMetricAdaptiveSystem());

    struct Stamp {
        double at;
        std::function<void()> send;
    };
    std::vector<Stamp> stamps;
    if (row.rewardEndedAt >= 0)
        stamps.push_back({row.rewardEndedAt, [] { AdEvents::SendRewardAdShownEvent("double_coins"); }});
    if (row.interstitialEndedAt >= 0)
        stamps.push_back({row.interstitialEndedAt,
                          [&] { AdEvents::SendInterstitialAdShownEvent(row.interstitialLocation); }});
    // Engine time only moves forward, so events have to be sent in time order whichever kind comes
    // first.
    std::sort(stamps.begin(), stamps.end(), [](const Stamp& a, const Stamp& b) { return a.at < b.at; });
    for (const Stamp& stamp : stamps) {
        // RunFor takes a span, so the time already passed is subtracted: an ad end at 70 and a
        // question at 100 give runs of about 70 and 30 seconds.
        m_engine->RunFor(stamp.at - eng::Time::RealtimeSinceStartup(), SLOW_DT);
        stamp.send();
    }
    m_engine->RunFor(row.askAt - eng::Time::RealtimeSinceStartup(), SLOW_DT);

    // With a provider no-fill the skip flag does not help: 30 seconds since the last ad is short
    // of the 45000 ms global cool-down, and the cause becomes XPROMO_NO_FILL_COOLDOWN.
    const CoolDownAnswer answer = pacing.CanShowInterstitialAtLocation(row.location, row.consecutive, 0.0,
                                                                       row.providerNoFill, row.skipCooldown);
    EXPECT_EQ(answer.allowed, row.allowed);
    if (!row.allowed) {
        EXPECT_EQ(answer.rejectionCause, row.cause);
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, FixedPacingTest, ::testing::ValuesIn(FIXED_ROWS),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- the player ad score ----

struct ScoreRow {
    const char* name;
    std::function<void(PlayerAdScore&, InterstitialLocation&)> settings;
    // Checks made before the one that is read (they count towards the threshold index).
    int earlierChecks = 0;
    bool providerNoFill = false;
    bool allowed = true;
    const char* cause = "";
};

void PrintTo(const ScoreRow& row, std::ostream* out) {
    *out << row.name;
}

std::shared_ptr<Coefficient> Metric(const char* metric, float weight, float relativeWeight = 1.0f) {
    auto coefficient = std::make_shared<Coefficient>();
    coefficient->metric = metric;
    coefficient->weight = weight;
    coefficient->relativeWeight = relativeWeight;
    coefficient->timeIntervalMs = 600000;
    return coefficient;
}

// The worked example: APR 0.9 (weight 2), RAPR 1 (weight 1), LARV 0.8 (weight 1): score 0.9.
void Example(PlayerAdScore& score, InterstitialLocation&) {
    // The weighted average is (2 * 0.9 + 1 * 1 + 1 * 0.8) / 4 = 0.9. The lower-case "rapr" shows
    // that metric names match in either case: without that metric the score would not reach 0.9.
    score.maxAdTimeCompensationMs = 60000;
    score.coefficients =
        std::vector<std::shared_ptr<Coefficient>>{Metric("APR", 2), Metric("rapr", 1), Metric("LARV", 1)};
}

const ScoreRow SCORE_ROWS[] = {
    {"SecondCheckUsesTheSecondThreshold", Example, 1, false, true},
    {"BeyondTheListUsesTheLast",
     [](auto& s, auto& l) {
         // Four earlier checks ask for a fifth threshold; the list has two, so the last, 0.95,
         // applies and 0.9 falls short.
         Example(s, l), l.impressionsThreshold = std::vector<float>{0.5f, 0.95f};
     },
     4, false, false, "PAS_VALUE_IS_SMALLER"},
    {"FirstThresholdTooHigh",
     [](auto& s, auto& l) { Example(s, l), l.impressionsThreshold = std::vector<float>{0.91f}; }, 0, false,
     false, "PAS_VALUE_IS_SMALLER"},
    {"NoFillUsesItsOwnThresholds",
     [](auto& s, auto& l) { Example(s, l), l.noFillImpressionsThreshold = std::vector<float>{0.95f}; }, 0,
     true, false, "PAS_VALUE_IS_SMALLER"},
    {"NoFillScalesTheThreshold",
     [](auto& s, auto& l) {
         // 0.5 times 2 is 1.0, above the score of 0.9; unscaled, the same threshold would pass.
         Example(s, l), s.noFillThresholdScaleFactor = 2.0f,
                        l.impressionsThreshold = std::vector<float>{0.5f};
     },
     0, true, false, "PAS_VALUE_IS_SMALLER"},
    {"UnknownMetricAddsNothing",
     [](auto& s, auto&) { s.coefficients = std::vector<std::shared_ptr<Coefficient>>{Metric("CTR", 1)}; }, 0,
     false, false, "PAS_VALUE_IS_SMALLER"},
    {"WeightsOfZeroGiveNoScore",
     [](auto& s, auto&) {
         // The weights add up to 0, so an unguarded average would divide by zero; the refusal
         // shows that no such value gets past the threshold.
         s.coefficients = std::vector<std::shared_ptr<Coefficient>>{Metric("APR", 0), Metric("RAPR", 0)};
     },
     0, false, false, "PAS_VALUE_IS_SMALLER"},
    {"NegativeWeightsGiveNoScore",
     [](auto& s, auto&) {
         // -1 and 1 also add up to 0, which a check for all-zero weights would miss.
         s.coefficients = std::vector<std::shared_ptr<Coefficient>>{Metric("APR", -1), Metric("RAPR", 1)};
     },
     0, false, false, "PAS_VALUE_IS_SMALLER"},
    {"EmptyThresholdsAreMissingSettings",
     [](auto& s, auto& l) { Example(s, l), l.impressionsThreshold = std::vector<float>{}; }, 0, false, false,
     "PLAYER_AD_SCORE_SETTINGS_MISSING"},
    {"NoThresholdsAreMissingSettings",
     [](auto& s, auto& l) { Example(s, l), l.impressionsThreshold.reset(); }, 0, false, false,
     "PLAYER_AD_SCORE_SETTINGS_MISSING"},
};

class ScorePacingTest : public AdsTest, public ::testing::WithParamInterface<ScoreRow> {};

TEST_P(ScorePacingTest, ScoreAgainstThreshold) {
    const ScoreRow& row = GetParam();
    auto document = MakeSettings();
    document->adSettings->enableMetricAdaptiveAdSystem = true;
    // Must exist before the row's edits, which take it by reference.
    document->adSettings->playerAdScore = std::make_shared<PlayerAdScore>();
    auto& location = *document->adSettings->interstitialLocationSettings->front();
    location.impressionsThreshold = std::vector<float>{0.5f, 0.7f, 0.9f};
    row.settings(*document->adSettings->playerAdScore, location);
    UseSettings(document);
    // 10 interstitials worth 0.05 together; the waiting one is worth 0.004.
    ZVCore::Umbrella::Core()->SetInt(ZVCore::BucketAds::TOTAL_INT_IMPRESSIONS_WATCHED, 10);
    // 0.05 over 10 gives an average of 0.005, so the waiting ad at 0.004 has a LARV of 0.8.
    ZVCore::Umbrella::Core()->SetFloat(ZVCore::BucketAds::TOTAL_INT_IMPRESSIONS_REVENUE, 0.05f);
    AdsCoolDownManager pacing;
    ASSERT_TRUE(pacing.UsesMetricAdaptiveSystem());
    // 20 minutes of play; interstitials took 60 s of the last 10 minutes.
    m_engine->RunFor(1080.0, SLOW_DT);
    // The ad runs from 1080 to 1140 seconds and the check comes at 1200, so the 10-minute window
    // starting at 600 holds all 60 ad seconds: APR is 1 - 60/600 = 0.9.
    ZVCore::AdEvents::SendFullscreenAdStartedEvent("Orvanta");
    m_engine->RunFor(60.0, SLOW_DT);
    ZVCore::AdEvents::SendFullscreenAdFinishedEvent(1);
    m_engine->RunFor(60.0, SLOW_DT);

    for (int i = 0; i < row.earlierChecks; ++i)
        (void)pacing.CanShowInterstitialAtLocation("before_results", false, 0.004, row.providerNoFill, false);
    const CoolDownAnswer answer =
        pacing.CanShowInterstitialAtLocation("before_results", false, 0.004, row.providerNoFill, false);
    EXPECT_EQ(answer.allowed, row.allowed);
    if (!row.allowed) {
        EXPECT_EQ(answer.rejectionCause, row.cause);
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, ScorePacingTest, ::testing::ValuesIn(SCORE_ROWS),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AdsTest, TheWorkedExampleScoresNinetyAndShortRunsCountMissingTimeAsAdTime) {
    auto document = MakeSettings();
    document->adSettings->playerAdScore = std::make_shared<PlayerAdScore>();
    InterstitialLocation unused;
    Example(*document->adSettings->playerAdScore, unused);
    UseSettings(document);
    ZVCore::Umbrella::Core()->SetInt(ZVCore::BucketAds::TOTAL_INT_IMPRESSIONS_WATCHED, 10);
    ZVCore::Umbrella::Core()->SetFloat(ZVCore::BucketAds::TOTAL_INT_IMPRESSIONS_REVENUE, 0.05f);
    // Two minutes in: the window is 3 minutes of which 1 counts as ad time.
    m_engine->RunFor(120.0, SLOW_DT);
    // 120 seconds played plus the allowed 60 of missing time make 180, of which 60 count as ads:
    // 120/180 = 2/3. The tolerance covers the coarse steps.
    EXPECT_NEAR(PlayerAdScoreCalculator::CalculateAdPlayRatio(600000, 60000), 2.0 / 3.0, 0.01);
    m_engine->RunFor(960.0, SLOW_DT);
    ZVCore::AdEvents::SendFullscreenAdStartedEvent("Orvanta");
    m_engine->RunFor(60.0, SLOW_DT);
    ZVCore::AdEvents::SendFullscreenAdFinishedEvent(1);
    m_engine->RunFor(60.0, SLOW_DT);
    EXPECT_NEAR(PlayerAdScoreCalculator::CalculatePlayerAdScore(*document->adSettings->playerAdScore, 0.004),
                0.9, 1e-9);
    // No revenue saved (or a total of 0): the waiting ad is worth the average, never NaN.
    ZVCore::Umbrella::Core()->SetFloat(ZVCore::BucketAds::TOTAL_INT_IMPRESSIONS_REVENUE, 0.0f);
    // A plain ratio would divide 0.004 by an average of 0.
    EXPECT_EQ(PlayerAdScoreCalculator::CalculateLoadedAdRelativeValueRatio(0.004, 1.0), 1.0);
    ZVCore::Umbrella::Core()->SetInt(ZVCore::BucketAds::TOTAL_INT_IMPRESSIONS_WATCHED, 0);
    // With no ads watched, the negative worth also gives exactly 1.
    EXPECT_EQ(PlayerAdScoreCalculator::CalculateLoadedAdRelativeValueRatio(-1.0, 1.0), 1.0);
}

} // namespace
} // namespace ZVAds::test

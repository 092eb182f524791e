// Every scripted outcome of the mediation SDK, for both full-screen formats, through the static wrapper:
// the caller is answered exactly once (a reward pays once and only on the reward), and afterwards the
// ad-showing flag, input blocking and audio muting are released, the time scale is as it was, and use
// statistics hold the ad once (or not at all when none was shown).
#include "tests/kit/ZVAds/AdsTestSupport.hpp"

#include "kit/ZVCore/Zorvel/Zorvel.hpp"

#include <cmath>
#include <string>

namespace ZVAds::test {
namespace {

// Each test scripts the mediation SDK from one table row, starts the ads, makes one request
// through the static wrapper and then runs frames for 40 seconds of real time. The scripts go in
// before StartAds, because loading begins at startup without a request. While frames run, the loop
// plays the part of the player, closing ads and clear popups, and notes whether audio was muted
// during the ad. Answers, statistics and released state are compared with the row only after that,
// so late or repeated SDK callbacks are counted too.
enum class Format { Interstitial, Rewarded };
enum class Answer { Finished, Skipped, Failed };

// Rows fill this aggregate by position, so a new or moved field must be matched in every row of
// OUTCOMES.
struct Outcome {
    const char* name;
    bool fill = true;
    bool loadNeverAnswers = false;
    MediationShowScript show{};
    // The player closes an ad whose close never comes on its own.
    bool playerCloses = false;
    // Read for the rewarded format only; an interstitial expects one answer whatever the outcome.
    Answer rewarded = Answer::Finished;
    // The adapter put an ad on screen, so use statistics record one.
    bool shown = true;
};

void PrintTo(const Outcome& outcome, std::ostream* out) {
    *out << outcome.name;
}

// Starts from the default script and applies one edit, so a row states just what differs from a
// normal show.
MediationShowScript Show(const std::function<void(MediationShowScript&)>& edit) {
    MediationShowScript script;
    edit(script);
    return script;
}

// The reward gap rows bracket the grace period after a close: 0.3 seconds still pays, 2.0 seconds
// counts as skipped. A failed show keeps shown true, so statistics must still hold one entry for
// it.
const Outcome OUTCOMES[] = {
    {"Completes", true, false, {}, false, Answer::Finished, true},
    {"NoFill", false, false, {}, false, Answer::Failed, false},
    {"LoadNeverAnswers", true, true, {}, false, Answer::Failed, false},
    {"ShowFails", true, false, Show([](auto& s) {
         s.showFails = true, s.showError = {509, "no ads"};
     }),
     false, Answer::Failed, true},
    {"ShowFailsNoInternet", true, false, Show([](auto& s) { s.showFails = true; }), false, Answer::Failed,
     true},
    {"ClosedEarly", true, false, Show([](auto& s) { s.rewarded = false, s.closeAfterSeconds = 0.2; }), false,
     Answer::Skipped, true},
    {"RewardAfterClose", true, false, Show([](auto& s) { s.rewardGapSeconds = 0.3; }), false,
     Answer::Finished, true},
    {"RewardTooLate", true, false, Show([](auto& s) { s.rewardGapSeconds = 2.0; }), false, Answer::Skipped,
     true},
    {"LateClose", true, false, Show([](auto& s) { s.closeAfterSeconds = 25.0; }), false, Answer::Finished,
     true},
    {"DuplicatedCallbacks", true, false, Show([](auto& s) { s.duplicateCallbacks = true; }), false,
     Answer::Finished, true},
    {"NeverClosesPlayerCloses", true, false, Show([](auto& s) { s.closeAfterSeconds = eng::sdk::NEVER; }),
     true, Answer::Finished, true},
    {"Clicked", true, false, Show([](auto& s) { s.click = true; }), false, Answer::Finished, true},
    {"ImpressionEscapedJson", true, false, Show([](auto& s) {
         // The escapes decode to a"b\c and n\"x, so a parser that stops at the first quote would
         // break. AD_UNIT is a placeholder that the test swaps for the unit's own text.
         s.impressionJson =
             R"({"auctionId":"a\"b\\c","adUnit":"AD_UNIT","adNetwork":"n\\\"x","revenue":0.02})";
     }),
     false, Answer::Finished, true},
    {"ImpressionNotJson", true, false, Show([](auto& s) { s.impressionJson = "revenue=0.02 {"; }), false,
     Answer::Finished, true},
    {"ImpressionWrongUnit", true, false, Show([](auto& s) { s.impressionAdUnit = "offerwall"; }), false,
     Answer::Finished, true},
    {"ImpressionWithoutRecord", true, false, Show([](auto& s) { s.nullImpression = true; }), false,
     Answer::Finished, true},
    {"ImpressionTwiceWithoutRevenue", true, false,
     Show([](auto& s) { s.duplicateCallbacks = true, s.impressionJson = R"({"adUnit":"AD_UNIT"})"; }), false,
     Answer::Finished, true},
};

class AdsFaultMatrixTest : public AdsTest,
                           public ::testing::WithParamInterface<std::tuple<Outcome, Format>> {};

TEST_P(AdsFaultMatrixTest, TheCallerIsAnsweredOnceAndEverythingIsReleased) {
    const auto& [outcome, format] = GetParam();
    const MediationAdUnit unit =
        format == Format::Interstitial ? MediationAdUnit::Interstitial : MediationAdUnit::RewardedVideo;
    if (!outcome.fill) {
        MediationLoadScript noFill;
        noFill.fill = false;
        // Set as the default so that repeated loads find no ad either; the silent load below is
        // scripted once, since that one load never ends.
        MediationSdk::SetDefaultLoad(unit, noFill);
    }
    if (outcome.loadNeverAnswers) {
        MediationLoadScript never;
        never.latencySeconds = eng::sdk::NEVER;
        MediationSdk::ScriptLoad(unit, never);
    }
    // Copied because the row is const and serves both formats.
    MediationShowScript show = outcome.show;
    if (show.impressionJson) {
        const std::string unitText(eng::sdk::MediationAdUnitText(unit));
        // 7 is the length of AD_UNIT. Text without the placeholder, such as the malformed JSON,
        // goes in unchanged.
        if (const auto at = show.impressionJson->find("AD_UNIT"); at != std::string::npos)
            show.impressionJson->replace(at, 7, unitText);
    }
    MediationSdk::ScriptShow(unit, show);
    StartAds(MakeSettings());
    // A value other than 1 shows whether the scale is put back as found rather than reset to
    // normal.
    eng::Time::SetTimeScale(0.4f);
    const std::string snapshotBefore = CurrentSnapshot();
    ASSERT_EQ(snapshotBefore, "All");
    bool mutedDuringAd = false;
    if (outcome.fill && !outcome.loadNeverAnswers)
        ASSERT_TRUE(
            RunUntil([&] { return format == Format::Interstitial ? InterstitialReady() : RewardedReady(); }));
    else
        RunFor(1.0);

    int answered = 0;
    int paid = 0;
    int failed = 0;
    if (format == Format::Interstitial)
        ZVCore::Zorvel::ShowInterstitialAd("before_results", [&] { ++answered; });
    else
        ZVCore::Zorvel::ShowRewardAd(
            "double_coins", [&] { ++paid; }, [&] { ++failed; });

    const double start = eng::Time::RealtimeSinceStartup();
    // 40 seconds outlasts the slowest row, whose ad closes after 25, and leaves time for a wrong
    // second answer to turn up.
    while (eng::Time::RealtimeSinceStartup() - start < 40.0) {
        m_engine->RunFrame(DT);
        const double elapsed = eng::Time::RealtimeSinceStartup() - start;
        // Kept once set: a single frame with the ad open and the "None" snapshot is enough.
        if (MediationSdk::IsFullscreenOpen()) mutedDuringAd = mutedDuringAd || CurrentSnapshot() == "None";
        if (outcome.playerCloses && elapsed > 3.0) MediationSdk::CloseFullscreen();
        // The player closes the clear popup once nothing covers it.
        if (elapsed > 1.0 && !MediationSdk::IsFullscreenOpen())
            if (UI::ClearInterstitialPopUp* clear = UI::ClearInterstitialPopUp::Current())
                clear->OnClosePressed();
    }

    if (format == Format::Interstitial) {
        EXPECT_EQ(answered, 1);
        EXPECT_EQ(TimelineEntries(ZVCore::TimeEventType::INTERSTITIAL), outcome.shown ? 1 : 0);
    } else {
        EXPECT_EQ(paid, outcome.rewarded == Answer::Finished ? 1 : 0);
        // A skipped video calls neither callback, so both counts stay 0 for ClosedEarly and
        // RewardTooLate.
        EXPECT_EQ(failed, outcome.rewarded == Answer::Failed ? 1 : 0);
        EXPECT_EQ(TimelineEntries(ZVCore::TimeEventType::REWARD), outcome.shown ? 1 : 0);
    }
    ExpectReleased();
    EXPECT_EQ(CurrentSnapshot(), snapshotBefore);
    // Failed shows are left out: muting is sampled only while the SDK reports a full-screen ad
    // open.
    if (outcome.shown && !outcome.show.showFails) {
        EXPECT_TRUE(mutedDuringAd);
    }
    EXPECT_EQ(UI::ClearInterstitialPopUp::Current(), nullptr);
    EXPECT_FLOAT_EQ(eng::Time::TimeScale(), 0.4f);
    // The next request still works: the provider loaded again after the attempt.
    EXPECT_FALSE(m_ads->Interstitials()->HasPendingRequest());
    EXPECT_FALSE(m_ads->RewardVideos()->HasPendingRequest());
}

// Row name plus format keeps test names unique, for example NoFillRewarded; GoogleTest accepts
// only letters, digits and underscores here.
std::string CaseName(const ::testing::TestParamInfo<std::tuple<Outcome, Format>>& info) {
    return std::string(std::get<0>(info.param).name) +
           (std::get<1>(info.param) == Format::Interstitial ? "Interstitial" : "Rewarded");
}

INSTANTIATE_TEST_SUITE_P(Outcomes, AdsFaultMatrixTest,
                         ::testing::Combine(::testing::ValuesIn(OUTCOMES),
                                            ::testing::Values(Format::Interstitial, Format::Rewarded)),
                         CaseName);

} // namespace
} // namespace ZVAds::test

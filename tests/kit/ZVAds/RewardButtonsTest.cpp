// The double and triple reward buttons over the real ads area: a rewarded outcome pays once (also with
// duplicated SDK callbacks), a failure never pays and tells the failure handler, a skipped ad does
// neither, and an answer after the buttons went pays nothing.
#include "tests/kit/ZVAds/AdsTestSupport.hpp"

#include "kit/ZVGameplay/Upgrades/VideoEarningsButtons.hpp"

namespace ZVAds::test {
namespace {

using ZVGameplay::VideoEarningsButtons;
using Pressed = VideoEarningsButtons::ButtonTypePressed;

// Presses the reward buttons over scripted rewarded videos and counts the payments and failures
// that follow. Each row sets how the video loads and shows, which button is pressed and what must
// be counted. The scripts are set before StartAds, then the test waits for the video, presses and
// runs on long enough for late or repeated callbacks to arrive. A last test removes the buttons
// while the answer is still due.
struct ButtonRow {
    const char* name;
    // The defaults from here down describe a filled video and a double press that pays once, so a
    // row lists values only as far as its last difference.
    bool fill = true;
    MediationShowScript show{};
    Pressed press = Pressed::DOUBLE;
    int paid = 1;
    int failed = 0;
};

// GoogleTest finds this by argument type and prints the row's name in failure messages instead of
// its bytes.
void PrintTo(const ButtonRow& row, std::ostream* out) {
    *out << row.name;
}

// Lets a row change single fields of a default script inside the table.
MediationShowScript Edited(const std::function<void(MediationShowScript&)>& edit) {
    MediationShowScript show;
    edit(show);
    return show;
}

// A skipped ad expects 0 and 0, while a failure expects 0 and 1: skipping is the player's choice
// and must not reach the failure handler.
const ButtonRow BUTTON_ROWS[] = {
    {"DoubleRewarded"},
    {"TripleRewarded", true, {}, Pressed::TRIPLE},
    {"DuplicatedCallbacksPayOnce", true, Edited([](auto& s) { s.duplicateCallbacks = true; })},
    {"RewardAfterTheClosePays", true, Edited([](auto& s) { s.rewardGapSeconds = 0.3; })},
    {"SkippedPaysNothing", true, Edited([](auto& s) { s.rewarded = false; }), Pressed::DOUBLE, 0, 0},
    {"ShowFailureNeverPays", true, Edited([](auto& s) {
         s.showFails = true, s.showError = {509, "x"};
     }),
     Pressed::DOUBLE, 0, 1},
    {"NoFillNeverPays", false, {}, Pressed::DOUBLE, 0, 1},
};

class RewardButtonsTest : public AdsTest, public ::testing::WithParamInterface<ButtonRow> {};

TEST_P(RewardButtonsTest, PaysOncePerRewardAndNeverOnFailure) {
    const ButtonRow& row = GetParam();
    if (!row.fill) {
        MediationLoadScript noFill;
        // Set before the ads start, so the first load already finds no fill.
        noFill.fill = false;
        MediationSdk::SetDefaultLoad(MediationAdUnit::RewardedVideo, noFill);
    }
    MediationSdk::ScriptShow(MediationAdUnit::RewardedVideo, row.show);
    StartAds(MakeSettings());
    // Without fill the video never becomes ready, so waiting for it would run into the time limit;
    // a fixed second is used instead.
    if (row.fill)
        ASSERT_TRUE(RunUntil([&] { return RewardedReady(); }));
    else
        RunFor(1.0);
    auto& buttons = eng::Object::Create("RewardButtons").AddComponent<VideoEarningsButtons>();
    int paid = 0;
    int multiplier = 0;
    int failed = 0;
    buttons.Config(
        100, nullptr, nullptr,
        [&](Pressed, int times) {
            // Counted, not flagged, so a second payment from a duplicated callback shows up as 2.
            ++paid;
            multiplier = times;
        },
        false, [&] { ++failed; }, 0.0f);
    if (row.press == Pressed::TRIPLE)
        buttons.OnTriplePressed();
    else
        buttons.OnDoublePressed();
    // Well beyond the 0.3 second gap of the late reward row.
    RunFor(5.0);
    EXPECT_EQ(paid, row.paid);
    EXPECT_EQ(failed, row.failed);
    // Without a payment the multiplier stays 0 and has nothing to match. With one, it must equal
    // the number of the pressed button's enumerator.
    if (row.paid > 0) {
        EXPECT_EQ(multiplier, static_cast<int>(row.press));
    }
    ExpectReleased();
}

// The names become part of the test names, so they must be unique and use only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Rows, RewardButtonsTest, ::testing::ValuesIn(BUTTON_ROWS),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AdsTest, AnAnswerAfterTheButtonsWentPaysNothing) {
    StartAds(MakeSettings());
    ASSERT_TRUE(RunUntil([&] { return RewardedReady(); }));
    eng::Object& object = eng::Object::Create("RewardButtons");
    auto& buttons = object.AddComponent<VideoEarningsButtons>();
    int paid = 0;
    buttons.Config(
        100, nullptr, nullptr, [&](Pressed, int) { ++paid; }, false, nullptr, 0.0f);
    buttons.OnDoublePressed();
    // No frame runs between the press and this call, so the answer comes after the buttons were
    // destroyed. The counter lives until the test ends, so a wrong payment would still be counted.
    eng::Destroy(&object);
    RunFor(5.0);
    EXPECT_EQ(paid, 0);
    ExpectReleased();
}

} // namespace
} // namespace ZVAds::test

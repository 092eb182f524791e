/*
 * Tests how UIAnimator plays named states on an engine Animator and reports their end. A play is
 * accepted when the name is in the component's list and the Animator can run it; its callback then
 * runs once, whether the state plays out or is replaced. A refused play returns false and forgets
 * its callback. The last tests follow the object's position under the two per-state position
 * options. Time advances by fixed frames of DT, so the expected times and positions carry a
 * tolerance of a few frames.
 */
#include "KitUITest.hpp"

#include "kit/ZVCore/UI/UIAnimator.hpp"

#include "engine/animation/Animator.hpp"
#include "engine/animation/AnimatorController.hpp"

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace ZVCore {
namespace {

// "Idle" loops (the default); "Intro" slides in from 300 units below over 0.5 s; "Outro" lasts 0.5 s.
std::shared_ptr<const eng::AnimatorController> PanelController() {
    auto controller = std::make_shared<eng::AnimatorController>();
    controller->AddState(eng::StateSpec{.name = "Idle", .length = 1.0f, .loop = true});
    eng::StateSpec intro{.name = "Intro", .length = 0.5f};
    // Key times are fractions of the state's length, not seconds: halfway through, at 0.25 s, the
    // offset is about -150.
    intro.positionOffset.keys = {{0.0f, {0.0f, -300.0f, 0.0f}}, {1.0f, {0.0f, 0.0f, 0.0f}}};
    controller->AddState(intro);
    controller->AddState(eng::StateSpec{.name = "Outro", .length = 0.5f});
    return controller;
}

class UIAnimatorTest : public test::KitUITest {
protected:
    // Lists "Intro" and "Outro" but not "Idle", which the controller alone knows. Without an
    // animator the `animator` member stays null, so such tests have to check it before use.
    UIAnimator& MakePanel(bool withAnimator = true) {
        eng::Object& panel = eng::Object::Create("Panel");
        if (withAnimator) animator = &panel.AddComponent<eng::Animator>(PanelController());
        UIAnimator& ui = panel.AddComponent<UIAnimator>();
        ui.AddState("Intro");
        ui.AddState("Outro");
        return ui;
    }

    // Frames until `done` or `limit` seconds; the seconds it took.
    template <class Done> double RunUntil(Done done, double limit = 3.0) {
        double waited = 0.0;
        // The condition is tested before each frame, so a condition that already holds gives 0. A
        // result at or above `limit` usually means that it never came true.
        while (!done() && waited < limit) {
            Frame();
            waited += DT;
        }
        return waited;
    }

    eng::Animator* animator = nullptr;
};

TEST_F(UIAnimatorTest, TheFinishedCallbackRunsOnceWhenTheStateHasPlayedToItsEnd) {
    UIAnimator& ui = MakePanel();
    EXPECT_EQ(ui.GetAnimator(), animator);
    Frame();
    int finished = 0;
    ASSERT_TRUE(ui.PlayAnimation("Outro", [&] { ++finished; }));
    Frame();
    EXPECT_EQ(ui.GetCurrentAnim(), "Outro");
    const double waited = RunUntil([&] { return finished > 0; });
    EXPECT_EQ(finished, 1);
    // One frame has already run since the play when the measuring starts, so the result may fall
    // slightly short of 0.5 s.
    EXPECT_NEAR(waited, 0.5, 3 * DT);
    // About another half second, enough for a second run of the outro to end and show up as a
    // second callback.
    Frames(30);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(ui.GetAnimationList(), (std::vector<std::string>{"Intro", "Outro"}));
}

// The takeover goes straight to the Animator, so UIAnimator has to notice it while updating. Only
// a few frames have passed, far less than the intro's 0.5 s, so the callback cannot come from a
// natural end.
TEST_F(UIAnimatorTest, AStateReplacedBeforeItEndsCountsAsFinished) {
    UIAnimator& ui = MakePanel();
    Frame();
    std::vector<std::string> finished;
    ASSERT_TRUE(ui.PlayAnimation("Intro", [&] { finished.push_back("intro"); }));
    Frames(3);
    animator->Play("Idle"); // someone else takes the animator over
    Frames(2);
    EXPECT_EQ(finished, (std::vector<std::string>{"intro"}));
}

// A state replaced by another play hears of it once, after the new state is in place: a callback that
// plays a third state replaces the second one cleanly, and the third plays out with its own callback.
TEST_F(UIAnimatorTest, AStateReplacedByAnotherPlayHearsOfItOnceTheNewOneIsInPlace) {
    UIAnimator& ui = MakePanel();
    Frame();
    std::vector<std::string> finished;
    std::uint64_t playsSeenByIntro = 0;
    ASSERT_TRUE(ui.PlayAnimation("Intro", [&] {
        finished.push_back("intro");
        // Read before the nested play below raises the count to 3.
        playsSeenByIntro = ui.PlayCount();
        EXPECT_TRUE(ui.PlayAnimation("Intro", [&] { finished.push_back("intro again"); }));
    }));
    Frames(3);
    ASSERT_TRUE(ui.PlayAnimation("Outro", [&] { finished.push_back("outro"); }));
    EXPECT_EQ(playsSeenByIntro, 2u) << "the outro was in place when the intro heard";
    // Both names are recorded before the outer PlayAnimation returns: starting the outro calls the
    // intro back, whose nested play replaces the outro and so calls that back too. No frame has
    // run in between.
    EXPECT_EQ(finished, (std::vector<std::string>{"intro", "outro"}));
    EXPECT_EQ(ui.PlayCount(), 3u);

    RunUntil([&] { return finished.size() == 3; });
    EXPECT_EQ(finished, (std::vector<std::string>{"intro", "outro", "intro again"}));
    EXPECT_EQ(ui.GetCurrentAnim(), "Intro");
    // Playing again after a natural end calls nobody back.
    ASSERT_TRUE(ui.PlayAnimation("Outro"));
    // About a second, twice the length of the outro.
    Frames(60);
    EXPECT_EQ(finished.size(), 3u);
}

// The defaults describe a play that would succeed. Each case below spoils one condition, so a
// refusal can be traced to that condition.
struct RefusalCase {
    std::string name;
    std::string state = "Outro";
    bool withAnimator = true;
    bool animatorEnabled = true;
    bool objectActive = true;
    bool skipIfPlayingWhilePlaying = false;
};

void PrintTo(const RefusalCase& c, std::ostream* os) {
    *os << c.name;
}

class UIAnimatorRefusals : public UIAnimatorTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(UIAnimatorRefusals, NothingPlaysAndTheCallbackIsNotKept) {
    const RefusalCase& c = GetParam();
    UIAnimator& ui = MakePanel(c.withAnimator);
    // Known to the component but missing from the controller, which separates this refusal from
    // that of an unlisted name.
    ui.AddState("NotInTheController");
    Frame();
    if (c.skipIfPlayingWhilePlaying) {
        ASSERT_TRUE(ui.PlayAnimation("Outro"));
        Frame();
    }
    if (!c.animatorEnabled) animator->SetEnabled(false);
    if (!c.objectActive) ui.Owner().SetActive(false);

    bool called = false;
    EXPECT_FALSE(ui.PlayAnimation(
        c.state, [&] { called = true; }, 0.0f, c.skipIfPlayingWhilePlaying));
    // Undoes the obstacle and runs for about a second, so that a callback wrongly kept from the
    // refused play would get its chance to fire. In the SkipIfPlaying case the outro started
    // earlier also ends in this time, and it must not call the refused callback.
    ui.Owner().SetActive(true);
    if (animator) animator->SetEnabled(true);
    Frames(60);
    EXPECT_FALSE(called);
}

INSTANTIATE_TEST_SUITE_P(Cases, UIAnimatorRefusals,
                         ::testing::Values(RefusalCase{"UnknownName", "Missing"},
                                           RefusalCase{"AnimatorLacksTheState", "NotInTheController"},
                                           RefusalCase{"NoAnimator", "Outro", false},
                                           RefusalCase{"AnimatorDisabled", "Outro", true, false},
                                           RefusalCase{"ObjectInactive", "Outro", true, true, false},
                                           RefusalCase{"SkipIfPlaying", "Outro", true, true, true, true}),
                         [](const auto& info) { return info.param.name; });

TEST_F(UIAnimatorTest, PositionRelativeStatesMoveFromWhereTheObjectWas) {
    UIAnimator& ui = MakePanel();
    ui.GetAnimStateFromAnimationName("Intro")->isPositionRelative = true;
    ui.Owner().GetTransform().SetLocalPosition({100.0f, 200.0f, 0.0f});
    Frame();
    ASSERT_TRUE(ui.PlayAnimation("Intro"));
    Frame();
    // After one frame the intro has played DT / 0.5 = 2 * DT of its length. With DT near 1/60 s
    // the offset is about -290, which puts y near -90 when added to the start at 200.
    EXPECT_NEAR(ui.Owner().GetTransform().LocalPosition().y, 200.0f - 300.0f * (1.0f - 2.0f * DT), 5.0f);
    Frames(60);
    // Settled where it started, however many frames ran.
    EXPECT_NEAR(ui.Owner().GetTransform().LocalPosition().x, 100.0f, 1e-3f);
    EXPECT_NEAR(ui.Owner().GetTransform().LocalPosition().y, 200.0f, 1e-3f);
}

TEST_F(UIAnimatorTest, OverrideFirstPositionBlendsFromTheStartIntoTheAnimation) {
    UIAnimator& ui = MakePanel();
    ui.GetAnimStateFromAnimationName("Intro")->overrideFirstPosition = true;
    ui.Owner().GetTransform().SetLocalPosition({0.0f, 600.0f, 0.0f});
    Frame();
    ASSERT_TRUE(ui.PlayAnimation("Intro"));
    RunUntil([&] { return ui.GetCurrentAnim() == "Intro"; });
    Frames(12); // about 0.2 s: 40% of the way from the start towards the animated position
    const float t = animator->CurrentState()->normalisedTime;
    const float animated = -300.0f * (1.0f - t);
    // A linear blend from the start to the animated position by the normalised time. At t = 0.4
    // the animated y is -180, so the result is 600 + (-180 - 600) * 0.4 = 288.
    EXPECT_NEAR(ui.Owner().GetTransform().LocalPosition().y, 600.0f + (animated - 600.0f) * t, 25.0f);
    Frames(60);
    // Unlike a relative state, this one ends at the animation's own final position and leaves the
    // start at 600 behind.
    EXPECT_NEAR(ui.Owner().GetTransform().LocalPosition().y, 0.0f, 1e-3f);
}

} // namespace
} // namespace ZVCore

/*
 * Checks small UI components that react to counts, to the device's screen or to touches. The pause
 * and spinner tests drive a counter up and down and look at the effect when it reaches zero. The
 * safe area table edits the device profile, places two components under one canvas and compares
 * their anchors after a frame. The profile has to be set before the components are added, and the
 * anchors are not expected to move until Frame() has run.
 */
#include "KitUITest.hpp"

#include "kit/ZVCore/UI/LoadingSpinnerWidget.hpp"
#include "kit/ZVCore/UI/NonDrawingGraphic.hpp"
#include "kit/ZVCore/UI/PauseTimeScale.hpp"
#include "kit/ZVCore/UI/ScreenSafeAreaScaler.hpp"
#include "kit/ZVCore/UI/UIOrientationConstrainer.hpp"

#include "engine/time/Time.hpp"
#include "engine/ui/UIHitTest.hpp"
#include "engine/ui/UIRect.hpp"

#include <ostream>
#include <string>

namespace ZVCore {
namespace {

using test::KitUITest;

// Pausing is counted, not switched. With two pausers the scale is 0; destroying the first leaves
// one and the scale stays 0; destroying the second brings the count to 0 and the scale back to 1.
TEST_F(KitUITest, TimeResumesOnlyWhenEveryPauserIsGone) {
    // The time scale is global, so the test sets the value it expects to get back at the end.
    eng::Time::SetTimeScale(1.0f);
    eng::Object& first = eng::Object::Create("PauseA");
    first.AddComponent<PauseTimeScale>();
    eng::Object& second = eng::Object::Create("PauseB");
    second.AddComponent<PauseTimeScale>();
    EXPECT_EQ(PauseTimeScale::PauseCount(), 2);
    EXPECT_EQ(eng::Time::TimeScale(), 0.0f);

    eng::Destroy(&first);
    // Destroying takes effect during the frame, so the scale is meaningful only after it.
    Frame();
    EXPECT_EQ(eng::Time::TimeScale(), 0.0f);
    eng::Destroy(&second);
    Frame();
    EXPECT_EQ(PauseTimeScale::PauseCount(), 0);
    EXPECT_EQ(eng::Time::TimeScale(), 1.0f);
}

TEST_F(KitUITest, SpinnerFollowsPendingRequestsAndNeverCountsBelowZero) {
    eng::Object& extra = eng::Object::Create("Dimmer");
    eng::Object& spinnerObject = eng::Object::Create("Spinner");
    spinnerObject.SetActive(false); // configured before it is created, as a template would
    LoadingSpinnerWidget& spinner = spinnerObject.AddComponent<LoadingSpinnerWidget>();
    // Has to be filled before the object is activated, because creation hides these objects
    // together with the spinner, as the first check expects.
    spinner.m_turnOnObjects.emplace_back(extra);
    spinnerObject.SetActive(true); // creation hides it again
    const auto shown = [&] { return spinnerObject.ActiveSelf() && extra.ActiveSelf(); };
    // Not the negation of `shown`: both lambdas need the spinner and the extra object to agree, so
    // a state where just one of them was switched fails either check.
    const auto hidden = [&] { return !spinnerObject.ActiveSelf() && !extra.ActiveSelf(); };
    EXPECT_TRUE(hidden());

    // The count is held at 0. If it fell to -1, the two adds and one remove below would end at 0
    // instead of 1 and the spinner would stay hidden with a request still pending.
    spinner.RemoveRequest(); // unmatched
    EXPECT_EQ(spinner.NumPendingRequests(), 0);
    EXPECT_TRUE(hidden());

    spinner.AddRequest();
    spinner.AddRequest();
    spinner.RemoveRequest();
    EXPECT_EQ(spinner.NumPendingRequests(), 1);
    EXPECT_TRUE(shown());
    spinner.RemoveRequest();
    EXPECT_TRUE(hidden());

    spinner.AddRequest();
    spinner.AddRequest();
    // Drops both pending requests at once, without a RemoveRequest for each.
    spinner.Clear();
    EXPECT_EQ(spinner.NumPendingRequests(), 0);
    EXPECT_TRUE(hidden());
}

// One device setup with the anchors it should lead to. The fields are filled by position in the
// table below, so their order matters.
struct SafeAnchorCase {
    std::string name;
    eng::ScreenOrientation orientation;
    int width;
    int height;
    eng::ScreenRect safeArea;
    glm::vec2 scalerMin, scalerMax; // ScreenSafeAreaScaler at its first frame
    bool constrained;               // UIOrientationConstrainer moved its anchors
};

// GoogleTest finds this by argument lookup and prints the case name in place of the raw bytes. It
// must stay in the same namespace as the struct.
void PrintTo(const SafeAnchorCase& c, std::ostream* os) {
    *os << c.name;
}

// KitUITest is a plain fixture, so the parameter interface is mixed in to provide GetParam().
class SafeAnchorTable : public KitUITest, public ::testing::WithParamInterface<SafeAnchorCase> {};

TEST_P(SafeAnchorTable, AnchorsAreTheSafeAreaOverTheScreen) {
    const SafeAnchorCase& c = GetParam();
    eng::Device::Edit([&](eng::DeviceProfile& profile) {
        profile.orientation = c.orientation;
        profile.screenWidth = c.width;
        profile.screenHeight = c.height;
        profile.safeArea = c.safeArea;
    });
    eng::Canvas& canvas = MakeCanvas();
    eng::Object& scaled = eng::Object::Create("Scaled", &canvas.Owner());
    eng::UIRect& scaledRect = eng::UIRect::Of(scaled);
    scaled.AddComponent<ScreenSafeAreaScaler>();
    eng::Object& constrained = eng::Object::Create("Constrained", &canvas.Owner());
    eng::UIRect& constrainedRect = eng::UIRect::Of(constrained);
    const auto& constrainer = constrained.AddComponent<UIOrientationConstrainer>();
    // The orientation is known as soon as the component is added, while the anchors wait for the
    // first frame.
    EXPECT_EQ(constrainer.CurrentOrientation(), c.orientation);

    EXPECT_EQ(scaledRect.AnchorMin(), glm::vec2(0.5f)); // not before the first frame
    Frame();
    EXPECT_NEAR(scaledRect.AnchorMin().x, c.scalerMin.x, 1e-5f);
    EXPECT_NEAR(scaledRect.AnchorMin().y, c.scalerMin.y, 1e-5f);
    EXPECT_NEAR(scaledRect.AnchorMax().x, c.scalerMax.x, 1e-5f);
    EXPECT_NEAR(scaledRect.AnchorMax().y, c.scalerMax.y, 1e-5f);
    // When the constrainer acts it must give exactly the scaler's anchors, hence no tolerance.
    // Otherwise its rect keeps the default centre anchors, even in portrait, where the scaler does
    // move its own.
    if (c.constrained) {
        EXPECT_EQ(constrainedRect.AnchorMin(), scaledRect.AnchorMin());
        EXPECT_EQ(constrainedRect.AnchorMax(), scaledRect.AnchorMax());
    } else {
        EXPECT_EQ(constrainedRect.AnchorMin(), glm::vec2(0.5f));
        EXPECT_EQ(constrainedRect.AnchorMax(), glm::vec2(0.5f));
    }
}

// The minimum anchor is the safe area's origin over the screen size, and the maximum is origin
// plus size over the screen size. For PortraitNotch, y goes from 100 / 2000 = 0.05 to (100 + 1800)
// / 2000 = 0.95. For LandscapeLeftNotch, x goes from 100 / 2000 = 0.05 to (100 + 1700) / 2000 =
// 0.9. The constrainer follows in the two landscape cases that have a screen.
INSTANTIATE_TEST_SUITE_P(Orientations, SafeAnchorTable,
                         ::testing::Values(SafeAnchorCase{"PortraitNotch",
                                                          eng::ScreenOrientation::Portrait,
                                                          1000,
                                                          2000,
                                                          {0, 100, 1000, 1800},
                                                          {0.0f, 0.05f},
                                                          {1.0f, 0.95f},
                                                          false},
                                           SafeAnchorCase{"LandscapeLeftNotch",
                                                          eng::ScreenOrientation::LandscapeLeft,
                                                          2000,
                                                          1000,
                                                          {100, 0, 1700, 1000},
                                                          {0.05f, 0.0f},
                                                          {0.9f, 1.0f},
                                                          true},
                                           SafeAnchorCase{"LandscapeRightNotch",
                                                          eng::ScreenOrientation::LandscapeRight,
                                                          2000,
                                                          1000,
                                                          {200, 50, 1800, 950},
                                                          {0.1f, 0.05f},
                                                          {1.0f, 1.0f},
                                                          true},
                                           // No screen: nothing to divide by, anchors stay as they were.
                                           SafeAnchorCase{"LandscapeNoScreen",
                                                          eng::ScreenOrientation::LandscapeLeft,
                                                          0,
                                                          0,
                                                          {0, 0, 0, 0},
                                                          {0.5f, 0.5f},
                                                          {0.5f, 0.5f},
                                                          false}),
                         [](const auto& info) { return info.param.name; });

TEST_F(KitUITest, NonDrawingGraphicTakesTouchesWithoutPainting) {
    eng::Canvas& canvas = MakeCanvas();
    eng::Object& blocker = eng::Object::Create("Blocker", &canvas.Owner());
    NonDrawingGraphic& graphic = blocker.AddComponent<NonDrawingGraphic>();
    // Fills the canvas, so the point tested below falls inside the graphic. The hit test must
    // return this very component although it paints nothing.
    graphic.Rect().Stretch();
    EXPECT_EQ(eng::HitTestUI({540.0f, 960.0f}), &graphic);
}

} // namespace
} // namespace ZVCore

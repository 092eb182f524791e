/*
 * Sends pointer presses and releases through the input object and the UI to a button, then checks
 * clicks, tint, selection and listener behaviour. The fixture builds one button on a canvas, and
 * its helpers run a frame after each injected event, because events are only delivered during a
 * frame. A click needs a press and a release on the same target with nothing blocking or
 * cancelling it. The last test replaces the button with a plain receiver to show the raw order of
 * events.
 */
#include "engine/ui/UIButton.hpp"

#include "UITestSupport.hpp"
#include "engine/core/Log.hpp"
#include "engine/ui/Input.hpp"
#include "engine/ui/UIGroup.hpp"
#include "engine/ui/UIImage.hpp"
#include "engine/ui/UISelection.hpp"

#include <functional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace eng {
namespace {

using test::UITest;

// Hits the middle of the button. OUTSIDE is 760 units away vertically, far beyond the button's
// half height of 60.
constexpr glm::vec2 INSIDE{540, 960};
constexpr glm::vec2 OUTSIDE{540, 200};

class ButtonTest : public UITest {
protected:
    void SetUp() override {
        // The base set-up has to run first, since the canvas is made with its help.
        UITest::SetUp();
        m_canvas = &MakeCanvas();
        UIRect& rect = MakeRect(m_canvas->Owner(), "Play", {0.5f, 0.5f}, {300, 120});
        m_image = &rect.Owner().AddComponent<UIImage>();
        m_button = &rect.Owner().AddComponent<UIButton>();
        m_button->AddOnClick([this] { ++m_clicks; });
    }

    // Press and Release each take a frame of their own, so the button can be examined in between.
    void Press(glm::vec2 at) {
        Input::Get().InjectPointerDown(0, at);
        m_engine.RunFrame(DT);
    }
    void Release(glm::vec2 at) {
        Input::Get().InjectPointerUp(0, at);
        m_engine.RunFrame(DT);
    }

    Canvas* m_canvas = nullptr;
    UIImage* m_image = nullptr;
    UIButton* m_button = nullptr;
    int m_clicks = 0;
};

TEST_F(ButtonTest, ClicksOnReleaseInsideAndTintsWhilePressed) {
    // An uneven colour, so the expected product of colour and tint is not just the tint itself.
    m_image->SetColour({1, 0.5f, 1, 1});
    Press(INSIDE);
    EXPECT_EQ(m_clicks, 0) << "a press alone is no click";
    EXPECT_TRUE(m_button->IsPressed());
    EXPECT_EQ(m_image->TintedColour(), m_image->GetColour() * m_button->pressedTint);
    // 100 to the right is still within the half width of 150, so a finger that slides a little
    // still clicks.
    Release(INSIDE + glm::vec2{100, 0});
    EXPECT_EQ(m_clicks, 1);
    EXPECT_FALSE(m_button->IsPressed());
    EXPECT_EQ(m_image->TintedColour(), m_image->GetColour());
}

TEST_F(ButtonTest, NoClickWhenReleasedOutsideOrPressedOutside) {
    // Two mismatched pairs: in to out, then out to in. Neither may click, and the first must not
    // leave a press behind that the second could complete.
    Press(INSIDE);
    Release(OUTSIDE);
    Press(OUTSIDE);
    Release(INSIDE);
    EXPECT_EQ(m_clicks, 0);
    EXPECT_FALSE(m_button->IsPressed());
}

// A press taken away (the window lost focus) lets go without a click; the real release arriving later
// is ignored, and the next press clicks as usual.
TEST_F(ButtonTest, ACancelledPressLetsGoWithoutAClick) {
    Press(INSIDE);
    Input::Get().InjectCancel();
    m_engine.RunFrame(DT);
    EXPECT_FALSE(Input::Get().Held(0));
    // For the input object a cancel looks like an up, so the button must tell it from a real
    // release and not click.
    EXPECT_TRUE(Input::Get().WentUp(0));
    EXPECT_FALSE(m_button->IsPressed());
    Release(INSIDE);
    EXPECT_EQ(m_clicks, 0);
    Press(INSIDE);
    Release(INSIDE);
    EXPECT_EQ(m_clicks, 1);
}

// One way to keep a button from being clicked: a name for the test output and the change to make.
struct Blocker {
    const char* name;
    std::function<void(UIButton&)> apply;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the same namespace as
// Blocker. Without it a failure would print the row as raw bytes.
void PrintTo(const Blocker& row, std::ostream* os) {
    *os << row.name;
}

class ButtonBlocked : public ButtonTest, public testing::WithParamInterface<Blocker> {};

TEST_P(ButtonBlocked, DoesNotClick) {
    // Applied after set-up and before the press, so the block is in place for the whole gesture.
    GetParam().apply(*m_button);
    Press(INSIDE);
    Release(INSIDE);
    EXPECT_EQ(m_clicks, 0);
}

// The last argument turns each row's name into the test's name, so names must be unique and use
// characters GoogleTest accepts, without spaces.
INSTANTIATE_TEST_SUITE_P(
    Blockers, ButtonBlocked,
    testing::Values(Blocker{"NotInteractable", [](UIButton& b) { b.SetInteractable(false); }},
                    Blocker{"GroupNotInteractable",
                            [](UIButton& b) {
                                // The group sits on the button's parent, so this shows that the
                                // setting reaches down to children.
                                b.Owner().Parent()->AddComponent<UIGroup>().SetInteractable(false);
                            }},
                    Blocker{"CoveredByLaterSibling",
                            [](UIButton& b) {
                                // Created after the button under the same parent, so it lies on
                                // top, and stretched so that it covers the button.
                                Object& cover = Object::Create("Cover", b.Owner().Parent());
                                UIRect::Of(cover).Stretch();
                                cover.AddComponent<UIHitArea>();
                            }},
                    Blocker{"Disabled", [](UIButton& b) { b.SetEnabled(false); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ButtonTest, PressOnAChildGraphicBubblesToTheButton) {
    // A 50 by 50 image in the middle of the button is what the pointer hits. It handles no clicks,
    // so the event has to climb to its parent.
    UIRect& icon = MakeRect(m_button->Owner(), "Icon", {0.5f, 0.5f}, {50, 50});
    icon.Owner().AddComponent<UIImage>();
    Press(INSIDE);
    Release(INSIDE);
    EXPECT_EQ(m_clicks, 1);
}

TEST_F(ButtonTest, PressingSelectsTheButtonAndPressingElsewhereClearsIt) {
    Press(INSIDE);
    EXPECT_EQ(UISelection::Get().Selected(), &m_button->Owner());
    // Selection happens on the press and outlasts the release.
    Release(INSIDE);
    EXPECT_EQ(UISelection::Get().Selected(), &m_button->Owner());
    Press(OUTSIDE);
    EXPECT_EQ(UISelection::Get().Selected(), nullptr);
}

TEST_F(ButtonTest, ListenersSeeASnapshotAndAThrowingOneDoesNotStopTheRest) {
    LogCapture log;
    std::vector<std::string> trace;
    // Captured by reference because the first listener is added before the second one's id exists;
    // it is filled in before any click.
    UIButton::ListenerId second = 0;
    // Drops the fixture's counting listener, leaving just the three added here.
    m_button->ClearOnClick();
    // Removes the second listener during the click and then throws. The second still runs, because
    // the click works through the list as it was at the start, and the exception ends up in the
    // log as an error.
    m_button->AddOnClick([&] {
        trace.push_back("first");
        m_button->RemoveOnClick(second);
        throw std::runtime_error("boom");
    });
    second = m_button->AddOnClick([&] { trace.push_back("second"); });
    // Destroys the button from within its own click, while the click is still being delivered.
    m_button->AddOnClick([&] {
        trace.push_back("closes");
        Destroy(&m_button->Owner());
    });
    Press(INSIDE);
    Release(INSIDE);
    EXPECT_EQ(trace, (std::vector<std::string>{"first", "second", "closes"}));
    EXPECT_TRUE(log.Contains("boom", LogLevel::Error));
    Press(INSIDE); // the button is gone: nothing to click, nothing to crash
    Release(INSIDE);
    EXPECT_EQ(trace.size(), 3u);
}

// Records the order pointer events reach a receiver.
class Pad : public Component,
            public PointerDownReceiver,
            public PointerUpReceiver,
            public PointerClickReceiver {
public:
    explicit Pad(std::vector<std::string>& trace) : m_trace(&trace) {}
    void OnPointerDown(const PointerEvent& e) override { Add("down", e); }
    void OnPointerUp(const PointerEvent& e) override { Add("up", e); }
    void OnPointerClick(const PointerEvent& e) override { Add("click", e); }

private:
    // Notes where the press began, not where the pointer is now, cut to a whole number so the text
    // compares exactly.
    void Add(const char* what, const PointerEvent& e) {
        m_trace->push_back(std::string(what) + " " + std::to_string(e.pointer) + " from " +
                           std::to_string(static_cast<int>(e.pressPosition.x)));
    }
    std::vector<std::string>* m_trace;
};

TEST_F(UITest, ReceiversGetDownThenUpThenClickAndUpEvenWhenReleasedOutside) {
    Canvas& canvas = MakeCanvas();
    UIRect& rect = MakeRect(canvas.Owner(), "Pad", {0.5f, 0.5f}, {200, 200});
    // Gives the rectangle something for the pointer to hit, as it has no image.
    rect.Owner().AddComponent<UIHitArea>();
    std::vector<std::string> trace;
    rect.Owner().AddComponent<Pad>(trace);

    Input& input = Input::Get();
    // A whole tap in one frame. Both points lie on the 200-wide pad, so it clicks, and all three
    // events report 500, not the release at 560.
    input.InjectPointerDown(1, {500, 960});
    input.InjectPointerUp(1, {560, 960});
    m_engine.RunFrame(DT);
    input.InjectPointerDown(0, {520, 960});
    m_engine.RunFrame(DT);
    // Asked while the pointer is still down, when the press has a target.
    EXPECT_TRUE(input.PressBeganOverUI(0));
    EXPECT_EQ(input.PressTarget(0), &rect.Owner());
    // Released far off the pad: the receiver still gets its up, so it can end what the down began,
    // but no click.
    input.InjectPointerUp(0, {10, 10});
    m_engine.RunFrame(DT);
    EXPECT_EQ(trace, (std::vector<std::string>{"down 1 from 500", "up 1 from 500", "click 1 from 500",
                                               "down 0 from 520", "up 0 from 520"}));
}

} // namespace
} // namespace eng

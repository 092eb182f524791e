/*
 * Runs an input controller inside an engine loop with injected pointers and checks which presses a
 * game component sees, and when ads or popups hold them back. A probe component reads the
 * controller during the frame's updates and keeps a short string per frame, because the per-frame
 * button states no longer exist once the frame has run. One interface and one probe serve a whole
 * test while controllers are made and destroyed around them. Ads and popups are announced through
 * static events, and a tap after each step shows their effect.
 */
#include "kit/ZVCore/Input/ZVInputController.hpp"
#include "tests/support/CleanStatics.hpp"

#include "engine/core/Engine.hpp"
#include "engine/core/Object.hpp"
#include "engine/events/StaticRegistry.hpp"
#include "engine/ui/Input.hpp"
#include "kit/ZVCore/Events/CoreEvents.hpp"
#include "kit/ZVCore/Input/AdEvents.hpp"
#include "kit/ZVCore/Input/CoreInputInterface.hpp"
#include "kit/ZVCore/UI/PopUpBase.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ZVCore {
namespace {

constexpr double DT = 1.0 / 60.0;

// Both types share a base; what separates them is that the table test registers this one with
// AddPopUpToStopInput and leaves the other out.
class BlockingPopUp : public PopUpBase {};
class OtherPopUp : public PopUpBase {};

// What the game sees of the controller during the frame's updates.
class Probe : public eng::Component {
public:
    eng::Handle<ZVInputController> controller;
    std::vector<std::string> seen; // per frame: "D" went down, "H" held, "U" went up, "1" button 1 down

protected:
    // Runs inside the frame, where down and up states can still be read. A controller that is gone
    // adds no entry, so an empty string stands for a frame in which the controller was asked and
    // reported no button.
    void OnUpdate() override {
        const ZVInputController* input = controller.Get();
        if (!input) return;
        std::string frame;
        if (input->GetMouseButtonDown(0)) frame += "D";
        if (input->GetMouseButton(0)) frame += "H";
        if (input->GetMouseButtonUp(0)) frame += "U";
        if (input->GetMouseButtonDown(1) || input->GetMouseButton(1)) frame += "1";
        seen.push_back(frame);
    }
};

class ZVInputControllerTest : public ::testing::Test {
protected:
    eng::test::CleanStatics m_clean;
    eng::Engine m_engine;
    eng::Object& m_root = eng::Object::Create("Root");
    CoreInputInterface& m_interface = m_root.AddComponent<CoreInputInterface>();
    Probe& m_probe = m_root.AddComponent<Probe>();

    // The probe is linked before the frame runs, so that frame already adds an entry; callers
    // clear the record before they look at it.
    ZVInputController& MakeController() {
        ZVInputController& controller =
            eng::Object::Create(ZVInputController::OBJECT_NAME).AddComponent<ZVInputController>();
        controller.Initialise(&m_interface);
        m_probe.controller = controller;
        m_engine.RunFrame(DT);
        return controller;
    }
    // One frame with a press of `pointer`, one with its release; what the probe saw in the press frame.
    std::string Tap(int pointer = 0) {
        // Clearing first makes front() the press frame; the release frame adds a second entry. A
        // "?" means the probe had no controller, which differs from the empty string of a blocked
        // press.
        m_probe.seen.clear();
        eng::Input::Get().InjectPointerDown(pointer, {10.0f, 10.0f});
        m_engine.RunFrame(DT);
        eng::Input::Get().InjectPointerUp(pointer, {10.0f, 10.0f});
        m_engine.RunFrame(DT);
        return m_probe.seen.empty() ? std::string("?") : m_probe.seen.front();
    }
    static PopUpBase& MakePopUp(bool listed) {
        eng::Object& object = eng::Object::Create("PopUp");
        if (listed) return object.AddComponent<BlockingPopUp>();
        return object.AddComponent<OtherPopUp>();
    }
};

TEST_F(ZVInputControllerTest, ButtonsFollowThePointerForTheTrackedFingersOnly) {
    ZVInputController& controller = MakeController();
    m_probe.seen.clear();
    eng::Input::Get().InjectPointerDown(0, {5.0f, 5.0f});
    eng::Input::Get().InjectPointerDown(1, {6.0f, 6.0f});
    // Finger 1 goes down with finger 0 and stays down, so a tracked button 1 would add "1" to
    // these entries. The two frames after the press give DH and H, the two after the release U and
    // an empty string.
    m_engine.RunFrames(2, DT);
    eng::Input::Get().InjectPointerUp(0, {5.0f, 5.0f});
    m_engine.RunFrames(2, DT);
    EXPECT_EQ(m_probe.seen, (std::vector<std::string>{"DH", "H", "U", ""})) << "button 1 is not tracked";
    EXPECT_FALSE(controller.GetMouseButtonDown(-1));
    EXPECT_FALSE(controller.GetMouseButtonDown(1));

    // Outside the frame the per-frame states are gone, the held state is not.
    eng::Input::Get().InjectPointerDown(0, {5.0f, 5.0f});
    m_engine.RunFrame(DT);
    EXPECT_FALSE(controller.GetMouseButtonDown(0));
    EXPECT_TRUE(controller.GetMouseButton(0));
}

TEST_F(ZVInputControllerTest, TwoTrackedFingers) {
    // Set before the controller is made. The result "1" without D or H also shows that the second
    // finger does not act on button 0.
    m_interface.m_maxFingerCount = 2;
    MakeController();
    EXPECT_EQ(Tap(1), "1");
}

enum class Step {
    AdStarted,
    AdShown,
    AdFailed,
    ShowListed,
    ShowListedAgain,
    ShowOther,
    CloseFirst,
    CloseSecond,
    CloseOther,
    DestroyFirst
};

TEST_F(ZVInputControllerTest, AdsAndListedPopupsBlockInput) {
    // Steps add up within a case, and a tap is tried after each. With two listed popups the taps
    // are blocked after both shows and after the first close, and get through after the second.
    const struct {
        const char* name;
        bool stopDuringAds;
        std::vector<std::pair<Step, bool>> steps; // each step, then whether a tap gets through
    } cases[] = {
        {"an ad blocks until shown", true, {{Step::AdStarted, false}, {Step::AdShown, true}}},
        {"a failed ad unblocks", true, {{Step::AdStarted, false}, {Step::AdFailed, true}}},
        {"ads never block when switched off", false, {{Step::AdStarted, true}}},
        {"closing any popup unblocks an ad",
         true,
         {{Step::AdStarted, false}, {Step::ShowOther, false}, {Step::CloseOther, true}}},
        {"an unlisted popup does not block", true, {{Step::ShowOther, true}}},
        {"two listed popups block until both closed",
         true,
         {{Step::ShowListed, false},
          {Step::ShowListedAgain, false},
          {Step::CloseFirst, false},
          {Step::CloseSecond, true}}},
        {"a popup shown twice is counted once",
         true,
         {{Step::ShowListed, false}, {Step::ShowListed, false}, {Step::CloseFirst, true}}},
        {"a listed popup gone without a close event blocks no more",
         true,
         {{Step::ShowListed, false}, {Step::DestroyFirst, true}}},
    };
    for (const auto& c : cases) {
        // The interface is shared by all cases, so the switch and the list are set anew before the
        // controller of this case exists.
        m_interface.m_stopInputDuringAds = c.stopDuringAds;
        m_interface.m_popUpsToStopInput.clear();
        m_interface.AddPopUpToStopInput<BlockingPopUp>();
        ZVInputController& controller = MakeController();
        EXPECT_EQ(Tap(), "DH") << c.name << ": open at first";

        PopUpBase& first = MakePopUp(true);
        PopUpBase& second = MakePopUp(true);
        PopUpBase& other = MakePopUp(false);
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            switch (c.steps[i].first) {
            case Step::AdStarted:
                AdEvents::SendAdStartedShowEvent();
                break;
            case Step::AdShown:
                AdEvents::SendAdShownEvent("before_results");
                break;
            case Step::AdFailed:
                AdEvents::SendAdFailedShowEvent();
                break;
            case Step::ShowListed:
                CoreEvents::SendPopupShownEvent(first);
                break;
            case Step::ShowListedAgain:
                CoreEvents::SendPopupShownEvent(second);
                break;
            case Step::ShowOther:
                CoreEvents::SendPopupShownEvent(other);
                break;
            case Step::CloseFirst:
                CoreEvents::SendPopupClosedEvent(first);
                break;
            case Step::CloseSecond:
                CoreEvents::SendPopupClosedEvent(second);
                break;
            case Step::CloseOther:
                CoreEvents::SendPopupClosedEvent(other);
                break;
            case Step::DestroyFirst:
                // No close event is sent here, so the controller has to notice by itself that the
                // popup is gone, by the press frame of the very next tap.
                eng::Destroy(&first.Owner());
                break;
            }
            const bool through = Tap() == "DH";
            EXPECT_EQ(through, c.steps[i].second) << c.name << ", step " << i;
            EXPECT_EQ(controller.ShowingPopUp() || controller.IsInterstitialShowing(), !through) << c.name;
        }
        eng::Destroy(&controller.Owner());
        eng::Destroy(&second.Owner());
        eng::Destroy(&other.Owner());
        // After a DestroyFirst step `first` has already been handed to Destroy, so it is left
        // alone. The frame that follows lets the destruction finish before the next case builds
        // its objects.
        if (c.steps.back().first != Step::DestroyFirst) eng::Destroy(&first.Owner());
        m_engine.RunFrame(DT);
    }
}

TEST_F(ZVInputControllerTest, ADestroyedControllerHearsNothing) {
    ZVInputController& controller = MakeController();
    eng::Destroy(&controller.Owner());
    m_engine.RunFrame(DT);
    // The events are static and outlive the controller, so counts of zero show that its
    // subscriptions ended with it.
    EXPECT_EQ(AdEvents::AdStartedShow.Count(), 0u);
    EXPECT_EQ(CoreEvents::PopupShown.Count(), 0u);
    EXPECT_EQ(CoreEvents::PopupClosed.Count(), 0u);
}

} // namespace
} // namespace ZVCore

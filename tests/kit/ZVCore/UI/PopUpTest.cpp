/*
 * Exercises popups from the moment they are shown until they are gone, on a canvas wired up by the
 * fixture. The tests build popups from templates, show them through PopUpBase or the core UI, and
 * compare the recorded callback names, the static count of active popups and the announced events.
 * A closed callback runs inside the close itself or, with an outro, when the outro ends. The count
 * is read after a further Frame(), which lets the destroyed object go, so a check on `closed`
 * often comes before the frame and the check on the count after it.
 */
#include "KitUITest.hpp"

#include "kit/ZVCore/Events/CoreEvents.hpp"
#include "kit/ZVCore/Events/UIEvents.hpp"
#include "kit/ZVCore/UI/PopUpForceConnection.hpp"
#include "kit/ZVCore/UI/PopUpInfo.hpp"
#include "kit/ZVCore/UI/UIAnimator.hpp"

#include "engine/animation/Animator.hpp"
#include "engine/animation/AnimatorController.hpp"

#include "engine/scenes/Templates.hpp"
#include "engine/ui/UIText.hpp"

#include <memory>
#include <string>
#include <vector>

namespace ZVCore {
namespace {

// An information popup: root with the popup, a body text child with the default message.
eng::Object& BuildInfo() {
    eng::Object& root = eng::Object::Create("PopUpInfo");
    PopUpInfo& popup = root.AddComponent<PopUpInfo>();
    eng::UIText& body = eng::Object::Create("Body", &root).AddComponent<eng::UIText>();
    body.SetText("No connection");
    // Links the child text to the popup, so that tests and the core UI reach the message through
    // the popup and not by searching for "Body".
    popup.m_bodyText = body;
    return root;
}

eng::Template InfoTemplate() {
    return eng::Template("Popups/PopUpInfo", BuildInfo);
}

// An information popup whose UIAnimator knows "Intro" and, with `withOutro`, a 0.5 s "Outro".
eng::Template AnimatedInfoTemplate(bool withOutro) {
    return eng::Template("Popups/AnimatedInfo", [withOutro]() -> eng::Object& {
        auto controller = std::make_shared<eng::AnimatorController>();
        controller->AddState(eng::StateSpec{.name = "Intro", .length = 0.25f});
        // The controller gets "Outro" in both variants. What differs is the UIAnimator's own list
        // below, so a popup built without the outro shows that this list decides whether closing
        // has to wait.
        controller->AddState(eng::StateSpec{.name = "Outro", .length = 0.5f});
        eng::Object& root = BuildInfo();
        root.AddComponent<eng::Animator>(controller);
        UIAnimator& animator = root.AddComponent<UIAnimator>();
        animator.AddState("Intro");
        if (withOutro) animator.AddState("Outro");
        return root;
    });
}

// A root with the popup component alone, without text or animator, which is all the connection
// tests need.
eng::Template ForceConnectionTemplate() {
    return eng::Template("Popups/PopUpForceConnection", []() -> eng::Object& {
        eng::Object& root = eng::Object::Create("PopUpForceConnection");
        root.AddComponent<PopUpForceConnection>();
        return root;
    });
}

// Wires the core with both popup templates and a canvas before each test, and gathers the names of
// closed popups in the order their callbacks ran.
class PopUpTest : public test::KitUITest {
protected:
    void SetUp() override {
        CoreUIInterface& ui = WireCore();
        ui.m_prefabInfoPopUp = InfoTemplate();
        ui.m_prefabForceConnectionPopUp = ForceConnectionTemplate();
        canvas = ui.m_canvas.Get();
    }

    // A popup whose closed callback records `name`.
    template <class T> T* Show(const eng::Template& prefab, const std::string& name) {
        // The name is captured by copy because the callback may run many frames after Show has
        // returned. When nothing could be shown the result is null and the name is never recorded.
        return PopUpBase::ShowPopup<T>(prefab, [this, name] { closed.push_back(name); });
    }

    // Borrowed from the core UI interface, not owned. Once a test has destroyed the canvas object
    // this pointer must not be used again.
    eng::Canvas* canvas = nullptr;
    std::vector<std::string> closed;
};

// The expected strings fix the order on both sides. PopupShown arrives while the count is still 0
// and the UI event follows with 1; PopupClosed arrives while the count is still 1 and the UI event
// follows with 0. A listener that reads the count inside the core events therefore sees the value
// from before the change.
TEST_F(PopUpTest, ShowingAndDestroyingAnnounceInOrderWithTheCount) {
    std::vector<std::string> events;
    CoreEvents::PopupShown.Subscribe([&](PopUpBase& p) {
        events.push_back("shown " + p.Owner().Name() + " count " +
                         std::to_string(PopUpBase::NumPopupsActive()));
    });
    UIEvents::PopUpShown.Subscribe(
        [&](std::int32_t n) { events.push_back("ui shown " + std::to_string(n)); });
    CoreEvents::PopupClosed.Subscribe([&](PopUpBase& p) {
        events.push_back("closed " + p.Owner().Name() + " count " +
                         std::to_string(PopUpBase::NumPopupsActive()));
    });
    UIEvents::PopUpClosed.Subscribe(
        [&](std::int32_t n) { events.push_back("ui closed " + std::to_string(n)); });

    // Gives the canvas another child first, so that the check for the last sibling index really
    // compares the popup with something it has to be drawn over.
    eng::Object::Create("Sibling", &canvas->Owner());
    PopUpInfo* popup = Show<PopUpInfo>(InfoTemplate(), "info");
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->Owner().Parent(), &canvas->Owner());
    EXPECT_EQ(popup->Owner().SiblingIndex(), canvas->Owner().ChildCount() - 1); // drawn on top
    EXPECT_TRUE(PopUpBase::IsTherePopupActive());
    EXPECT_EQ(PopUpBase::NumPopupsActive(), 1);

    eng::Destroy(&popup->Owner());
    Frame();
    EXPECT_EQ(events, (std::vector<std::string>{"shown PopUpInfo count 0", "ui shown 1",
                                                "closed PopUpInfo count 1", "ui closed 0"}));
    EXPECT_FALSE(PopUpBase::IsTherePopupActive());
    EXPECT_TRUE(closed.empty()); // destroyed from outside: no closed callback
}

// "Last" means the last one remaining, not the topmost. With two popups up a back press closes
// neither; once `second` has been closed directly, the next press closes `first`.
TEST_F(PopUpTest, HardwareBackClosesOnlyTheLastPopupAndNeverTheForceConnectionOne) {
    PopUpInfo* first = Show<PopUpInfo>(InfoTemplate(), "first");
    PopUpInfo* second = Show<PopUpInfo>(InfoTemplate(), "second");
    ASSERT_TRUE(first && second);
    CoreEvents::SendSystemBackPressedEvent();
    Frame();
    EXPECT_TRUE(closed.empty());
    EXPECT_EQ(PopUpBase::NumPopupsActive(), 2);

    second->Close(false);
    Frame();
    CoreEvents::SendSystemBackPressedEvent();
    // Checked before the next frame: the back press runs the closed callback synchronously.
    EXPECT_EQ(closed, (std::vector<std::string>{"second", "first"}));
    Frame();
    EXPECT_EQ(PopUpBase::NumPopupsActive(), 0);

    // Without a connection the popup has no reason to close itself, so if it went away here the
    // back press would be the cause.
    SetAirplaneMode(true);
    ASSERT_NE(Show<PopUpForceConnection>(ForceConnectionTemplate(), "force"), nullptr);
    CoreEvents::SendSystemBackPressedEvent();
    Frame();
    EXPECT_EQ(PopUpBase::NumPopupsActive(), 1);
    EXPECT_EQ(closed.size(), 2u);
}

// The outro lasts 0.5 s and is sampled at about 0.2, 0.4 and 0.6 s after the first Close. Had the
// second Close at 0.2 s restarted it, it would end near 0.7 s and the check at 0.6 s would fail;
// had it cut the outro short, `closed` would already hold two names at 0.2 s.
TEST_F(PopUpTest, WithoutAnOutroClosingIsImmediateWithOneTheCallbackWaitsForItsEnd) {
    PopUpInfo* still = Show<PopUpInfo>(AnimatedInfoTemplate(false), "no outro");
    ASSERT_NE(still, nullptr);
    still->Close(false);
    EXPECT_EQ(closed, (std::vector<std::string>{"no outro"}));
    Frame();
    EXPECT_EQ(PopUpBase::NumPopupsActive(), 0);

    PopUpInfo* animated = Show<PopUpInfo>(AnimatedInfoTemplate(true), "outro");
    ASSERT_NE(animated, nullptr);
    Frame();
    animated->Close(false);
    m_engine.RunFor(0.2, DT);
    animated->Close(false); // a second press does not start the outro over, nor cut it short
    EXPECT_EQ(closed.size(), 1u);
    m_engine.RunFor(0.2, DT);
    EXPECT_EQ(closed.size(), 1u);
    EXPECT_EQ(animated->GetUIAnimator()->GetCurrentAnim(), "Outro");
    m_engine.RunFor(0.2, DT);
    EXPECT_EQ(closed, (std::vector<std::string>{"no outro", "outro"}));
    Frame();
    EXPECT_EQ(PopUpBase::NumPopupsActive(), 0);
}

// A disabled Animator makes UIAnimator refuse the play and drop its callback. Close has to
// complete by itself in that case, since waiting for the end of the outro would leave the popup up
// forever. The name is expected before any frame has run.
TEST_F(PopUpTest, AnOutroThatCannotPlayClosesAtOnce) {
    PopUpInfo* popup = Show<PopUpInfo>(AnimatedInfoTemplate(true), "outro");
    ASSERT_NE(popup, nullptr);
    Frame();
    popup->Owner().GetComponent<eng::Animator>()->SetEnabled(false);
    popup->Close(false);
    EXPECT_EQ(closed, (std::vector<std::string>{"outro"}));
    Frame();
    EXPECT_EQ(PopUpBase::NumPopupsActive(), 0);
}

TEST_F(PopUpTest, ForceConnectionClosesItselfWithinASecondOfTheConnectionReturning) {
    SetAirplaneMode(true);
    ASSERT_NE(Show<PopUpForceConnection>(ForceConnectionTemplate(), "force"), nullptr);
    m_engine.RunFor(5.0, DT);
    EXPECT_TRUE(closed.empty());

    SetAirplaneMode(false);
    double waited = 0.0;
    // Steps one frame at a time to measure the delay. The 3 s limit ends the loop if the popup
    // never closes, and the bound below allows one second plus two frames of slack.
    while (closed.empty() && waited < 3.0) {
        Frame();
        waited += DT;
    }
    EXPECT_EQ(closed, (std::vector<std::string>{"force"}));
    EXPECT_LE(waited, 1.0 + 2 * DT);
    Frame();
    EXPECT_EQ(PopUpBase::NumPopupsActive(), 0);
}

// Covers three ways for showing to fail: a template without the popup component, a path that is
// not registered, and a missing canvas. Each gives null, raises no shown event, leaves the count
// at 0 and does not run the closed callback.
TEST_F(PopUpTest, WithoutACanvasOrThePopupComponentNothingIsShownOrCounted) {
    const eng::Template notAPopup("Popups/Plain",
                                  []() -> eng::Object& { return eng::Object::Create("Plain"); });
    EXPECT_EQ(Show<PopUpInfo>(notAPopup, "plain"), nullptr);
    EXPECT_EQ(PopUpBase::ShowPopup<PopUpInfo>("Popups/NotRegistered", nullptr), nullptr);

    eng::Destroy(&canvas->Owner());
    Frame();
    int shownEvents = 0;
    CoreEvents::PopupShown.Subscribe([&](PopUpBase&) { ++shownEvents; });
    EXPECT_EQ(Show<PopUpInfo>(InfoTemplate(), "info"), nullptr);
    EXPECT_EQ(Show<PopUpForceConnection>(ForceConnectionTemplate(), "force"), nullptr);
    // Two seconds is longer than the one second within which a force connection popup closes
    // itself, so a leftover instance would have had time to act and be noticed.
    m_engine.RunFor(2.0, DT);
    EXPECT_EQ(shownEvents, 0);
    EXPECT_EQ(PopUpBase::NumPopupsActive(), 0);
    EXPECT_TRUE(closed.empty());
    // What was built for them is gone again.
    EXPECT_EQ(eng::Object::FindFirstOfType<PopUpBase>(true), nullptr);
    EXPECT_EQ(eng::Object::Find("Plain"), nullptr);
}

TEST_F(PopUpTest, ShowingByResourcePathAndTheInfoPopupText) {
    // The path overload finds its template in the static registry, which the Reset at the end of
    // the test empties again.
    eng::Templates::Register("Popups/PopUpInfo", BuildInfo);
    PopUpInfo* byPath = PopUpBase::ShowPopup<PopUpInfo>("Popups/PopUpInfo", nullptr);
    ASSERT_NE(byPath, nullptr);
    EXPECT_EQ(byPath->m_bodyText->Text(), "No connection");

    m_coreUI.ShowInfoPopUp(nullptr, "");
    m_coreUI.ShowInfoPopUp([this] { closed.push_back("custom"); }, "Try again later");
    std::vector<std::string> texts;
    for (PopUpInfo* popup : eng::Object::FindAllOfType<PopUpInfo>())
        texts.push_back(popup->m_bodyText->Text());
    // Creation order. Two popups keep the message from BuildInfo and the third shows the text
    // passed to it.
    EXPECT_EQ(texts, (std::vector<std::string>{"No connection", "No connection", "Try again later"}));
    EXPECT_EQ(PopUpBase::NumPopupsActive(), 3);

    eng::Templates::Reset();
}

// The button handler and a direct Close both ask for closing before a frame has run. The first
// request runs the callback and the second finds the popup already closing, so the name appears
// once.
TEST_F(PopUpTest, CloseRunsTheCallbackOnceHoweverOftenItIsAsked) {
    PopUpInfo* popup = Show<PopUpInfo>(InfoTemplate(), "info");
    ASSERT_NE(popup, nullptr);
    popup->CreateSchema(); // no analytics area: no event to keep
    EXPECT_EQ(popup->GetSchema(), nullptr);
    popup->OnClosedPopUpPressed();
    popup->Close(true);
    EXPECT_EQ(closed, (std::vector<std::string>{"info"}));
    Frame();
    EXPECT_EQ(PopUpBase::NumPopupsActive(), 0);
}

TEST_F(PopUpTest, CanvasInterfaceAnnouncesTheCanvasAndKeepsItsTreeAcrossLoads) {
    CoreUIInterface* ui = eng::Object::FindFirstOfType<CoreUIInterface>();
    ASSERT_NE(ui, nullptr);
    int changes = 0;
    CoreEvents::OnCanvasChanged.Subscribe([&] { ++changes; });
    eng::Canvas& other = MakeCanvas("Other");
    Umbrella::Core()->SetCanvas(&other);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(m_coreUI.GetCanvas(), &other);
    // Persistence is read on the parent of the canvas object, since that is the object
    // SetCanvasDontDestroy marks to survive loads.
    EXPECT_FALSE(other.Owner().Parent()->IsPersistent());
    Umbrella::Core()->SetCanvasDontDestroy();
    EXPECT_TRUE(other.Owner().Parent()->IsPersistent());

    // A destroyed interface leaves the core UI without a canvas rather than dangling.
    eng::Destroy(&ui->Owner());
    Frame();
    EXPECT_EQ(m_coreUI.GetCanvas(), nullptr);
    m_coreUI.ShowInfoPopUp(nullptr, "text");
    EXPECT_EQ(PopUpBase::NumPopupsActive(), 0);
}

} // namespace
} // namespace ZVCore

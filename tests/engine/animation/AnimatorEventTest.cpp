/*
 * Checks when an Animator delivers the events of its states, and to whom. The fixture's engine
 * advances by chosen frame lengths, so a test knows which event times, given as fractions of the
 * clip, a frame crosses. The names then reach handlers registered on the animator and receiver
 * components on its object. Count gathers handler calls in fired in order of delivery, so a test
 * that runs several rounds has to clear it in between.
 */
#include "engine/animation/Animator.hpp"
#include "tests/engine/animation/AnimatorTestSupport.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace eng {
namespace {

using testing::AnimatorFixture;
using testing::ControllerWith;
using ::testing::ElementsAre;

class AnimatorEventTest : public AnimatorFixture {
protected:
    // Counts the animator's events by name through a handler for each name.
    void Count(Animator& animator, const std::vector<std::string>& names) {
        // The lambda copies the name, because callers pass a temporary vector that is gone before
        // the first event fires.
        for (const std::string& name : names)
            animator.AddEventHandler(name, [this, name] { fired.push_back(name); });
    }
    std::vector<std::string> fired;
};

// Collects every event of its object.
class Listener : public Component, public AnimationEventReceiver {
public:
    void OnAnimationEvent(std::string_view name) override { heard.emplace_back(name); }
    std::vector<std::string> heard;
};

TEST_F(AnimatorEventTest, ALoopingStatesEventFiresOncePerLoopHoweverTheFramesFall) {
    struct Case {
        const char* what;
        std::vector<double> frames;
        int expected;
    };
    // The event sits at 0.5, 1.5, 2.5 and so on. Frames of 0.4 and 3.0 go from 0.4 to 3.4 and
    // cross three of these. In the landing case the second frame stops exactly on 0.5, and the
    // third must not fire it again.
    const Case cases[] = {
        {"small steps over one loop", std::vector<double>(10, 0.1), 1},
        {"a frame jumps over it", {0.45, 0.1}, 1},
        {"a frame lands on it", {0.25, 0.25, 0.25}, 1},
        {"one frame spans three loops", {0.4, 3.0}, 3},
        {"small steps over four loops", std::vector<double>(40, 0.1), 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fired.clear();
        Animator& animator = Attach(
            ControllerWith({{.name = "Run", .length = 1.0f, .loop = true, .events = {{0.5f, "Step"}}}}));
        Count(animator, {"Step"});
        for (const double dt : c.frames)
            engine.RunFrame(dt);
        EXPECT_EQ(static_cast<int>(fired.size()), c.expected);
        // All cases share one object, so the animator has to go at once or it would keep adding to
        // fired during the next case.
        DestroyImmediate(&animator);
    }
}

TEST_F(AnimatorEventTest, ANonLoopingStatesEventsFireOncePerPlayEvenWhenOneFrameCoversTheClip) {
    Animator& animator = Attach(ControllerWith(
        {{.name = "Outro", .length = 0.5f, .events = {{0.0f, "Start"}, {0.6f, "Mid"}, {1.0f, "End"}}}}));
    Count(animator, {"Start", "Mid", "End"});
    // Five seconds are ten clip lengths, yet each event fires once and in time order, including
    // the one at 0.0.
    engine.RunFrame(5.0);
    engine.RunFrames(3, 0.1);
    EXPECT_THAT(fired, ElementsAre("Start", "Mid", "End"));

    fired.clear();
    // The explicit start time forces a restart; without it, Play keeps a state that is already
    // current.
    animator.Play("Outro", 0, 0.0f);
    engine.RunFrames(10, 0.1);
    EXPECT_THAT(fired, ElementsAre("Start", "Mid", "End"));
}

TEST_F(AnimatorEventTest, EventsReachNamedHandlersAndReceiversOnTheObjectWhileTheyLive) {
    Animator& animator = Attach(
        ControllerWith({{.name = "Gallop", .length = 1.0f, .loop = true, .events = {{0.5f, "Hoof"}}}}));
    Listener& listener = object.AddComponent<Listener>();
    // This listener sits on another object, so it hears nothing itself; it only serves as the
    // owner that limits the life of the first handler.
    Listener& owner = Object::Create("rider").AddComponent<Listener>();
    int owned = 0;
    int free = 0;
    animator.AddEventHandler(
        "Hoof", [&] { ++owned; }, &owner);
    animator.AddEventHandler("Hoof", [&] { ++free; });
    animator.AddEventHandler("Other", [&] { ADD_FAILURE() << "wrong name"; });

    engine.RunFrame(0.6);
    EXPECT_EQ(owned, 1);
    EXPECT_EQ(free, 1);
    EXPECT_THAT(listener.heard, ElementsAre("Hoof"));

    // The next frame runs from 0.6 to 1.6 and crosses 1.5. The handler tied to the destroyed owner
    // stays silent, while the one without an owner still runs.
    Destroy(&owner.Owner());
    engine.RunFrame(1.0);
    EXPECT_EQ(owned, 1);
    EXPECT_EQ(free, 2);

    // Removes handlers by name only; the receiver on the object goes on hearing the event, three
    // times in total.
    animator.RemoveEventHandlers("Hoof");
    engine.RunFrame(1.0);
    EXPECT_EQ(free, 2);
    EXPECT_THAT(listener.heard, ElementsAre("Hoof", "Hoof", "Hoof"));
}

TEST_F(AnimatorEventTest, AHandlerMayPlayAnotherStateOrDestroyTheObject) {
    Animator& animator = Attach(
        ControllerWith({{.name = "Fade", .length = 0.5f, .events = {{1.0f, "Faded"}}},
                        {.name = "Outro", .length = 0.5f, .events = {{0.5f, "Gone"}, {0.5f, "AfterGone"}}}}));
    Count(animator, {"AfterGone"});
    animator.AddEventHandler("Faded", [&] { animator.Play("Outro"); });
    animator.AddEventHandler("Gone", [&] { Destroy(&animator.Owner()); });
    bool cutShort = false;
    animator.WhenStateEnds(0, [&](bool reachedEnd) { cutShort = !reachedEnd; });

    engine.RunFrame(0.5);
    EXPECT_EQ(StateOf(animator), "Outro");
    EXPECT_FALSE(cutShort); // Fade had ended before the handler moved on

    const Handle<Animator> handle(animator);
    // Crosses 0.5, where both Outro events lie. Gone destroys the object, so AfterGone must be
    // dropped although it is due in the same frame. From here on only the handle may be used, not
    // the animator reference.
    engine.RunFrame(0.5);
    EXPECT_FALSE(handle);
    EXPECT_TRUE(fired.empty()); // nothing is delivered after its object is destroyed
    engine.RunFrame(0.5);
}

} // namespace
} // namespace eng

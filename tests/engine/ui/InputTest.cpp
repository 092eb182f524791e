/*
 * Feeds pointer and back events into the input object and checks what it reports after each engine
 * frame. Injected events wait until the next frame samples them, so every test injects first, runs
 * a frame and then reads. Down and up are edges that last one frame, while held is a state that
 * lasts from press to release.
 */
#include "engine/ui/Input.hpp"

#include "UITestSupport.hpp"

namespace eng {
namespace {

using test::UITest;

// The flags are independent: a tap within one frame is down and up without being held.
struct Sample {
    bool down;
    bool held;
    bool up;
};

// Uses EXPECT, so one call reports every flag that differs, labelled with the moment it was
// checked.
void ExpectSample(const Input& input, int pointer, Sample expected, const char* when) {
    EXPECT_EQ(input.WentDown(pointer), expected.down) << when;
    EXPECT_EQ(input.Held(pointer), expected.held) << when;
    EXPECT_EQ(input.WentUp(pointer), expected.up) << when;
}

TEST_F(UITest, PointerStatesChangeAtTheNextInputPhase) {
    Input& input = Input::Get();
    input.InjectPointerDown(0, {100, 200});
    ExpectSample(input, 0, {false, false, false}, "before the frame");

    m_engine.RunFrame(DT);
    ExpectSample(input, 0, {true, true, false}, "press frame");
    EXPECT_EQ(input.Position(0), glm::vec2(100, 200));

    // A move updates the position without a new down edge.
    input.InjectPointerMove(0, {120, 260});
    m_engine.RunFrame(DT);
    ExpectSample(input, 0, {false, true, false}, "held");
    EXPECT_EQ(input.Position(0), glm::vec2(120, 260));

    input.InjectPointerUp(0, {130, 270});
    m_engine.RunFrame(DT);
    ExpectSample(input, 0, {false, false, true}, "release frame");
    // A frame without events ends the up edge.
    m_engine.RunFrame(DT);
    ExpectSample(input, 0, {false, false, false}, "after");
}

TEST_F(UITest, TapInsideOneFrameReadsAsDownAndUpAndPointersAreIndependent) {
    Input& input = Input::Get();
    // Press and release reach the same frame. Both edges must survive, or quick taps would be lost
    // at low frame rates.
    input.InjectPointerDown(1, {10, 10});
    input.InjectPointerUp(1, {10, 10});
    input.InjectPointerDown(2, {50, 50});
    input.InjectPointerDown(2, {60, 60}); // a second down without an up changes nothing but position
    m_engine.RunFrame(DT);
    ExpectSample(input, 1, {true, false, true}, "tap");
    ExpectSample(input, 2, {true, true, false}, "second pointer");
    ExpectSample(input, 0, {false, false, false}, "untouched pointer");
    ExpectSample(input, -1, {false, false, false}, "bad index");
    // Valid indices end at MAX_POINTERS - 1, so this is the first one past the end.
    ExpectSample(input, Input::MAX_POINTERS, {false, false, false}, "bad index");
    input.InjectPointerDown(Input::MAX_POINTERS, {1, 1}); // ignored, not a crash
    input.InjectPointerUp(3, {1, 1});                     // an up with no press
    m_engine.RunFrame(DT);
    ExpectSample(input, 3, {false, false, false}, "lone up");
}

TEST_F(UITest, ResetReleasesEverythingUntilTheNextSampleAndBackLastsOneFrame) {
    Input& input = Input::Get();
    input.InjectPointerDown(0, {1, 1});
    input.InjectBack();
    m_engine.RunFrame(DT);
    EXPECT_TRUE(input.BackPressed());
    // Clears the readable state at once, with no frame in between.
    input.Reset();
    ExpectSample(input, 0, {false, false, false}, "after reset");
    EXPECT_FALSE(input.BackPressed());

    // No up was injected, so the pointer is held again, but without a down edge that would look
    // like a second press.
    m_engine.RunFrame(DT);
    ExpectSample(input, 0, {false, true, false}, "still physically held");
    EXPECT_FALSE(input.BackPressed());
}

} // namespace
} // namespace eng

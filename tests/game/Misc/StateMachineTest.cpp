/*
 * Drives a state machine through engine frames and compares a text log of its enter, update and
 * exit callbacks with the expected order. A component owns the machine and updates it once per
 * frame, so each test requests a state, runs frames of 0.25 s and then reads the log. A request
 * only takes effect in a later update, so the frame between request and check matters.
 */
#include "game/Misc/StateMachine.hpp"

#include "engine/core/Engine.hpp"
#include "engine/core/Object.hpp"
#include "tests/support/CleanStatics.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using ::testing::ElementsAre;

// UNUSED lies in range but gets no callbacks, which makes it the case of a state nobody
// registered; COUNT gives the machine its size.
enum class Mood { CALM, ANGRY, UNUSED, COUNT };

// Runs its machine once per frame, as a soldier's behaviour does.
struct Soldier : eng::Component {
    StateMachine machine{Mood::COUNT};
    void OnUpdate() override { machine.Update(); }
};

class StateMachineTest : public ::testing::Test {
protected:
    static constexpr double DT = 0.25;

    StateMachineTest() {
        for (Mood mood : {Mood::CALM, Mood::ANGRY}) {
            const std::string name = mood == Mood::CALM ? "calm" : "angry";
            // The callbacks copy `name`, because the local string ends with each pass of the loop
            // while the machine keeps the callbacks.
            machine().RegisterState(
                mood, [this, name] { log.push_back("enter " + name); },
                [this, name] {
                    // std::to_string writes six decimals, hence "0.250000" in the expectations.
                    // 0.25 and its small multiples are exact in binary, so comparing them as text
                    // is reliable.
                    log.push_back("update " + name + " " + std::to_string(machine().GetStateTime()));
                    if (onUpdate) onUpdate();
                },
                [this, name] { log.push_back("exit " + name); });
        }
    }

    StateMachine& machine() { return owner.machine; }

    // Members are built in this order and destroyed in reverse: the engine exists before the
    // soldier is created, and the statics guard outlives both.
    eng::test::CleanStatics clean;
    eng::Engine engine;
    Soldier& owner = eng::Object::Create("soldier").AddComponent<Soldier>();
    std::vector<std::string> log;
    std::function<void()> onUpdate;
};

TEST_F(StateMachineTest, WithoutAStateOnlyTimeAdvances) {
    engine.RunFrames(2, DT);
    // -1 means no state, for the current and the last one alike.
    EXPECT_EQ(machine().GetState(), -1);
    EXPECT_EQ(machine().GetLastState(), -1);
    EXPECT_FLOAT_EQ(machine().GetStateTime(), 0.5f);
    EXPECT_TRUE(log.empty());
}

TEST_F(StateMachineTest, EnterAndFirstUpdateRunInTheSameFrameAtTimeZero) {
    machine().SetState(Mood::CALM);
    EXPECT_EQ(machine().GetState(), -1); // applied by the next update only
    engine.RunFrame(DT);
    EXPECT_THAT(log, ElementsAre("enter calm", "update calm 0.000000"));
    engine.RunFrame(DT);
    EXPECT_EQ(log.back(), "update calm 0.250000");
    EXPECT_TRUE(machine().IsState(Mood::CALM));
    EXPECT_EQ(machine().GetLastState(), -1);
}

TEST_F(StateMachineTest, AChangeRequestedInsideACallbackWaitsForTheNextUpdate) {
    machine().SetState(Mood::CALM);
    engine.RunFrame(DT);
    log.clear();
    onUpdate = [this] {
        onUpdate = nullptr;
        machine().SetState(Mood::ANGRY);
    };
    engine.RunFrame(DT);
    EXPECT_THAT(log, ElementsAre("update calm 0.250000"));
    EXPECT_TRUE(machine().IsState(Mood::CALM));
    engine.RunFrame(DT);
    // The log was not cleared after the previous frame, so its update comes first; exit, enter and
    // the new state's first update then share one frame.
    EXPECT_THAT(log,
                ElementsAre("update calm 0.250000", "exit calm", "enter angry", "update angry 0.000000"));
    EXPECT_EQ(machine().GetLastState(), static_cast<int>(Mood::CALM));
}

TEST_F(StateMachineTest, SettingTheCurrentStateAgainChangesNothing) {
    machine().SetState(Mood::CALM);
    engine.RunFrames(3, DT);
    log.clear();
    machine().SetState(Mood::CALM);
    engine.RunFrame(DT);
    // The updates of the first three frames saw 0, 0.25 and 0.5, so the fourth sees 0.75. A
    // re-entry would have logged exit and enter and started again at zero.
    EXPECT_THAT(log, ElementsAre("update calm 0.750000"));
}

TEST_F(StateMachineTest, StatesWithoutCallbacksAndOutOfRangeStatesAreHarmless) {
    machine().SetState(Mood::CALM);
    engine.RunFrame(DT);
    log.clear();
    machine().SetState(Mood::UNUSED);
    engine.RunFrame(DT);
    EXPECT_THAT(log, ElementsAre("exit calm"));
    machine().SetState(42);
    engine.RunFrame(DT);
    machine().SetState(-7);
    engine.RunFrame(DT);
    // Numbers outside the enum still become the current state and move on to the last state; they
    // just have no callbacks to run.
    EXPECT_EQ(machine().GetState(), -7);
    EXPECT_EQ(machine().GetLastState(), 42);
    machine().RegisterState(
        99, [this] { log.push_back("never"); }, nullptr, nullptr);
    EXPECT_THAT(log, ElementsAre("exit calm"));
}

} // namespace

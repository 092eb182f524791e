/*
 * Checks the rules AnimatorController applies while it is being filled, without running an
 * Animator. Each test starts from the small controller built by Sample, adds to it and reads back
 * the stored layer data. Bad entries have to be refused and logged and must leave the layer as it
 * was, while good ones are normalised on the way in. States are named when something is added, but
 * stored transitions and the default refer to them by index, so the order in Sample matters to the
 * assertions.
 */
#include "engine/animation/AnimatorController.hpp"
#include "engine/core/Log.hpp"

#include <gtest/gtest.h>

#include <functional>

namespace eng {
namespace {

// Idle and Attack on layer 0, one parameter of each kind.
AnimatorController Sample() {
    AnimatorController controller;
    // Added first, so Idle has index 0 and is the default state; Attack gets index 1. The tests
    // below use these numbers directly.
    controller.AddState({.name = "Idle", .length = 1.0f, .loop = true});
    controller.AddState({.name = "Attack", .length = 0.5f});
    controller.AddBool("HasTarget");
    controller.AddInt("IdleAnim");
    controller.AddFloat("AttackBlend");
    controller.AddTrigger("Attack");
    return controller;
}

TEST(AnimatorControllerTest, RejectsEntriesThatCannotWork) {
    struct Case {
        const char* what;
        // Returns whether the controller took the entry. AddLayer hands back an index instead, so
        // its case turns that into a bool with >= 0.
        std::function<bool(AnimatorController&)> add;
    };
    const Case cases[] = {
        {"duplicate state", [](auto& c) { return c.AddState({.name = "Idle"}); }},
        {"state on a missing layer", [](auto& c) { return c.AddState({.name = "Run"}, 3); }},
        {"duplicate parameter", [](auto& c) { return c.AddFloat("HasTarget"); }},
        {"duplicate layer", [](auto& c) { return c.AddLayer("Base") >= 0; }},
        {"unknown default", [](auto& c) { return c.SetDefaultState("Run"); }},
        {"from unknown state", [](auto& c) { return c.AddTransition("Run", {.destination = "Idle"}); }},
        {"to unknown state", [](auto& c) { return c.AddTransition("Idle", {.destination = "Run"}); }},
        {"unknown parameter",
         [](auto& c) {
             return c.AddTransition("Idle", {.destination = "Attack", .conditions = {{"Nope"}}});
         }},
        {"IsTrue on an int",
         [](auto& c) {
             return c.AddAnyStateTransition({.destination = "Attack", .conditions = {{"IdleAnim"}}});
         }},
        {"Above on a bool",
         [](auto& c) {
             return c.AddAnyStateTransition(
                 {.destination = "Attack", .conditions = {{"HasTarget", ConditionMode::Above}}});
         }},
        {"EqualTo on a float",
         [](auto& c) {
             // Equality is refused for floats, although the same mode is accepted for ints.
             return c.AddAnyStateTransition(
                 {.destination = "Attack", .conditions = {{"AttackBlend", ConditionMode::EqualTo}}});
         }},
        {"IsFalse on a trigger",
         [](auto& c) {
             return c.AddAnyStateTransition(
                 {.destination = "Attack", .conditions = {{"Attack", ConditionMode::IsFalse}}});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AnimatorController controller = Sample();
        // Created after Sample, so what it holds comes from the refused call alone.
        LogCapture log;
        EXPECT_FALSE(c.add(controller));
        EXPECT_FALSE(log.Entries().empty());
        // A refused entry leaves no trace: still two states, no any-state rule, and nothing in
        // transitions[0], the rules that leave Idle.
        EXPECT_EQ(controller.Layers()[0].states.size(), 2u);
        EXPECT_TRUE(controller.Layers()[0].anyStateTransitions.empty());
        EXPECT_TRUE(controller.Layers()[0].transitions[0].empty());
    }
}

TEST(AnimatorControllerTest, StatesAreStoredInTimeOrderWithTheirHash) {
    AnimatorController controller = Sample();
    // Keys and events come in out of order and outside 0 to 1. The key at -2.0 is clamped to 0.0
    // and moves to the front with its value; the event at 1.5 becomes 1.0 and ends up last.
    ASSERT_TRUE(controller.AddState({.name = "Outro",
                                     .length = 0.3f,
                                     .scale = {.keys = {{1.0f, glm::vec3(0.0f)}, {-2.0f, glm::vec3(1.0f)}}},
                                     .events = {{1.5f, "Done"}, {0.5f, "Half"}}}));
    const LayerSpec& layer = controller.Layers()[0];
    const int index = controller.FindState(0, AnimationNameHash("Outro"));
    ASSERT_EQ(index, 2);
    const StateSpec& outro = layer.states[static_cast<std::size_t>(index)];
    EXPECT_EQ(outro.hash, AnimationNameHash("Outro"));
    EXPECT_EQ(outro.scale.keys.front().time, 0.0f);
    EXPECT_EQ(outro.scale.keys.front().value, glm::vec3(1.0f));
    EXPECT_EQ(outro.events.front().name, "Half");
    EXPECT_EQ(outro.events.back().time, 1.0f);

    EXPECT_EQ(layer.defaultState, 0);
    EXPECT_TRUE(controller.SetDefaultState("Outro"));
    EXPECT_EQ(controller.Layers()[0].defaultState, 2);
    EXPECT_NE(AnimationNameHash("Idle"), AnimationNameHash("Idle2"));
}

TEST(AnimatorControllerTest, ATransitionWithoutConditionsLeavesAtTheEnd) {
    AnimatorController controller = Sample();
    ASSERT_TRUE(controller.AddTransition("Attack", {.destination = "Idle", .fadeSeconds = 0.1f}));
    // The outer index is the source state, 1 for Attack. With neither a condition nor an exit time
    // given, the rule gets exit time 1.0, the end of the clip.
    const auto& rule = controller.Layers()[0].transitions[1].front();
    EXPECT_EQ(rule.destination, 0);
    EXPECT_EQ(rule.exitTime, 1.0f);
}

} // namespace
} // namespace eng

/*
 * Checks which lifecycle callbacks a component receives, and in what order, as objects are
 * activated, deactivated, reparented or built in a batch, and as components are disabled or throw.
 * The fixture pairs one trace with one engine: probes append strings such as "update:p" to the
 * trace, and the tests compare it with an exact ordered list. Clearing the trace after setup
 * leaves only the entries caused by the step being tested.
 */
#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"
#include "tests/engine/core/Probe.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

namespace eng {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::Probe;
using testing::Trace;

class ComponentLifecycleTest : public ::testing::Test {
protected:
    // Runs one frame on an empty trace and returns a copy of what was recorded. Entries made
    // before the call are lost, so compare them first.
    Trace Frame() {
        trace.clear();
        engine.RunFrame(0.01);
        return trace;
    }

    Trace trace; // outlives the engine, whose teardown still calls back
    Engine engine;
};

TEST_F(ComponentLifecycleTest, DeactivationDisablesTheSubtreeAndActivationResumesWithoutSecondFirstFrame) {
    Object& parent = Object::Create("parent");
    parent.AddComponent<Probe>(trace, "p");
    Object::Create("child", &parent).AddComponent<Probe>(trace, "c");
    // Uses up the one-time first-frame callbacks, so a "first:" entry after reactivation would be
    // a repeat.
    engine.RunFrame(0.01);

    trace.clear();
    parent.SetActive(false);
    EXPECT_THAT(trace, ElementsAre("disable:p", "disable:c"));
    EXPECT_FALSE(parent.GetChild(0)->ActiveInHierarchy());
    // The child's own flag stays set; it is inactive only through its parent.
    EXPECT_TRUE(parent.GetChild(0)->ActiveSelf());
    EXPECT_THAT(Frame(), IsEmpty());

    trace.clear();
    parent.SetActive(true);
    EXPECT_THAT(trace, ElementsAre("enable:p", "enable:c"));
    EXPECT_THAT(Frame(), ElementsAre("update:p", "update:c", "late:p", "late:c"));
}

TEST_F(ComponentLifecycleTest, ComponentOnInactiveObjectIsCreatedOnFirstActivation) {
    Object& parent = Object::Create("parent");
    parent.SetActive(false);
    Object& child = Object::Create("child", &parent);
    child.AddComponent<Probe>(trace, "c");
    EXPECT_THAT(trace, IsEmpty());
    EXPECT_THAT(Frame(), IsEmpty());

    parent.SetActive(true);
    EXPECT_THAT(trace, ElementsAre("create:c", "enable:c"));
    EXPECT_THAT(Frame(), ElementsAre("first:c", "update:c", "late:c"));
}

TEST_F(ComponentLifecycleTest, DisabledComponentGetsNoFrameCallbacksUntilEnabled) {
    Object& object = Object::Create("o");
    Probe& probe = object.AddComponent<Probe>(trace, "p");
    probe.SetEnabled(false);
    // Create and enable already ran inside AddComponent. The first-frame callback is still owed
    // and arrives only after re-enabling.
    EXPECT_THAT(trace, ElementsAre("create:p", "enable:p", "disable:p"));
    EXPECT_THAT(Frame(), IsEmpty());

    probe.SetEnabled(true);
    EXPECT_THAT(Frame(), ElementsAre("first:p", "update:p", "late:p"));
    EXPECT_TRUE(probe.IsActiveAndEnabled());
}

TEST_F(ComponentLifecycleTest, CreationBatchDefersCreationUntilTheBuilderReturns) {
    // seenAtCreate tells three outcomes apart: -1 if OnCreate never ran, 0 if it ran before speed
    // was set, 7 if it ran afterwards.
    struct Configured : Component {
        int speed = 0;
        int seenAtCreate = -1;
        void OnCreate() override { seenAtCreate = speed; }
    };
    Object* built = nullptr;
    {
        // The inner scope matters: creation callbacks are held back until this guard is destroyed
        // at the closing brace.
        CreationBatch batch;
        built = &Object::Create("unit");
        built->AddComponent<Configured>().speed = 7;
        built->AddComponent<Probe>(trace, "p");
        EXPECT_THAT(trace, IsEmpty());
    }
    EXPECT_EQ(built->GetComponent<Configured>()->seenAtCreate, 7);
    EXPECT_THAT(trace, ElementsAre("create:p", "enable:p"));
}

TEST_F(ComponentLifecycleTest, ReparentingNotifiesMovedObjectAndBothParents) {
    Object& left = Object::Create("left");
    Object& right = Object::Create("right");
    Object& item = Object::Create("item", &left);
    left.AddComponent<Probe>(trace, "left");
    right.AddComponent<Probe>(trace, "right");
    item.AddComponent<Probe>(trace, "item");
    trace.clear();
    item.SetParent(&right);
    // Expected order is the moved object, then its old parent, then its new one.
    EXPECT_THAT(trace, ElementsAre("hierarchy:item", "hierarchy:left", "hierarchy:right"));
}

TEST_F(ComponentLifecycleTest, MovingUnderAnInactiveParentDisables) {
    Object& hidden = Object::Create("hidden");
    hidden.SetActive(false);
    Object& item = Object::Create("item");
    item.AddComponent<Probe>(trace, "item");
    trace.clear();
    item.SetParent(&hidden, false);
    // The list must match exactly, so a hierarchy entry here would fail the test.
    EXPECT_THAT(trace, ElementsAre("disable:item"));
    EXPECT_FALSE(item.ActiveInHierarchy());
}

TEST_F(ComponentLifecycleTest, ThrowingCallbackIsLoggedAndTheFrameGoesOn) {
    struct Thrower : Component {
        void OnUpdate() override { throw std::runtime_error("boom"); }
    };
    LogCapture capture;
    Object::Create("bad").AddComponent<Thrower>();
    Object::Create("good").AddComponent<Probe>(trace, "g");
    // Takes "first:g" out of the way. The thrower throws in this frame and again in the next.
    engine.RunFrame(0.01);
    EXPECT_THAT(Frame(), ElementsAre("update:g", "late:g"));
    EXPECT_TRUE(capture.Contains("boom", LogLevel::Error));
}

} // namespace
} // namespace eng

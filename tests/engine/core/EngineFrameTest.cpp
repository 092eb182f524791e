/*
 * Checks the order of work inside a frame: phases, component callbacks, registered systems,
 * first-frame callbacks and deferred destruction. Probes and phase-tracing systems write into one
 * shared trace, so their relative order can be compared as a single list. Tests usually run a
 * frame before tracing starts, which gets the first-frame callbacks out of the way. The later
 * tests cover delayed destruction, scene ownership, system ordering and startup hooks through
 * handles, root lists and counters.
 */
#include "engine/core/Engine.hpp"
#include "engine/core/Object.hpp"
#include "engine/time/Time.hpp"
#include "tests/engine/core/Probe.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

namespace eng {
namespace {

using ::testing::ElementsAre;
using testing::Probe;
using testing::Trace;

class EngineFrameTest : public ::testing::Test {
protected:
    // A system in every phase that writes its name into the trace.
    void TracePhases() {
        // Walks the enum by number, which relies on the phases being contiguous from 0 up to
        // COUNT.
        for (int p = 0; p < static_cast<int>(Phase::COUNT); ++p) {
            const Phase phase = static_cast<Phase>(p);
            // The lambda copies phase because it runs long after this loop iteration has ended.
            // Order 100 places it behind systems with lower numbers, and in the expected traces a
            // phase's name follows the component callbacks of that phase.
            engine.AddSystem(
                phase, "trace", [this, phase] { trace.emplace_back(PhaseName(phase)); }, 100);
        }
    }

    Trace trace; // outlives the engine, whose teardown still calls back
    Engine engine;
};

// Runs a callback from OnUpdate once.
class Actor : public Component {
public:
    explicit Actor(std::function<void(Actor&)> act) : m_act(std::move(act)) {}
    void OnUpdate() override {
        // The exchange empties m_act before the call, so later updates do nothing. The running
        // closure lives in the temporary until the call returns.
        if (m_act) std::exchange(m_act, nullptr)(*this);
    }

private:
    std::function<void(Actor&)> m_act;
};

TEST_F(EngineFrameTest, PhasesAndComponentCallbacksRunInFrameOrder) {
    Object::Create("probe").AddComponent<Probe>(trace, "p").traceFixedSteps = true;
    // Runs before the phase systems are added, so "first:p" is spent and does not show up in the
    // compared frame.
    engine.RunFrame(0.02);
    TracePhases();
    trace.clear();

    engine.RunFrame(0.02); // two fixed steps of 0.01
    // Fixed callbacks, FixedStep systems and PhysicsStep repeat as a group for each step, before
    // Input runs.
    EXPECT_THAT(trace,
                ElementsAre("PlatformMessages", "fixed:p", "FixedStep", "PhysicsStep", "fixed:p", "FixedStep",
                            "PhysicsStep", "Input", "PreUpdate", "update:p", "Update", "Routines", "late:p",
                            "LateUpdate", "Render", "EndOfFrame", "Destruction", "SceneLoads"));
    EXPECT_EQ(engine.CurrentPhase(), Phase::Idle);
}

TEST_F(EngineFrameTest, CreationIsSynchronousAndFirstFrameWaitsForTheCreatorToReturn) {
    // The marker pushed after AddComponent shows that create and enable happen inside that call,
    // not later in the frame.
    Object::Create("spawner").AddComponent<Actor>([this](Actor&) {
        Object::Create("child").AddComponent<Probe>(trace, "c");
        trace.push_back("creator returns");
    });
    TracePhases();
    engine.RunFrame(0.01);
    // The child is created in the middle of the update phase, so it gets no "update:c" in this
    // frame. Its first-frame callback comes after SceneLoads, and normal updates start with the
    // next frame.
    EXPECT_THAT(trace,
                ElementsAre("PlatformMessages", "FixedStep", "PhysicsStep", "Input", "PreUpdate", "create:c",
                            "enable:c", "creator returns", "Update", "Routines", "LateUpdate", "Render",
                            "EndOfFrame", "Destruction", "SceneLoads", "first:c"));
    trace.clear();
    engine.RunFrame(0.01);
    EXPECT_THAT(trace, ::testing::Contains("update:c"));
    EXPECT_THAT(trace, ::testing::Not(::testing::Contains("first:c")));
}

TEST_F(EngineFrameTest, FirstFrameRunsAtStartOfUpdatesForObjectsCreatedBetweenFrames) {
    // Marks the end of PreUpdate, so the trace shows that "first:a" comes after it and directly
    // before "update:a".
    engine.AddSystem(Phase::PreUpdate, "pre", [this] { trace.push_back("pre"); });
    Object::Create("a").AddComponent<Probe>(trace, "a");
    trace.clear();
    engine.RunFrame(0.01);
    EXPECT_THAT(trace, ElementsAre("pre", "first:a", "update:a", "late:a"));
}

TEST_F(EngineFrameTest, DestroyIsDeferredButHandlesReadEmptyAtOnce) {
    Object& victim = Object::Create("victim");
    victim.AddComponent<Probe>(trace, "v");
    Object::Create("child", &victim).AddComponent<Probe>(trace, "vc");
    const Handle<Object> victimHandle(victim);
    const Handle<Probe> childProbe(victim.GetChild(0)->GetComponent<Probe>());
    bool emptyInLaterCallback = false;
    // Spends the first-frame callbacks of victim and child before the traced frame.
    engine.RunFrame(0.01);
    // Created after the victim, so the victim and its child still get their update before the
    // destroy request is made.
    Object& killer = Object::Create("killer");
    killer.AddComponent<Actor>([&](Actor&) {
        Destroy(victimHandle.Get());
        trace.push_back("destroy requested");
    });
    // Reads the handle in the same frame, after the destroy request.
    struct Watcher : Component {
        std::function<void()> late;
        // Calls late without checking it, and an empty std::function throws, so late must be set
        // before the next frame.
        void OnLateUpdate() override { late(); }
    };
    killer.AddComponent<Watcher>().late = [&] {
        // Covers the destroyed object, a component on its child, and lookup by name, all before
        // the Destruction phase has run.
        emptyInLaterCallback = !victimHandle && !childProbe && Object::Find("victim") == nullptr;
    };
    TracePhases();
    trace.clear();

    engine.RunFrame(0.01);
    EXPECT_TRUE(emptyInLaterCallback);
    // There is no "late:v" or "late:vc": callbacks stop at the request. The disable and destroy
    // pairs wait for the Destruction phase and go parent first, then child.
    EXPECT_THAT(trace, ElementsAre("PlatformMessages", "FixedStep", "PhysicsStep", "Input", "PreUpdate",
                                   "update:v", "update:vc", "destroy requested", "Update", "Routines",
                                   "LateUpdate", "Render", "EndOfFrame", "disable:v", "destroy:v",
                                   "disable:vc", "destroy:vc", "Destruction", "SceneLoads"));
    EXPECT_TRUE(killer.GetComponent<Watcher>() != nullptr);
}

TEST_F(EngineFrameTest, ComponentCanDestroyItselfAndItsObjectInsideItsOwnUpdate) {
    // Destroys either itself or its whole object from inside its own update. It stays unarmed for
    // the first frame, so only the second frame contains the request.
    struct SelfDestroyer : Probe {
        using Probe::Probe;
        bool ownObject = false;
        bool armed = false;
        void OnUpdate() override {
            Probe::OnUpdate();
            if (!armed) return;
            if (ownObject) {
                Destroy(&Owner());
            } else {
                Destroy(this);
            }
            // Still touches members after Destroy, which works because the request only marks the
            // target and removal comes later in the frame.
            Add(IsDestroyed() ? "marked" : "alive");
        }
    };
    Object& a = Object::Create("a");
    a.AddComponent<SelfDestroyer>(trace, "a");
    a.AddComponent<Probe>(trace, "a2");
    Object& b = Object::Create("b");
    b.AddComponent<SelfDestroyer>(trace, "b").ownObject = true;
    b.AddComponent<Probe>(trace, "b2");
    engine.RunFrame(0.01);
    a.GetComponent<SelfDestroyer>()->armed = b.GetComponent<SelfDestroyer>()->armed = true;
    trace.clear();

    engine.RunFrame(0.01);
    // "a" keeps its other component; all of "b" goes. Nothing runs after the request.
    EXPECT_THAT(trace,
                ElementsAre("update:a", "marked:a", "update:a2", "update:b", "marked:b", "late:a2",
                            "disable:a", "destroy:a", "disable:b", "destroy:b", "disable:b2", "destroy:b2"));
    EXPECT_EQ(Object::Find("b"), nullptr);
    // Stops the test here if the count is wrong. The destroyed component must have left the list
    // while "a2" stays.
    ASSERT_EQ(a.Components().size(), 1u);
    trace.clear();
    engine.RunFrame(0.01);
    EXPECT_THAT(trace, ElementsAre("update:a2", "late:a2"));
}

TEST_F(EngineFrameTest, DelayedDestroyWaitsForScaledTime) {
    Object& doomed = Object::Create("doomed");
    const Handle<Object> handle(doomed);
    Destroy(&doomed, 0.1f);
    // Nine frames of 0.01 add up to 0.09, short of the 0.1 delay; the tenth frame reaches it.
    engine.RunFrames(9, 0.01);
    EXPECT_TRUE(handle);
    engine.RunFrame(0.01);
    EXPECT_FALSE(handle);

    Object& paused = Object::Create("paused");
    const Handle<Object> pausedHandle(paused);
    Destroy(&paused, 0.05f);
    Time::SetTimeScale(0.0f);
    // At time scale 0 even 100 frames add no scaled time, so the 0.05 delay does not advance.
    engine.RunFrames(100, 0.01);
    EXPECT_TRUE(pausedHandle);
    Time::SetTimeScale(1.0f);
    // Five frames at normal scale supply the whole 0.05.
    engine.RunFrames(5, 0.01);
    EXPECT_FALSE(pausedHandle);
}

TEST_F(EngineFrameTest, DestroyCallbacksMayDestroyMoreInTheSameFrame) {
    struct Chain : Component {
        Handle<Object> next;
        // Requests another destruction while the current one is being carried out; the single
        // frame below must handle both objects.
        void OnDestroy() override { Destroy(next.Get()); }
    };
    Object& first = Object::Create("first");
    Object& second = Object::Create("second");
    first.AddComponent<Chain>().next = second;
    const Handle<Object> secondHandle(second);
    Destroy(&first);
    engine.RunFrame(0.01);
    EXPECT_FALSE(secondHandle);
    EXPECT_TRUE(engine.Roots().empty());
}

TEST_F(EngineFrameTest, ScenesAndPersistence) {
    engine.SetDefaultScene("Menu");
    Object& menu = Object::Create("menu");
    Object& keeper = Object::Create("keeper");
    // Persistence is set on the child, yet the check below expects it on the root, so it applies
    // to the whole tree.
    Object::Create("keeperChild", &keeper).SetPersistent(true);
    Object& level = engine.CreateObjectInScene("level", "Level1");
    // No scene is named here; the child takes "Level1" from its parent instead of the default
    // "Menu".
    Object& levelChild = Object::Create("levelChild", &level);
    EXPECT_EQ(levelChild.Scene(), "Level1");
    EXPECT_TRUE(keeper.IsPersistent());

    const Handle<Object> menuHandle(menu), keeperHandle(keeper), levelHandle(level);
    engine.DestroySceneObjects("Level1", true);
    EXPECT_TRUE(menuHandle);
    EXPECT_FALSE(levelHandle);

    engine.DestroyAllNonPersistent(false);
    EXPECT_FALSE(menuHandle);
    EXPECT_TRUE(keeperHandle);
    engine.RunFrame(0.01);
    // An assertion, because the next line indexes the first root.
    ASSERT_EQ(engine.Roots().size(), 1u);
    EXPECT_EQ(engine.Roots()[0]->Name(), "keeper");
}

TEST_F(EngineFrameTest, SystemsRunByOrderAndCanBeRemoved) {
    // Registered in the order late, early, plain, but run by number: -5, then the default order,
    // then 5. The id is kept for removal.
    const SystemId late = engine.AddSystem(
        Phase::Update, "late", [this] { trace.push_back("late"); }, 5);
    engine.AddSystem(
        Phase::Update, "early", [this] { trace.push_back("early"); }, -5);
    engine.AddSystem(Phase::Update, "plain", [this] { trace.push_back("plain"); });
    engine.RunFrame(0.01);
    EXPECT_THAT(trace, ElementsAre("early", "plain", "late"));
    engine.RemoveSystem(late);
    trace.clear();
    engine.RunFrame(0.01);
    EXPECT_THAT(trace, ElementsAre("early", "plain"));
}

TEST_F(EngineFrameTest, StartupHooksRunOnceBeforeTheFirstFrame) {
    int runs = 0;
    // The hook is registered on the class rather than on this engine and captures a local by
    // reference, so it has to be cleared before the test returns. The engine already exists at
    // this point, which shows that hooks wait for the first frame.
    Engine::RegisterStartupHook("count", [&] { ++runs; });
    engine.RunFrames(3, 0.01);
    Engine::ClearStartupHooks();
    EXPECT_EQ(runs, 1);
}

} // namespace
} // namespace eng

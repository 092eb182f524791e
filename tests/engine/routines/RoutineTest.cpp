/*
 * Steps a real Engine by hand to check when each kind of wait resumes a routine, what stops a
 * routine and when its coroutine frame is freed. StartRoutine runs the body at once up to its
 * first co_await, and later RunFrame calls resume it. Routines report through references and
 * pointers to the test's locals: a log, a counter, or a flag that FrameGuard sets as the frame
 * dies. Those locals must therefore outlive every use the routine makes of them.
 */
#include "engine/routines/Routine.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"
#include "engine/routines/RoutineRunner.hpp"
#include "engine/time/Time.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace eng {
namespace {

using ::testing::ElementsAre;

struct Host : Component {};

// Sets a flag when the routine frame holding it is destroyed.
struct FrameGuard {
    bool* destroyed;
    // As a local of the coroutine, the guard is destroyed both when the body ends and when a
    // suspended frame is thrown away, so one flag covers finishing and stopping.
    ~FrameGuard() { *destroyed = true; }
};

// What the engine reported at the moment a wait resumed, copied at once because later frames
// change it.
struct Resumed {
    std::uint64_t frame = 0;
    Phase phase = Phase::Idle;
    bool inFixedStep = false;
};

class RoutineTest : public ::testing::Test {
protected:
    Host& MakeHost(const char* name = "host") { return Object::Create(name).AddComponent<Host>(); }

    Engine engine;
};

// Takes the factory by value so that it lives in the coroutine frame across the wait. The caller's
// optional stays empty until the wait resumes, which is how a wait that does not end is
// recognised.
template <class Awaitable> Routine AwaitOnce(std::function<Awaitable()> make, std::optional<Resumed>& out) {
    co_await make();
    out = Resumed{Time::FrameCount(), Engine::Current()->CurrentPhase(), Time::InFixedStep()};
}

TEST_F(RoutineTest, EachWaitResumesInItsPhaseAtTheExpectedFrame) {
    bool flag = false;
    struct Case {
        const char* name;
        float timeScale;
        std::function<Routine(std::optional<Resumed>&)> start;
        std::uint64_t frame; // frames after the start; 0: never within 200 frames
        Phase phase;
    };
    // Wraps a factory of any awaitable type in a function of the one type Case::start can hold, so
    // different waits share a table. The awaitable itself is built only when the routine runs,
    // after the case has set its time scale.
    const auto wait = [](auto make) {
        return [make](std::optional<Resumed>& out) { return AwaitOnce<decltype(make())>(make, out); };
    };
    // Frames last 0.01 s, so 0.1 s takes 10 frames at scale 1 and 20 at scale 0.5. At scale 0 the
    // scaled wait stays put while the real one still takes 10. The flag rises during Update of
    // frame start + 3, and the condition waits see it in the Routines phase of that same frame.
    const std::vector<Case> cases{
        {"next frame", 1.0f, wait([] { return NextFrame(); }), 1, Phase::Routines},
        {"scaled seconds", 1.0f, wait([] { return WaitSeconds(0.1); }), 10, Phase::Routines},
        {"scaled seconds at half speed", 0.5f, wait([] { return WaitSeconds(0.1); }), 20, Phase::Routines},
        {"scaled seconds while paused", 0.0f, wait([] { return WaitSeconds(0.1); }), 0, Phase::Routines},
        {"real seconds while paused", 0.0f, wait([] { return WaitRealSeconds(0.1); }), 10, Phase::Routines},
        {"until", 1.0f, wait([&] { return WaitUntil([&] { return flag; }); }), 3, Phase::Routines},
        {"while", 1.0f, wait([&] { return WaitWhile([&] { return !flag; }); }), 3, Phase::Routines},
        {"end of frame", 1.0f, wait([] { return EndOfFrame(); }), 1, Phase::EndOfFrame},
        {"next fixed step", 1.0f, wait([] { return NextFixedStep(); }), 1, Phase::FixedStep},
        {"next fixed step while paused", 0.0f, wait([] { return NextFixedStep(); }), 0, Phase::FixedStep},
    };
    for (const Case& c : cases) {
        engine.RunFrame(0.01);
        Host& host = MakeHost();
        Time::SetTimeScale(c.timeScale);
        flag = false;
        const std::uint64_t start = Time::FrameCount();
        const SystemId raise =
            engine.AddSystem(Phase::Update, "raise", [&] { flag = Time::FrameCount() >= start + 3; });
        std::optional<Resumed> resumed;
        host.StartRoutine(c.start(resumed));
        // The limit ends the loop for waits that must not resume; the longest expected wait is 20
        // frames.
        for (int i = 0; i < 200 && !resumed; ++i)
            engine.RunFrame(0.01);
        if (c.frame == 0) {
            EXPECT_FALSE(resumed) << c.name;
        } else if (!resumed) {
            ADD_FAILURE() << c.name << " never resumed";
        } else {
            EXPECT_EQ(resumed->frame - start, c.frame) << c.name;
            EXPECT_EQ(resumed->phase, c.phase) << c.name;
            EXPECT_EQ(resumed->inFixedStep, c.phase == Phase::FixedStep) << c.name;
        }
        // The system refers to this pass's start variable, so it has to go before the pass ends.
        engine.RemoveSystem(raise);
        Time::SetTimeScale(1.0f);
        // In the paused cases the routine is still waiting and holds a reference to resumed.
        // Destroying its owner ends it before that local disappears.
        Destroy(&host.Owner());
    }
}

// Has no end of its own, so whatever finishes it comes from outside. Pass a flag to learn when the
// frame is destroyed.
Routine Steps(std::vector<std::string>& log, bool* destroyed = nullptr) {
    // Declared before the guard, and so destroyed after it: the guard's pointer is still valid
    // when its destructor writes.
    bool unused = false;
    FrameGuard guard{destroyed ? destroyed : &unused};
    log.push_back("start");
    for (int i = 1;; ++i) {
        co_await NextFrame();
        log.push_back("step " + std::to_string(i));
    }
}

TEST_F(RoutineTest, StartingRunsUpToTheFirstWait) {
    std::vector<std::string> log;
    const RoutineHandle handle = MakeHost().StartRoutine(Steps(log));
    EXPECT_THAT(log, ElementsAre("start"));
    EXPECT_TRUE(handle);
    engine.RunFrames(2, 0.01);
    EXPECT_THAT(log, ElementsAre("start", "step 1", "step 2"));
}

TEST_F(RoutineTest, OwnerStopsItsRoutinesAtOnceAndTheirFramesAreDestroyed) {
    struct Case {
        const char* name;
        std::function<void(Host&, const RoutineHandle&)> stop;
    };
    const std::vector<Case> cases{
        {"destroy component", [](Host& host, const RoutineHandle&) { Destroy(&host); }},
        {"destroy object", [](Host& host, const RoutineHandle&) { Destroy(&host.Owner()); }},
        {"deactivate parent",
         [](Host& host, const RoutineHandle&) {
             // Only the new parent is switched off, so the host becomes inactive through the
             // hierarchy and not by a call on itself.
             Object& parent = Object::Create("parent");
             host.Owner().SetParent(&parent);
             parent.SetActive(false);
         }},
        {"stop by handle", [](Host& host, const RoutineHandle& handle) { host.StopRoutine(handle); }},
        {"stop all", [](Host& host, const RoutineHandle&) { host.StopAllRoutines(); }},
    };
    for (const Case& c : cases) {
        std::vector<std::string> log;
        bool destroyed = false;
        Host& host = MakeHost();
        const RoutineHandle handle = host.StartRoutine(Steps(log, &destroyed));
        engine.RunFrame(0.01);
        c.stop(host, handle);
        // Checked before another frame runs: the routine must be gone when the stopping call
        // returns, even where an object or component is being destroyed.
        EXPECT_TRUE(destroyed) << c.name;
        EXPECT_FALSE(handle) << c.name;
        // A routine that was still alive would add steps 2 to 4 here.
        engine.RunFrames(3, 0.01);
        EXPECT_THAT(log, ElementsAre("start", "step 1")) << c.name;
        // Some cases leave the host or its parent behind; clearing them keeps the next case
        // separate.
        engine.DestroyAllNonPersistent(true);
    }
    EXPECT_EQ(RoutineRunner::LiveCount(), 0u);
}

TEST_F(RoutineTest, ReactivatedOwnerDoesNotResumeOldRoutinesAndInactiveOwnerCannotStartOne) {
    LogCapture capture;
    std::vector<std::string> log;
    Host& host = MakeHost();
    host.StartRoutine(Steps(log));
    // Deactivation ends the first routine for good rather than pausing it.
    host.Owner().SetActive(false);
    const RoutineHandle refused = host.StartRoutine(Steps(log));
    EXPECT_FALSE(refused);
    EXPECT_TRUE(capture.Contains("inactive", LogLevel::Warning));
    host.Owner().SetActive(true);
    engine.RunFrames(2, 0.01);
    // One "start" proves both halves: the refused routine did not run even to its first wait, and
    // the old one made no step after reactivation.
    EXPECT_THAT(log, ElementsAre("start"));
}

Routine Child(std::vector<std::string>& log, bool& destroyed) {
    FrameGuard guard{&destroyed};
    log.push_back("child start");
    co_await NextFrame();
    co_await NextFrame();
    log.push_back("child end");
}

Routine Parent(std::vector<std::string>& log, bool& childDestroyed) {
    log.push_back("parent start");
    // The child starts inside this expression, without waiting for a frame, and the parent stays
    // suspended until the child has finished.
    co_await Child(log, childDestroyed);
    log.push_back("parent after child");
    co_await NextFrame();
    log.push_back("parent end");
}

TEST_F(RoutineTest, NestedRoutineRunsToCompletionInsideItsParent) {
    std::vector<std::string> log;
    bool childDestroyed = false;
    const RoutineHandle handle = MakeHost().StartRoutine(Parent(log, childDestroyed));
    EXPECT_THAT(log, ElementsAre("parent start", "child start"));
    // The child's second wait ends in frame 2, and the parent continues within that same frame, so
    // nesting costs no extra frame.
    engine.RunFrames(2, 0.01);
    EXPECT_THAT(log, ElementsAre("parent start", "child start", "child end", "parent after child"));
    // The child's frame is freed as soon as it completes, although the parent is still waiting.
    EXPECT_TRUE(childDestroyed);
    engine.RunFrame(0.01);
    EXPECT_EQ(log.back(), "parent end");
    EXPECT_FALSE(handle);
}

TEST_F(RoutineTest, StoppingTheParentStopsTheChild) {
    std::vector<std::string> log;
    bool childDestroyed = false;
    Host& host = MakeHost();
    const RoutineHandle handle = host.StartRoutine(Parent(log, childDestroyed));
    // One frame brings the child to its second wait, so the stop finds both routines suspended.
    engine.RunFrame(0.01);
    host.StopRoutine(handle);
    EXPECT_TRUE(childDestroyed);
    engine.RunFrames(3, 0.01);
    EXPECT_THAT(log, ElementsAre("parent start", "child start"));
}

Routine Thrower(int& after) {
    co_await NextFrame();
    throw std::runtime_error("bad routine");
    ++after;
}

Routine AwaitsThrower(int& after) {
    co_await Thrower(after);
    // Reached only if the child's exception were swallowed at the co_await; it must pass through
    // and end this routine too.
    ++after;
}

TEST_F(RoutineTest, ExceptionEndsTheRoutineAndItsParentsAndIsLogged) {
    LogCapture capture;
    int after = 0;
    Host& host = MakeHost();
    const RoutineHandle plain = host.StartRoutine(Thrower(after));
    const RoutineHandle nested = host.StartRoutine(AwaitsThrower(after));
    std::vector<std::string> log;
    // Shares the runner with the two failing routines and must survive them: an exception ends its
    // own chain and nothing else.
    const RoutineHandle healthy = host.StartRoutine(Steps(log));
    engine.RunFrames(2, 0.01);
    EXPECT_FALSE(plain);
    EXPECT_FALSE(nested);
    EXPECT_TRUE(healthy);
    EXPECT_EQ(after, 0);
    EXPECT_TRUE(capture.Contains("bad routine", LogLevel::Error));
}

TEST_F(RoutineTest, RoutineMayStopItselfOrDestroyItsOwner) {
    struct Case {
        const char* name;
        std::function<void(Host&)> act;
    };
    for (const Case& c : std::vector<Case>{{"stop all", [](Host& h) { h.StopAllRoutines(); }},
                                           {"destroy owner", [](Host& h) { Destroy(&h.Owner()); }},
                                           {"destroy immediately", [](Host& h) { DestroyImmediate(&h); }}}) {
        int resumes = 0;
        bool destroyed = false;
        Host& host = MakeHost();
        // Everything comes in as a parameter instead of a capture, because a coroutine lambda's
        // captures live in the lambda object and not in the coroutine frame.
        auto routine = [](Host& h, const Case& c, int& resumes, bool& destroyed) -> Routine {
            FrameGuard guard{&destroyed};
            co_await NextFrame();
            ++resumes;
            // The routine is ended while its own code is still running, and h may be destroyed by
            // this call. The frame has to last until the next suspension, and the body must not
            // use h again.
            c.act(h);
            co_await NextFrame();
            ++resumes;
        };
        host.StartRoutine(routine(host, c, resumes, destroyed));
        engine.RunFrames(3, 0.01);
        // A count of 2 would mean the routine was resumed after it had been stopped.
        EXPECT_EQ(resumes, 1) << c.name;
        EXPECT_TRUE(destroyed) << c.name;
        engine.DestroyAllNonPersistent(true);
    }
}

TEST_F(RoutineTest, RunnerRoutinesBelongToNoObjectAndSurviveSceneTeardown) {
    std::vector<std::string> log;
    // Started on the runner itself, so destroying scene objects does not touch it; here StopAll
    // ends it.
    const RoutineHandle handle = RoutineRunner::Start(Steps(log));
    engine.DestroyAllNonPersistent(true);
    engine.RunFrame(0.01);
    EXPECT_THAT(log, ElementsAre("start", "step 1"));
    RoutineRunner::StopAll();
    EXPECT_FALSE(handle);
    EXPECT_EQ(RoutineRunner::LiveCount(), 0u);
}

TEST(RoutineEngineTest, UnfinishedRoutinesAreReleasedWithTheEngine) {
    // The flags and the log stand outside the engine's block because the guards write to the flags
    // while the engine is being destroyed.
    bool runnerDestroyed = false;
    bool ownedDestroyed = false;
    std::vector<std::string> log;
    {
        Engine engine;
        RoutineRunner::Start(Steps(log, &runnerDestroyed));
        Object::Create("host").AddComponent<Host>().StartRoutine(Steps(log, &ownedDestroyed));
        engine.RunFrame(0.01);
    }
    EXPECT_TRUE(runnerDestroyed);
    EXPECT_TRUE(ownedDestroyed);
}

} // namespace
} // namespace eng

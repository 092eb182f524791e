/*
 * Checks how work moves between threads through the dispatcher. RunOnMainThread queues an action
 * from any thread, and the next engine frame takes what is queued as one batch and runs it;
 * RunAsync goes the other way and runs an action on a worker. The frame tests first call Started,
 * because the dispatcher only exists once a frame has run.
 */
#include "kit/ZVCore/Threading/ActionsDispatcher.hpp"
#include "tests/support/CleanStatics.hpp"

#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"
#include "engine/events/StaticRegistry.hpp"
#include "engine/time/Time.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace ZVCore {
namespace {

using namespace std::chrono_literals;

using CleanStatics = eng::test::CleanStatics;

class ActionsDispatcherTest : public ::testing::Test {
protected:
    // The first frame runs the start-up hook that creates the dispatcher.
    ActionsDispatcher& Started() {
        engine.RunFrame(0.02);
        ActionsDispatcher* dispatcher = ActionsDispatcher::Instance();
        EXPECT_NE(dispatcher, nullptr);
        return *dispatcher;
    }

    // Declared before the engine, so it is constructed first and destroyed last, and the engine's
    // whole life falls between the two.
    CleanStatics clean;
    eng::Engine engine;
};

TEST_F(ActionsDispatcherTest, CreatesItsPersistentObjectOnceBeforeTheFirstFrame) {
    EXPECT_EQ(ActionsDispatcher::Instance(), nullptr);
    ActionsDispatcher& dispatcher = Started();

    EXPECT_EQ(dispatcher.Owner().Name(), "ActionsDispatcher");
    EXPECT_TRUE(dispatcher.Owner().IsPersistent());
    // A repeated call must leave the existing dispatcher in place; the extra frame gives a second
    // one time to appear before the count.
    ActionsDispatcher::Initialize();
    engine.RunFrame(0.02);
    EXPECT_EQ(eng::Object::FindAllOfType<ActionsDispatcher>().size(), 1u);
    EXPECT_EQ(ActionsDispatcher::Instance(), &dispatcher);
}

// Order is only promised within one thread. Actions of the two threads may interleave freely, so
// the checks follow each thread separately.
TEST_F(ActionsDispatcherTest, ActionsFromTwoThreadsRunInTheNextFrameInEachThreadsOrder) {
    ActionsDispatcher& dispatcher = Started();
    struct Ran {
        int thread;
        int index;
        std::uint64_t frame;
    };
    std::vector<Ran> ran; // written on the main thread only
    constexpr int PER_THREAD = 200;
    const auto post = [&](int thread) {
        for (int i = 0; i < PER_THREAD; ++i) {
            // The thread number and index are captured by value, as the action runs long after
            // this loop iteration has ended.
            dispatcher.RunOnMainThread([&ran, thread, i, &dispatcher] {
                ran.push_back({thread, i, eng::Time::FrameCount()});
                // Posted while the batch runs: waits for the following frame.
                if (i == 0)
                    dispatcher.RunOnMainThread([&ran, thread] {
                        // The index -1 marks a follow-up action, which keeps it apart from the
                        // numbered ones.
                        ran.push_back({thread, -1, eng::Time::FrameCount()});
                    });
            });
        }
    };
    std::thread first(post, 0);
    std::thread second(post, 1);
    // Joining first guarantees that all 400 actions are queued before the next frame, so one batch
    // has to hold them all.
    first.join();
    second.join();
    EXPECT_TRUE(ran.empty());

    engine.RunFrame(0.02);
    const std::uint64_t batchFrame = eng::Time::FrameCount();
    ASSERT_EQ(ran.size(), 2u * PER_THREAD);
    int next[2] = {0, 0};
    for (const Ran& entry : ran) {
        EXPECT_EQ(entry.frame, batchFrame);
        // Compares with the index this thread should reach next, then advances it. Thread 0 may
        // run 0, 1 while thread 1 is still at 0, but a skipped or repeated index fails.
        EXPECT_EQ(entry.index, next[entry.thread]++) << "thread " << entry.thread;
    }

    engine.RunFrame(0.02);
    // Only index 0 posts a follow-up, one for each thread, so the total grows from 400 to 402.
    ASSERT_EQ(ran.size(), 2u * PER_THREAD + 2);
    for (std::size_t i = 2u * PER_THREAD; i < ran.size(); ++i) {
        EXPECT_EQ(ran[i].index, -1);
        EXPECT_EQ(ran[i].frame, batchFrame + 1);
    }
}

// The hand-over count serves as the measure: idle frames leave it unchanged, and two actions
// waiting for the same frame raise it by one, not two.
TEST_F(ActionsDispatcherTest, AFrameWithNothingPostedTakesNoLock) {
    ActionsDispatcher& dispatcher = Started();
    const std::uint64_t before = dispatcher.HandOverCount();
    engine.RunFrames(5, 0.02);
    EXPECT_EQ(dispatcher.HandOverCount(), before);

    dispatcher.RunOnMainThread([] {});
    dispatcher.RunOnMainThread([] {});
    engine.RunFrames(3, 0.02);
    EXPECT_EQ(dispatcher.HandOverCount(), before + 1);
}

TEST_F(ActionsDispatcherTest, AThrowingActionIsLoggedAndTheRestOfItsBatchRunsOnce) {
    ActionsDispatcher& dispatcher = Started();
    eng::LogCapture log;
    std::vector<std::string> ran;
    dispatcher.RunOnMainThread([&] { ran.push_back("before"); });
    dispatcher.RunOnMainThread([] { throw std::runtime_error("bad action"); });
    dispatcher.RunOnMainThread([&] { ran.push_back("after"); });

    // One frame would run the batch; the other two would show a batch that is repeated after the
    // exception, as "before" would then appear twice.
    engine.RunFrames(3, 0.02);

    EXPECT_EQ(ran, (std::vector<std::string>{"before", "after"}));
    EXPECT_TRUE(log.Contains("bad action", eng::LogLevel::Error));
}

// Needs no engine or fixture, because RunAsync is static and does not depend on a frame.
TEST(ActionsDispatcherAsync, RunsTheActionOnAWorkerAndReturnsAtOnce) {
    std::promise<std::thread::id> plain;
    std::promise<std::string> withState;
    std::future<std::thread::id> plainDone = plain.get_future();
    std::future<std::string> stateDone = withState.get_future();

    ActionsDispatcher::RunAsync([&] { plain.set_value(std::this_thread::get_id()); });
    // The explicit type turns the literal into a std::string that the action receives as its
    // state.
    ActionsDispatcher::RunAsync<std::string>(
        [&](std::string state) { withState.set_value(std::move(state)); }, "state");

    // The limited wait turns an action that never runs into a failure. It has to be an assertion,
    // because get would otherwise block forever.
    ASSERT_EQ(plainDone.wait_for(2s), std::future_status::ready);
    EXPECT_NE(plainDone.get(), std::this_thread::get_id());
    ASSERT_EQ(stateDone.wait_for(2s), std::future_status::ready);
    EXPECT_EQ(stateDone.get(), "state");
}

} // namespace
} // namespace ZVCore

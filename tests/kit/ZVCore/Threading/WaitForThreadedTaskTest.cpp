/*
 * Checks how a routine that awaits a threaded task and the task's own thread meet. AwaitTask keeps
 * the task in its coroutine frame and publishes its address through a Waiter, so the test thread
 * can poll IsRunning while the routine is suspended. The worker needs real time, which WaitReal
 * spends sleeping, while the routine moves on when the engine runs a frame; the tests drive the
 * two separately to pin down the resume frame, the handling of a throwing action and the join on
 * stopping.
 */
#include "kit/ZVCore/Threading/WaitForThreadedTask.hpp"

#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"
#include "engine/routines/Routine.hpp"
#include "engine/time/Time.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <optional>
#include <stdexcept>
#include <thread>

namespace ZVCore {
namespace {

using namespace std::chrono_literals;

struct Host : eng::Component {};

// Polls in small real steps; the work on the other thread takes milliseconds.
bool WaitReal(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + 2s;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

struct Waiter {
    WaitForThreadedTask* task = nullptr;
    std::optional<std::uint64_t> resumedFrame;
};

eng::Routine AwaitTask(Waiter& waiter, std::function<void()> action) {
    WaitForThreadedTask task(std::move(action));
    // The pointer is valid while the routine is suspended; it is cleared on resuming, before the
    // task goes out of scope.
    waiter.task = &task;
    co_await task;
    waiter.task = nullptr;
    waiter.resumedFrame = eng::Time::FrameCount();
}

class WaitForThreadedTaskTest : public ::testing::Test {
protected:
    eng::Engine engine;
    Host& host = eng::Object::Create("host").AddComponent<Host>();
};

TEST_F(WaitForThreadedTaskTest, TheRoutineResumesAtTheFirstFrameAfterTheActionEnded) {
    std::promise<void> gate;
    std::shared_future<void> opened = gate.get_future().share();
    Waiter waiter;
    host.StartRoutine(AwaitTask(waiter, [opened] { opened.wait(); }));

    engine.RunFrames(5, 0.1);
    ASSERT_NE(waiter.task, nullptr);
    EXPECT_TRUE(waiter.task->IsRunning());
    EXPECT_FALSE(waiter.resumedFrame);

    gate.set_value();
    // No frame runs during this wait, so the routine stays suspended and waiter.task stays
    // non-null even once the thread has ended.
    ASSERT_TRUE(WaitReal([&] { return !waiter.task->IsRunning(); }));
    engine.RunFrame(0.1);
    EXPECT_EQ(waiter.resumedFrame, eng::Time::FrameCount());
}

TEST_F(WaitForThreadedTaskTest, AnExceptionInTheActionIsSwallowed) {
    eng::LogCapture log;
    Waiter waiter;
    host.StartRoutine(AwaitTask(waiter, [] { throw std::runtime_error("decode failed"); }));

    ASSERT_TRUE(WaitReal([&] { return !waiter.task->IsRunning(); }));
    engine.RunFrame(0.1);

    EXPECT_EQ(waiter.resumedFrame, eng::Time::FrameCount());
    for (const eng::LogEntry& entry : log.Entries())
        EXPECT_LT(entry.level, eng::LogLevel::Warning) << entry.message;
}

TEST_F(WaitForThreadedTaskTest, StoppingTheWaitingRoutineJoinsTheThread) {
    std::promise<void> gate;
    std::shared_future<void> opened = gate.get_future().share();
    std::atomic<bool> finished{false};
    Waiter waiter;
    const eng::RoutineHandle routine = host.StartRoutine(AwaitTask(waiter, [opened, &finished] {
        opened.wait();
        finished = true;
    }));
    engine.RunFrame(0.1);

    std::thread opener([&] {
        std::this_thread::sleep_for(2ms);
        gate.set_value();
    });
    // The gate may still be shut here, so StopRoutine has to block until the action ends. finished
    // is read before opener.join, so the flag shows that the wait happened inside StopRoutine.
    host.StopRoutine(routine);
    EXPECT_TRUE(finished);
    opener.join();
}

} // namespace
} // namespace ZVCore

// g++ 12 destroys the temporary operand of a co_await twice; a threaded wait awaited as a temporary must
// still join its thread once and free its state once (ASan watches).
#include "engine/core/Engine.hpp"
#include "engine/core/Object.hpp"
#include "engine/routines/Routine.hpp"
#include "kit/ZVCore/Threading/WaitForThreadedTask.hpp"

#include <gtest/gtest.h>

#include <atomic>

namespace ZVCore {
namespace {

struct Host : eng::Component {};

eng::Routine AwaitTemporaryTask(std::atomic<int>& ran, bool& resumed) {
    co_await WaitForThreadedTask([&ran] { ran.fetch_add(1); });
    resumed = true;
}

TEST(TemporaryThreadedWaitTest, TemporaryTaskRunsOnceAndTheRoutineResumes) {
    eng::Engine engine;
    Host& host = eng::Object::Create("host").AddComponent<Host>();
    std::atomic<int> ran{0};
    bool resumed = false;
    host.StartRoutine(AwaitTemporaryTask(ran, resumed));
    for (int frame = 0; frame < 500 && !resumed; ++frame)
        engine.RunFrame(0.01);
    EXPECT_TRUE(resumed);
    EXPECT_EQ(ran.load(), 1);
}

} // namespace
} // namespace ZVCore

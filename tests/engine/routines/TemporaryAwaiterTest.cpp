// g++ 12 mishandles objects that own memory when they are temporaries of a co_await expression (they are
// destroyed twice), so such conditions are built as named awaiters first (tools/check-co-await enforces
// it). The waits themselves hand their state to the scheduler in await_suspend, so that temporaries of
// the waits with non-owning captures are safe. ASan watches both forms.
#include "engine/core/Engine.hpp"
#include "engine/core/Object.hpp"
#include "engine/routines/Routine.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace eng {
namespace {

struct Host : Component {};

Routine AwaitEveryWait(int& steps) {
    auto shared = std::make_shared<std::string>(64, 'x');
    std::string owned(64, 'y');
    // Owning captures: named awaiters.
    WaitUntil until([shared, owned] { return !shared->empty() && !owned.empty(); });
    co_await until;
    ++steps;
    WaitWhile whileEmpty([shared, owned] { return shared->empty() || owned.empty(); });
    co_await whileEmpty;
    ++steps;
    // Non-owning captures and plain waits: temporaries are fine.
    co_await WaitUntil([&owned] { return !owned.empty(); });
    co_await WaitSeconds(0.01);
    co_await WaitRealSeconds(0.01);
    co_await NextFixedStep();
    co_await EndOfFrame();
    co_await NextFrame();
    ++steps;
}

Routine Nested(int& steps) {
    std::string owned(64, 'z');
    co_await AwaitEveryWait(steps);
    if (!owned.empty()) ++steps;
}

TEST(TemporaryAwaiterTest, EveryWaitKindResumesAndFreesItsStateOnce) {
    Engine engine;
    Host& host = Object::Create("host").AddComponent<Host>();
    int steps = 0;
    const RoutineHandle handle = host.StartRoutine(Nested(steps));
    engine.RunFrames(20, 0.01);
    EXPECT_EQ(steps, 4);
    EXPECT_FALSE(handle);
}

} // namespace
} // namespace eng

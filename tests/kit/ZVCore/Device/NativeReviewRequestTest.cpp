/*
 * Runs the review request as a routine and checks that it is still running after the start, ends
 * with the first frame and calls neither callback.
 */
#include "kit/ZVCore/Device/NativeReviewRequest.hpp"

#include "engine/core/Engine.hpp"
#include "engine/events/StaticRegistry.hpp"
#include "engine/routines/RoutineRunner.hpp"

#include <gtest/gtest.h>

namespace ZVCore {
namespace {

TEST(NativeReviewRequestTest, EndsAfterOneFrameWithoutCallingBack) {
    eng::ResetAllStatics();
    {
        // The inner scope destroys the engine before the statics are reset again.
        eng::Engine engine;
        int calls = 0;
        const eng::RoutineHandle request =
            eng::RoutineRunner::Start(NativeReviewRequest::RequestReview([&] { ++calls; }, [&] { ++calls; }));
        EXPECT_TRUE(request.IsRunning());
        engine.RunFrame(1.0 / 60.0);
        EXPECT_FALSE(request.IsRunning());
        EXPECT_EQ(calls, 0);
    }
    eng::ResetAllStatics();
}

} // namespace
} // namespace ZVCore

/*
 * Drives the simulated review flow through its request and launch steps, with results and delays
 * scripted beforehand. RequestFlow returns an operation that finishes on a later frame; on success
 * it carries a token, which LaunchFlow uses up to start a second operation. Completion needs the
 * engine to run, so the tests count 1/8 s frames to check the delays.
 */
#include "engine/sdk/StoreReview.hpp"

#include "SdkTestSupport.hpp"

#include "engine/sdk/SdkPump.hpp"

namespace eng::sdk {
namespace {

using test::SdkTest;

// Frames until the operation is done (limit + 1 when it never is).
int FramesUntilDone(Engine& engine, const ReviewOperation& operation, int limit = 40) {
    // The check comes after the frame, so an operation already done before the call still counts
    // as 1.
    for (int frame = 1; frame <= limit; ++frame) {
        engine.RunFrame(test::SDK_DT);
        if (operation.IsDone()) return frame;
    }
    return limit + 1;
}

TEST_F(SdkTest, ReviewFlowsCompleteOnLaterFrames) {
    // Zero latency still means the next frame and not the call itself, so the caller first sees
    // the operation pending.
    StoreReview::ScriptRequest(ReviewError::None, 0.0);
    const ReviewOperation request = StoreReview::RequestFlow();
    EXPECT_FALSE(request.IsDone());
    EXPECT_EQ(FramesUntilDone(m_engine, request), 1);
    EXPECT_EQ(request.Error(), ReviewError::None);
    ASSERT_TRUE(request.Token());

    const ReviewOperation launch = StoreReview::LaunchFlow(*request.Token());
    // 1 s at 0.125 s a frame is 8 frames.
    EXPECT_EQ(FramesUntilDone(m_engine, launch), 8) << "the default launch takes a second";
    EXPECT_EQ(launch.Error(), ReviewError::None);
    EXPECT_FALSE(launch.Token());
    EXPECT_EQ(StoreReview::Calls(),
              (std::vector<SdkCall>{{"RequestFlow", {}},
                                    {"RequestDone", {"none"}},
                                    {"LaunchFlow", {std::to_string(request.Token()->id)}},
                                    {"LaunchDone", {"none"}}}));
}

TEST_F(SdkTest, ReviewFlowErrorsEndTheFlow) {
    const struct {
        const char* name;
        ReviewError request;
        ReviewError launch;
        bool staleToken;
        ReviewError expectedLaunch;
    } cases[] = {
        {"request fails", ReviewError::NoNetwork, ReviewError::None, false, ReviewError::None},
        {"launch fails", ReviewError::None, ReviewError::Internal, false, ReviewError::Internal},
        {"token launched twice", ReviewError::None, ReviewError::None, true, ReviewError::InvalidRequest},
    };
    for (const auto& c : cases) {
        StoreReview::Reset();
        StoreReview::ScriptRequest(c.request, 0.25);
        StoreReview::ScriptLaunch(c.launch, 0.25);
        const ReviewOperation request = StoreReview::RequestFlow();
        // The scripted 0.25 s is two frames of 0.125 s.
        ASSERT_EQ(FramesUntilDone(m_engine, request), 2) << c.name;
        EXPECT_EQ(request.Error(), c.request) << c.name;
        if (c.request != ReviewError::None) {
            EXPECT_FALSE(request.Token()) << c.name;
            // A failed request gives no token, so there is nothing to launch.
            continue;
        }
        // The first launch uses up the token, so the second one ends with InvalidRequest.
        if (c.staleToken) (void)StoreReview::LaunchFlow(*request.Token());
        const ReviewOperation launch = StoreReview::LaunchFlow(*request.Token());
        // An upper bound, because a refused launch need not wait out the scripted 0.25 s.
        EXPECT_LE(FramesUntilDone(m_engine, launch), 2) << c.name;
        EXPECT_EQ(launch.Error(), c.expectedLaunch) << c.name;
    }

    StoreReview::ScriptRequest(ReviewError::None, NEVER);
    const ReviewOperation never = StoreReview::RequestFlow();
    // 40 frames, or 5 s, pass without completion, which the helper reports as 41.
    EXPECT_EQ(FramesUntilDone(m_engine, never), 41);
    EXPECT_FALSE(ReviewOperation().IsDone());
}

} // namespace
} // namespace eng::sdk

/*
 * Checks the static event hubs for core, UI and performance events. Subscribers attach to a static
 * event, a matching Send function raises it, and the payload reaches them during that call. The
 * hubs are shared by the whole process, so the statics are reset before and after each test.
 */
#include "kit/ZVCore/Events/CoreEvents.hpp"
#include "kit/ZVCore/Events/PerformanceEvents.hpp"
#include "kit/ZVCore/Events/UIEvents.hpp"

#include "engine/events/StaticRegistry.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace ZVCore {
namespace {

class HubsTest : public ::testing::Test {
protected:
    void SetUp() override { eng::ResetAllStatics(); }
    void TearDown() override { eng::ResetAllStatics(); }
};

TEST_F(HubsTest, SendCallsSubscribersInOrderAndLetsTheirExceptionsThrough) {
    std::vector<std::string> calls;
    CoreEvents::highPriorityOnApplicationPause.Subscribe(
        [&](bool paused) { calls.push_back(paused ? "first paused" : "first resumed"); });
    CoreEvents::highPriorityOnApplicationPause.Subscribe([&](bool) {
        calls.push_back("thrower");
        // The exception passes straight through Send to whoever raised the event, and the
        // subscribers after this one are not called. That is why "after" is missing from the list.
        throw std::runtime_error("subscriber fault");
    });
    CoreEvents::highPriorityOnApplicationPause.Subscribe([&](bool) { calls.push_back("after"); });

    EXPECT_THROW(CoreEvents::SendHighPriorityOnApplicationPauseEvent(true), std::runtime_error);
    EXPECT_EQ(calls, (std::vector<std::string>{"first paused", "thrower"}));
}

TEST_F(HubsTest, PayloadsArriveAndResetClearsEveryHub) {
    std::vector<int> counts;
    bool splash = false;
    float fps = 0.0f;
    UIEvents::PopUpShown.Subscribe([&](std::int32_t n) { counts.push_back(n); });
    // Closed counts are stored negated, so that one list shows both which event arrived and in
    // what order: shown 2, closed 1 gives 2, -1.
    UIEvents::PopUpClosed.Subscribe([&](std::int32_t n) { counts.push_back(-n); });
    CoreEvents::OnSplashScreenCompleted.Subscribe([&](bool shown) { splash = shown; });
    PerformanceEvents::FPSValuesEvent.Subscribe([&](float value) { fps = value; });

    UIEvents::SendPopUpShownEvent(2);
    UIEvents::SendPopUpClosedEvent(1);
    CoreEvents::SendOnSplashScreenCompleted(true);
    PerformanceEvents::SendFPSValuesEvent(59.5f);
    EXPECT_EQ(counts, (std::vector<int>{2, -1}));
    EXPECT_TRUE(splash);
    EXPECT_FLOAT_EQ(fps, 59.5f);

    // This also drops the lambdas that refer to the local variables above, so the sends below
    // cannot reach them.
    eng::ResetAllStatics();
    EXPECT_TRUE(UIEvents::PopUpShown.Empty());
    EXPECT_TRUE(CoreEvents::OnSplashScreenCompleted.Empty());
    EXPECT_TRUE(PerformanceEvents::FPSValuesEvent.Empty());
    // Raising with no subscriber is a no-op.
    CoreEvents::SendSystemBackPressedEvent();
    PerformanceEvents::SendStartPerformanceDataCollectionEvent(42);
}

} // namespace
} // namespace ZVCore

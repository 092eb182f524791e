/*
 * Checks the scheduler that delays simulated service work. Tasks wait with a latency, and during a
 * frame those that are due run on the main thread, sorted by due time and then by scheduling
 * order. New tasks wait at least until the next frame, and a throwing task is logged without
 * stopping the pump.
 */
#include "engine/sdk/SdkPump.hpp"

#include "SdkTestSupport.hpp"

#include "engine/core/Log.hpp"

#include <cmath>
#include <stdexcept>

namespace eng::sdk {
namespace {

using test::SdkTest;

struct LatencyCase {
    double delay;
    int frame; // the frame the task runs in; 0: never
};

TEST_F(SdkTest, TasksRunOnALaterFrameOnTheMainThreadOnceTheirLatencyPassed) {
    // A frame lasts an eighth of a second and delays round up to whole frames, at least one: 0.3 /
    // 0.125 is 2.4, so frame 3. NaN counts as never.
    const LatencyCase cases[] = {{0.0, 1}, {0.125, 1}, {0.25, 2}, {0.3, 3}, {NEVER, 0}, {std::nan(""), 0}};
    // Zero stands for "did not run", matching the table, since the first frame is number 1.
    std::vector<std::uint64_t> ranIn(std::size(cases), 0);
    std::vector<std::thread::id> ranOn(std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        // The index is captured by value because it changes before the tasks run; the result
        // vectors are captured by reference.
        SdkPump::Schedule("case", cases[i].delay, [&, i] {
            ranIn[i] = Time::FrameCount();
            ranOn[i] = std::this_thread::get_id();
        });
    }
    EXPECT_EQ(SdkPump::Pending(), 4u) << "the never-answering ones are dropped at once";
    Frames(8);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(ranIn[i], std::uint64_t(cases[i].frame)) << "delay " << cases[i].delay;
        if (cases[i].frame) {
            EXPECT_EQ(ranOn[i], std::this_thread::get_id());
        }
    }
}

TEST_F(SdkTest, ATaskScheduledDuringAFrameWaitsForTheNext) {
    std::vector<std::uint64_t> frames;
    SdkPump::Schedule("outer", 0.0, [&] {
        frames.push_back(Time::FrameCount());
        // Due at once, yet it must not run in the same pass, or a task that reschedules itself
        // could keep a frame from ending.
        SdkPump::Schedule("inner", 0.0, [&] { frames.push_back(Time::FrameCount()); });
    });
    Frames(3);
    EXPECT_EQ(frames, (std::vector<std::uint64_t>{1, 2}));
}

TEST_F(SdkTest, DueTasksRunInDueOrderThenInSchedulingOrder) {
    std::string order;
    // Scheduled first but due last: 0.1 seconds falls in the first frame, 0.2 in the second.
    SdkPump::Schedule("c", 0.2, [&] { order += 'c'; });
    SdkPump::Schedule("a", 0.1, [&] { order += 'a'; });
    SdkPump::Schedule("b", 0.1, [&] { order += 'b'; });
    const PumpTaskId dropped = SdkPump::Schedule("x", 0.1, [&] { order += 'x'; });
    SdkPump::Schedule("throws", 0.1, [] { throw std::runtime_error("plugin bug"); });
    SdkPump::Cancel(dropped);
    LogCapture capture;
    Frames(1);
    EXPECT_EQ(order, "ab");
    EXPECT_TRUE(capture.Contains("plugin bug", LogLevel::Error)) << "logged, and the rest still ran";
    // Also shows that the pump keeps working in the frame after a task threw.
    Frames(1);
    EXPECT_EQ(order, "abc");

    SdkPump::Schedule("late", 0.0, [&] { order += 'l'; });
    // The reset drops the waiting task, so its letter never joins the string.
    ResetAllStatics();
    Frames(2);
    EXPECT_EQ(order, "abc");
}

} // namespace
} // namespace eng::sdk

/*
 * Checks a simulated notification service in which a notification is scheduled on a registered
 * channel and arrives when frames have carried the clock to its fire time. Arriving moves it from
 * the scheduled list to the arrived list and raises an event; cancelling empties the schedule so
 * nothing arrives. Permission requests follow a scripted answer and latency and are watched
 * through a request object. The service's state is static, so the tests reset it between rounds.
 */
#include "engine/sdk/LocalNotifications.hpp"

#include "SdkTestSupport.hpp"

#include "engine/core/Log.hpp"
#include "engine/sdk/SdkPump.hpp"

namespace eng::sdk {
namespace {

using test::SdkTest;

// Registers the channel the tests schedule on, because scheduling on an unknown one is refused.
class NotificationTest : public SdkTest {
protected:
    void SetUp() override {
        SdkTest::SetUp();
        // This is recorded too, so it takes the first place in the call log that the first test
        // checks.
        LocalNotifications::RegisterChannel({.id = "Default", .name = "Notifications"});
    }

    // Builds a notification due the given number of milliseconds from now. The fire time is
    // absolute, so the offset counts from this call and not from when it is scheduled.
    static Notification In(std::int64_t ms, std::string data) {
        return Notification{.title = "Come back",
                            .text = "Your army waits",
                            .fireTimeLocalMs = LocalNotifications::LocalNowMs() + ms,
                            .smallIcon = "icon_small",
                            .largeIcon = "icon_large",
                            .data = std::move(data)};
    }
};

TEST_F(NotificationTest, ScheduleGivesIdsAndCancelAllEmptiesTheSchedule) {
    const int first = LocalNotifications::Schedule(In(60000, R"({"id":"1"})"), "Default");
    const int second = LocalNotifications::Schedule(In(120000, R"({"id":"2"})"), "Default");
    EXPECT_GT(first, 0);
    EXPECT_NE(first, second);
    {
        LogCapture capture;
        // Refused with -1, which can't be mistaken for an id because valid ones are above 0.
        EXPECT_EQ(LocalNotifications::Schedule(In(1000, ""), "Missing"), -1);
        EXPECT_TRUE(capture.Contains("unknown channel Missing", LogLevel::Warning));
    }
    const auto scheduled = LocalNotifications::Scheduled();
    ASSERT_EQ(scheduled.size(), 2u);
    EXPECT_EQ(scheduled[1].id, second);
    EXPECT_EQ(scheduled[1].channel, "Default");
    EXPECT_EQ(scheduled[1].notification.data, R"({"id":"2"})");
    EXPECT_EQ(scheduled[1].notification.largeIcon, "icon_large");

    LocalNotifications::CancelAll();
    EXPECT_TRUE(LocalNotifications::Scheduled().empty());
    // At an eighth of a second per frame this covers 250 seconds, against a later fire time of
    // 120.
    Frames(2000); // past both fire times
    EXPECT_TRUE(LocalNotifications::Arrived().empty());
    const auto calls = LocalNotifications::Calls();
    // One channel registration, three Schedule calls and one CancelAll. The refused Schedule is
    // counted as well, which puts CancelAll at index 4.
    ASSERT_EQ(calls.size(), 5u);
    EXPECT_EQ(calls[0], (SdkCall{"RegisterChannel", {"Default"}}));
    EXPECT_EQ(calls[1].arguments.back(), "Default");
    EXPECT_EQ(calls[4], SdkCall{"CancelAll"});
}

TEST_F(NotificationTest, NotificationsArriveWithTheirDataOnceTheirTimeHasCome) {
    std::vector<std::string> received;
    // The later notification is scheduled first, so the received order shows that fire time
    // decides and not scheduling order.
    LocalNotifications::OnNotificationReceived().Subscribe(
        [&](const ScheduledNotification& n) { received.push_back(n.notification.data); });
    (void)LocalNotifications::Schedule(In(500, "late"), "Default");
    (void)LocalNotifications::Schedule(In(250, "early"), "Default");
    Frames(1);
    EXPECT_TRUE(received.empty());
    // The second frame reaches 250 ms and brings only "early"; two more reach 500 ms and bring
    // "late".
    Frames(1);
    EXPECT_EQ(received, std::vector<std::string>{"early"});
    Frames(2);
    EXPECT_EQ(received, (std::vector<std::string>{"early", "late"}));
    EXPECT_EQ(LocalNotifications::Arrived().size(), 2u);
    EXPECT_TRUE(LocalNotifications::Scheduled().empty());
}

TEST_F(NotificationTest, PermissionRequestMovesFromPendingToItsAnswer) {
    const struct {
        NotificationPermission answer;
        double delay;
        int frames;
        NotificationPermission after;
    } cases[] = {
        {NotificationPermission::Allowed, 0.5, 4, NotificationPermission::Allowed},
        {NotificationPermission::Denied, 0.25, 2, NotificationPermission::Denied},
        {NotificationPermission::Allowed, NEVER, 40, NotificationPermission::Pending},
    };
    // Each round stops one frame short of the answer, expects Pending, then runs the last frame.
    // For 0.5 seconds that is three frames plus one; the request without an answer is still
    // Pending after forty.
    for (const auto& c : cases) {
        // A permission settled in the previous round would otherwise decide this one before its
        // script is used.
        LocalNotifications::Reset();
        LocalNotifications::ScriptPermission(c.answer, c.delay);
        // The request object is const and kept across frames, yet its status changes: it reports
        // the current state, not a copy from the time of asking.
        const NotificationPermissionRequest request = LocalNotifications::RequestPermission();
        EXPECT_EQ(request.Status(), NotificationPermission::Pending);
        Frames(c.frames - 1);
        EXPECT_EQ(request.Status(), NotificationPermission::Pending);
        Frames(1);
        EXPECT_EQ(request.Status(), c.after);
    }

    LocalNotifications::Reset();
    LocalNotifications::ScriptPermission(NotificationPermission::Allowed, 0.0);
    const auto first = LocalNotifications::RequestPermission();
    Frames(1);
    ASSERT_EQ(first.Status(), NotificationPermission::Allowed);
    // Were this script used, the request would still be Pending after one frame. Allowed at that
    // point shows the earlier answer stands.
    LocalNotifications::ScriptPermission(NotificationPermission::Denied, 3.0);
    const auto again = LocalNotifications::RequestPermission();
    Frames(1);
    EXPECT_EQ(again.Status(), NotificationPermission::Allowed) << "once allowed, no new dialog";
}

TEST_F(NotificationTest, TheOpeningNotificationIsScripted) {
    EXPECT_FALSE(LocalNotifications::OpenedNotification());
    // The id, channel and notification are given directly, without Schedule, so neither the clock
    // nor the channel list plays a part.
    LocalNotifications::ScriptOpenedNotification(ScheduledNotification{3, "Default", In(0, R"({"id":"7"})")});
    ASSERT_TRUE(LocalNotifications::OpenedNotification());
    EXPECT_EQ(LocalNotifications::OpenedNotification()->notification.data, R"({"id":"7"})");
    // The scripted notification is static state as well, so the global reset must remove it.
    ResetAllStatics();
    EXPECT_FALSE(LocalNotifications::OpenedNotification());
}

} // namespace
} // namespace eng::sdk

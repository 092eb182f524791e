/*
 * Follows local push notifications through the life of an app: channel set-up and clearing at
 * start, the permission request, scheduling on pause, cancelling on return, and the report of a
 * notification that opened the app. Start builds a new manager and popup queue over save data that
 * stays, so one test can play several app starts. LocalNotifications scripts and records the
 * platform side, analytics are read back from the captured log, and time moves as the engine runs.
 * The permission request goes through the queue, so it waits for the splash and holds back later
 * popups.
 */
#include "kit/ZVCore/Notifications/AndroidPushNotification.hpp"
#include "kit/ZVCore/Notifications/LocalPushNotificationManager.hpp"
#include "tests/support/CleanStatics.hpp"

#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/sdk/LocalNotifications.hpp"
#include "engine/storage/KeyValueStore.hpp"
#include "engine/time/Time.hpp"
#include "kit/ZVAnalytics/Analytics/AnalyticsManager.hpp"
#include "kit/ZVCore/Events/CoreEvents.hpp"
#include "kit/ZVCore/Events/EventsQueue.hpp"
#include "kit/ZVCore/SaveData/KitBuckets.hpp"
#include "kit/ZVCore/SaveData/SaveDataManager.hpp"
#include "kit/ZVCore/Umbrella/CoreAccess.hpp"
#include "kit/ZVCore/Umbrella/LocalisationAccess.hpp"
#include "kit/ZVGameSettings/GameSettings/GameSettings.hpp"
#include "kit/ZVGameSettings/GameSettingsManager.hpp"
#include "kit/ZVLocalisation/Localisation/TextManager.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ZVCore {
namespace {

using eng::sdk::LocalNotifications;
using eng::sdk::NotificationPermission;
using ZVGameSettings::GameSettings::PushNotificationInfo;

constexpr double DT = 1.0 / 60.0;
constexpr std::int64_t EPOCH_MS = 1'700'000'000'000;
// Not zero, so local time and UTC differ by 7,200,000 ms and a mix-up of the two would show in the
// fire times.
constexpr int UTC_OFFSET_SECONDS = 2 * 3600;

eng::EngineOptions FixedClock() {
    eng::EngineOptions options;
    options.epochMs = EPOCH_MS;
    options.utcOffsetSeconds = UTC_OFFSET_SECONDS;
    return options;
}

std::shared_ptr<PushNotificationInfo> Info(std::int64_t ms, std::string title, std::string message,
                                           std::optional<std::string> messageId) {
    auto info = std::make_shared<PushNotificationInfo>();
    info->timeInMilliSeconds = ms;
    info->title = std::move(title);
    info->message = std::move(message);
    info->messageId = std::move(messageId);
    return info;
}

class LocalPushNotificationTest : public ::testing::Test {
protected:
    // Start comes last: the manager it creates reads its count and may report to analytics while
    // initialising, so the Umbrella accessors have to be in place by then.
    void SetUp() override {
        ASSERT_TRUE(m_saveData.Initialise(nullptr));
        Umbrella::InitialiseCoreUmbrella(&m_saveData, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                         nullptr, nullptr, nullptr);
        m_remote.document = std::make_shared<ZVGameSettings::GameSettings::GameSettings>();
        m_settings.Initialise(&m_remote);
        Umbrella::InitialiseGameSettingsUmbrella(&m_settings);
        m_text.Initialise();
        Umbrella::InitialiseLocalisationUmbrella(&m_text);
        Umbrella::InitialiseAnalyticsUmbrella(&m_analytics);
        Start();
    }
    void TearDown() override {
        // The manager was given a raw pointer to the queue, so it goes first; both go while the
        // engine and the services still exist.
        m_notifications.reset();
        m_queue.reset();
    }

    // A fresh start of the app: a new popup queue and notification manager over the same save data.
    void Start() {
        // The old manager is released before its queue is replaced; the other order would leave it
        // holding a pointer to a destroyed queue.
        m_notifications.reset();
        m_queue = std::make_unique<EventsQueue>();
        m_notifications = std::make_unique<LocalPushNotificationManager>(m_queue.get());
        m_notifications->Initialise();
    }

    // The later start-up popup: records its turn and stays open until `FinishLater`.
    void QueueLaterPopup() {
        ASSERT_EQ(m_queue->Subscribe(LaterPopup(), EventsQueue::PRIORITY_SPLASH_INTERSTITIAL),
                  EventsQueue::SubscribeResult::Queued);
    }
    // Built alike for Subscribe and Unsubscribe, with the same owner and name. The callback just
    // counts and does not end its turn.
    EventsQueue::Event LaterPopup() {
        return EventsQueue::Event(this, "later", [this] { ++m_laterRuns; });
    }

    [[nodiscard]] static int PermissionRequests() {
        int count = 0;
        for (const auto& call : LocalNotifications::Calls())
            count += call.operation == "RequestPermission";
        return count;
    }
    // Matches the quoted value too, so an empty value is told apart from an event that was not
    // sent.
    [[nodiscard]] bool Sent(const std::string& event, const std::string& value) const {
        return m_log.Contains("analytics " + event + " \"" + value + "\"");
    }
    // Matches the event name alone, whatever the value, which suits checks that nothing was sent.
    [[nodiscard]] bool SentAny(const std::string& event) const {
        return m_log.Contains("analytics " + event);
    }

    eng::test::CleanStaticsOnReferencePhone m_clean;
    eng::LogCapture m_log;
    eng::KeyValueStore m_store; // closed: in memory
    SaveDataManager m_saveData{m_store};
    struct RemoteDocument final : ZVGameSettings::GameSettingsManager::IDelegate {
        std::shared_ptr<ZVGameSettings::GameSettings::GameSettings> document;
        std::shared_ptr<ZVGameSettings::GameSettings::GameSettings> GetGameSettings() override {
            return document;
        }
    } m_remote;
    ZVGameSettings::GameSettingsManager m_settings;
    ZVLocalisation::Localisation::TextManager m_text;
    ZVAnalytics::Analytics::AnalyticsManager m_analytics;
    eng::Engine m_engine{FixedClock()};
    // Made in Start, after the engine, so they go before it.
    std::unique_ptr<EventsQueue> m_queue;
    std::unique_ptr<LocalPushNotificationManager> m_notifications;
    int m_laterRuns = 0;
};

TEST_F(LocalPushNotificationTest, TheStartRegistersTheChannelAndCancelsWhatAnEarlierRunLeft) {
    const std::vector<eng::sdk::ChannelSettings> channels = LocalNotifications::Channels();
    ASSERT_EQ(channels.size(), 1u);
    const eng::sdk::ChannelSettings& channel = channels[0];
    EXPECT_EQ(channel.id, "Brontavel 3D_Default");
    EXPECT_EQ(channel.name, "Brontavel 3D_Notification_Channel");
    EXPECT_EQ(channel.description, "Brontavel 3D Android Push Notification");
    EXPECT_EQ(channel.importance, eng::sdk::ChannelSettings{}.importance);
    EXPECT_TRUE(channel.group.empty());
    EXPECT_FALSE(channel.showsBadge || channel.lights || channel.vibration || channel.bypassesDoNotDisturb);

    std::vector<std::string> calls;
    for (const auto& call : LocalNotifications::Calls())
        calls.push_back(call.operation);
    // Comparing the whole list also proves that nothing else was called, a permission request
    // included.
    EXPECT_EQ(calls, (std::vector<std::string>{"RegisterChannel", "CancelAll"}));
    EXPECT_EQ(m_queue->QueuedCount(), 1u) << "the permission request waits for the splash";
    EXPECT_FALSE(SentAny("game_push_session")) << "an app opened normally reports no notification";
}

TEST_F(LocalPushNotificationTest, PermissionIsAskedThroughTheQueueUntilAllowed) {
    const struct {
        const char* name;
        NotificationPermission answer;
        const char* reported;
        bool askedAtNextStart;
    } cases[] = {
        {"allowed", NotificationPermission::Allowed, "accepted", false},
        {"denied", NotificationPermission::Denied, "rejected", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // With the saved flag deleted and the call record empty, each case begins like a first
        // start. The answer is scripted to arrive 0.5 s after the request.
        Umbrella::Core()->DeleteKey(BucketCore::PUSH_NOTIFICATION_ENABLED);
        LocalNotifications::Reset();
        LocalNotifications::ScriptPermission(c.answer, 0.5);
        m_log.Clear();
        m_laterRuns = 0;
        Start();
        QueueLaterPopup();

        CoreEvents::SendOnSplashScreenCompleted(true);
        EXPECT_EQ(PermissionRequests(), 1);
        // At 0.2 s the answer is still out, at 0.7 s it has come. Between the two, the answer ends
        // the request's turn and the later popup runs.
        m_engine.RunFor(0.2, DT);
        EXPECT_EQ(m_laterRuns, 0) << "later popups wait for the answer";
        EXPECT_FALSE(SentAny("game_push_notifications"));

        m_engine.RunFor(0.5, DT);
        EXPECT_TRUE(Sent("game_push_notifications", c.reported));
        EXPECT_EQ(m_laterRuns, 1) << "the answer lets the queue go on";
        EXPECT_EQ(Umbrella::Core()->GetBool(BucketCore::PUSH_NOTIFICATION_ENABLED, !c.askedAtNextStart),
                  !c.askedAtNextStart);
        m_engine.RunFor(1.0, DT);
        EXPECT_EQ(PermissionRequests(), 1) << "asked once per start";

        // The next start: an allowed permission is not asked again and the queue goes straight on.
        m_laterRuns = 0;
        Start();
        QueueLaterPopup();
        CoreEvents::SendOnSplashScreenCompleted(true);
        // The call record was not reset, so the count runs over both starts: after a denial 1 + 1
        // = 2, after an allowed answer still 1. In the denied case the new answer is pending at
        // this point, which is why the later popup has not run.
        EXPECT_EQ(PermissionRequests(), c.askedAtNextStart ? 2 : 1);
        EXPECT_EQ(m_laterRuns, c.askedAtNextStart ? 0 : 1);
        m_queue->Unsubscribe(LaterPopup());
    }
}

TEST_F(LocalPushNotificationTest, GoingToTheBackgroundSchedulesTheConfiguredSetAndComingBackCancelsIt) {
    m_remote.document->pushNotificationInfos = std::vector<std::shared_ptr<PushNotificationInfo>>{
        Info(3'600'000, "PushMessage.Title1", "PushMessage.Body1", "1"),
        Info(86'400'000, "PushMessage.Title2", "PushMessage.Body2", std::nullopt),
        Info(172'800'000, "PushMessage.Title3", "PushMessage.Body3", "3"),
    };
    // The second round catches leftovers and one-time behaviour: a set that was not cancelled
    // would make six, and one scheduled at the first pause alone would make none.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        // Read before the pause with no frame in between, so fire times can be compared exactly.
        // At an epoch time of 1,700,000,000,000 the offset gives 1,700,007,200,000, and the first
        // entry fires at 1,700,010,800,000.
        const std::int64_t now = LocalNotifications::LocalNowMs();
        EXPECT_EQ(now, eng::Time::EpochMs() + std::int64_t(UTC_OFFSET_SECONDS) * 1000) << "local time";
        m_notifications->DoOnApplicationPause(true);
        const std::vector<eng::sdk::ScheduledNotification> scheduled = LocalNotifications::Scheduled();
        ASSERT_EQ(scheduled.size(), 3u) << "each stretch schedules the set afresh";
        const struct {
            std::int64_t ms;
            const char* title;
            const char* body;
            const char* data;
        } expected[] = {
            {3'600'000, "PushMessage.Title1", "PushMessage.Body1", R"({"id":"1"})"},
            {86'400'000, "PushMessage.Title2", "PushMessage.Body2", R"({"id":""})"},
            {172'800'000, "PushMessage.Title3", "PushMessage.Body3", R"({"id":"3"})"},
        };
        for (std::size_t i = 0; i < scheduled.size(); ++i) {
            const eng::sdk::Notification& n = scheduled[i].notification;
            EXPECT_EQ(scheduled[i].channel, "Brontavel 3D_Default");
            EXPECT_EQ(n.title, Umbrella::Localisation()->GetLocalisedString(expected[i].title));
            // Guards the check above, which would also hold if the lookup merely handed back the
            // key.
            EXPECT_NE(n.title, expected[i].title) << "titles are localised";
            EXPECT_EQ(n.text, Umbrella::Localisation()->GetLocalisedString(expected[i].body));
            EXPECT_EQ(n.fireTimeLocalMs, now + expected[i].ms);
            EXPECT_EQ(n.smallIcon, "game_icon_small");
            EXPECT_EQ(n.largeIcon, "game_icon_large");
            EXPECT_EQ(n.data, expected[i].data);
        }
        m_engine.RunFor(0.5, DT);
        m_notifications->DoOnApplicationPause(false);
        EXPECT_TRUE(LocalNotifications::Scheduled().empty());
    }
}

TEST_F(LocalPushNotificationTest, NothingIsScheduledWithoutTheConfiguredSet) {
    // The document exists here but its list was not set; further down the document itself is gone.
    // Neither state may schedule anything.
    m_notifications->DoOnApplicationPause(true);
    EXPECT_TRUE(LocalNotifications::Scheduled().empty()) << "no array";
    m_remote.document = nullptr;
    m_notifications->DoOnApplicationPause(true);
    EXPECT_TRUE(LocalNotifications::Scheduled().empty()) << "no document";
}

TEST_F(LocalPushNotificationTest, ArrivalsWithDataAreCountedAndKept) {
    // In two seconds the delays of 1000 and 1500 ms run out and the one of 60,000 ms does not. Two
    // notifications arrive, and the count stays at 1 because the second carries no data.
    EXPECT_GT(m_notifications->SendLocalPushNotification(1000, "Full", "Come back", R"({"id":"9"})"), 0);
    EXPECT_GT(m_notifications->SendLocalPushNotification(1500, "No data", "", ""), 0);
    EXPECT_GT(m_notifications->SendLocalPushNotification(60'000, "Later", "", R"({"id":"10"})"), 0);
    m_engine.RunFor(2.0, DT);
    EXPECT_EQ(LocalNotifications::Arrived().size(), 2u);
    EXPECT_EQ(m_notifications->Settings().NotificationCount(), 1) << "only arrivals with data count";
    EXPECT_EQ(Umbrella::Core()->GetInt(BucketCore::PUSH_NOTIFICATION_COUNT, 0), 1);

    // The 60-second notification is still pending here, which gives the start something to cancel.
    Start();
    EXPECT_EQ(m_notifications->Settings().NotificationCount(), 1) << "the count is kept across starts";
    EXPECT_TRUE(LocalNotifications::Scheduled().empty()) << "the start cancels what was left";
}

TEST_F(LocalPushNotificationTest, AnOpeningNotificationIsReportedWithItsId) {
    // A string or a number is accepted as id and reported as text. Data that is empty, is not
    // valid JSON or has another shape still produces a report, with an empty id.
    const struct {
        const char* name;
        const char* data;
        const char* id;
    } cases[] = {
        {"configured", R"({"id":"7"})", "7"},
        {"numeric id", R"({"id":7})", "7"},
        {"no data", "", ""},
        {"not JSON", "7", ""},
        {"cut short", R"({"id":)", ""},
        {"an array", R"(["7"])", ""},
        {"no id member", R"({"messageId":"7"})", ""},
        {"id of another kind", R"({"id":{"x":1}})", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        eng::sdk::ScheduledNotification opened;
        opened.id = 4;
        opened.channel = "Brontavel 3D_Default";
        opened.notification.data = c.data;
        // Scripted before Start, because the report is sent while the new manager initialises.
        LocalNotifications::ScriptOpenedNotification(opened);
        m_log.Clear();
        Start();
        EXPECT_TRUE(Sent("game_push_session", c.id));
        // A return to the app reports the notification that opened it.
        m_log.Clear();
        // The log was cleared after the first report, so a match here must come from the return to
        // the app.
        m_notifications->DoOnApplicationPause(false);
        EXPECT_TRUE(Sent("game_push_session", c.id));
    }
}

TEST(AndroidPushNotificationData, IsWrittenAsJsonSoEveryIdReadsBackWhole) {
    EXPECT_EQ(AndroidPushNotification::MakeCustomData("7"), R"({"id":"7"})");
    EXPECT_EQ(AndroidPushNotification::MakeCustomData(""), R"({"id":""})");
    // Several of these break a plain paste between quotes: 7"}, "x":"y would close the string and
    // the object right after the 7. Writing and reading have to agree on escapes for quotes,
    // backslashes and line breaks, and the UTF-8 bytes of the last id must come through unchanged.
    for (const std::string id :
         {"7", "", R"(a"b)", R"(7"}, "x":"y)", "back\\slash", "line\nbreak", "h\xc3\xa9"}) {
        EXPECT_EQ(
            LocalPushNotification::GetIDFromNotificationData(AndroidPushNotification::MakeCustomData(id)),
            id);
    }
}

} // namespace
} // namespace ZVCore

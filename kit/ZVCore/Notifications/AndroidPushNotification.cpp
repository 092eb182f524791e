/*
 * Runs the app's local notifications: one channel, one permission request, and a configured set
 * that is scheduled while the app is paused. Initialise prepares these; afterwards
 * DoOnApplicationPause schedules on the way out and cancels on the way back. The permission
 * request is asynchronous: the events queue calls RequestUserPermission, which starts a routine
 * that leaves the queue when it is done. An opened notification and the answer to the request both
 * end as analytics events sent through the base class.
 */
#include "kit/ZVCore/Notifications/AndroidPushNotification.hpp"

#include "engine/core/Log.hpp"
#include "kit/ZVCore/Base/CoroutineHelper.hpp"
#include "kit/ZVCore/Notifications/PlayerNotificationSchema.hpp"
#include "kit/ZVCore/SaveData/KitBuckets.hpp"
#include "kit/ZVCore/Umbrella/CoreAccess.hpp"
#include "kit/ZVCore/Umbrella/GameSettingsAccess.hpp"
#include "kit/ZVCore/Umbrella/LocalisationAccess.hpp"
#include "kit/ZVCore/Utils/JsonSerializer.hpp"
// Read only: the document's sections are plain fields.

#include <limits>

namespace ZVCore {
namespace {

using eng::sdk::LocalNotifications;
using eng::sdk::NotificationPermission;
using Acceptance = ZVAnalytics::Analytics::PlayerNotificationSchema::PushNotificationAcceptance;

void Warn(const std::string& message) {
    eng::Log(eng::LogLevel::Warning, LocalPushNotification::LOG_CATEGORY, message);
}

// A configured key's text; the key itself without the localisation area, nothing for a missing key.
std::string Localised(const std::optional<std::string>& key) {
    if (!key || key->empty()) return {};
    Umbrella::LocalisationAccess* localisation = Umbrella::Localisation();
    return localisation ? localisation->GetLocalisedString(*key) : *key;
}

// now + delay without overflow: a remote delay of any size must not wrap into the past.
std::int64_t FireTime(std::int64_t now, std::int64_t delay) {
    // The limits are compared by subtraction because the sum itself could overflow, which is
    // undefined for signed integers. With now = 1000 and delay = MAX, 1000 > MAX - MAX = 0 holds,
    // so the result is MAX; with delay = 500 both tests fail and the result is 1500.
    constexpr std::int64_t MAX = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t MIN = std::numeric_limits<std::int64_t>::min();
    if (delay > 0 && now > MAX - delay) return MAX;
    if (delay < 0 && now < MIN - delay) return MIN;
    return now + delay;
}

} // namespace

AndroidPushNotification::AndroidPushNotification(EventsQueue* eventsQueue)
    : LocalPushNotification(eventsQueue) {}

// The routine, the arrival subscription and the queue entry all refer to this object, so each must
// be gone before its members are destroyed.
AndroidPushNotification::~AndroidPushNotification() {
    if (CoroutineHelper* helper = CoroutineHelper::ExistingInstance()) helper->Stop(m_permissionRoutine);
    LocalNotifications::OnNotificationReceived().Unsubscribe(m_receivedSubscription);
    LeaveQueue();
}

void AndroidPushNotification::Initialise() {
    m_notificationId = 0;
    Umbrella::CoreAccess* core = Umbrella::Core();
    m_notificationCount = core ? core->GetInt(BucketCore::PUSH_NOTIFICATION_COUNT, 0) : 0;

    if (m_eventsQueue) {
        const EventsQueue::SubscribeResult queued =
            m_eventsQueue->Subscribe(PermissionEvent(), NOTIFICATIONS_PRIORITY);
        if (queued == EventsQueue::SubscribeResult::PriorityTaken)
            Warn("the permission request's queue priority is taken; the permission is not asked");
    }
    // The channel is registered before anything can be scheduled, since Schedule names it by
    // CHANNEL_ID.
    RegisterForAndroidNotifications();
    CancelAllLocalNotifications();
    CheckNotificationReceived();
    OnUserRespondedToNotification(std::nullopt);
}

void AndroidPushNotification::RegisterForAndroidNotifications() {
    m_androidNotificationChannel = eng::sdk::ChannelSettings{};
    m_androidNotificationChannel.id = CHANNEL_ID;
    m_androidNotificationChannel.name = CHANNEL_NAME;
    m_androidNotificationChannel.description = CHANNEL_DESCRIPTION;
    // Default importance, no group, no badge, lights, vibration or do-not-disturb bypass: the record's
    // defaults.
    LocalNotifications::RegisterChannel(m_androidNotificationChannel);
}

void AndroidPushNotification::CancelAllLocalNotifications() {
    LocalNotifications::CancelAll();
}

void AndroidPushNotification::CheckNotificationReceived() {
    // Once per object, however often start-up initialises it.
    LocalNotifications::OnNotificationReceived().Unsubscribe(m_receivedSubscription);
    m_receivedSubscription = LocalNotifications::OnNotificationReceived().Subscribe(
        this, &AndroidPushNotification::HandleNotificationReceived);
}

void AndroidPushNotification::HandleNotificationReceived(
    const eng::sdk::ScheduledNotification& notification) {
    // Arrivals without data are not counted. The configured notifications pass this test even
    // without a message id, because MakeCustomData then still writes an object with an empty id.
    if (notification.notification.data.empty()) return;
    ++m_notificationCount;
    // Saved at each arrival, so the count does not depend on a later pause or an orderly exit.
    // Without the facade only the member grows.
    if (Umbrella::CoreAccess* core = Umbrella::Core())
        core->SetInt(BucketCore::PUSH_NOTIFICATION_COUNT, m_notificationCount);
}

// Reports nothing when the app was opened in another way. The base method takes the data and turns
// its id into the analytics event.
void AndroidPushNotification::OnUserRespondedToNotification(
    const std::optional<std::string>& /*customData*/) {
    const std::optional<eng::sdk::ScheduledNotification> opened = LocalNotifications::OpenedNotification();
    if (opened) LocalPushNotification::OnUserRespondedToNotification(opened->notification.data);
}

// Each pause reads the settings anew, so a changed document applies to the next set. Delays count
// from the moment of the pause: an entry of 3600000 ms is due one hour after the app left the
// screen, and a return before then cancels it.
void AndroidPushNotification::DoOnApplicationPause(bool pause) {
    if (!pause) {
        CancelAllLocalNotifications();
        OnUserRespondedToNotification(std::nullopt);
        return;
    }
    Umbrella::GameSettingsAccess* access = Umbrella::GameSettings();
    if (!access) return;
    for (const auto& info : access->GetPushNotificationInfos()) {
        (void)SendLocalPushNotification(info.timeInMilliSeconds, Localised(info.title),
                                        Localised(info.message), MakeCustomData(info.messageId.value_or("")));
    }
}

std::int32_t AndroidPushNotification::SendLocalPushNotification(std::int64_t inMilliseconds,
                                                                const std::string& title,
                                                                const std::string& messageBody,
                                                                const std::string& customData) {
    // Starts from a fresh record, so no field of the previous notification carries over into this
    // one.
    m_notification = eng::sdk::Notification{};
    m_notification.title = title;
    m_notification.text = messageBody;
    m_notification.fireTimeLocalMs = FireTime(LocalNotifications::LocalNowMs(), inMilliseconds);
    m_notification.smallIcon = GAME_ICON_SMALL;
    m_notification.largeIcon = GAME_ICON_LARGE;
    m_notification.data = customData;
    return LocalNotifications::Schedule(m_notification, CHANNEL_ID);
}

// Goes through the JSON writer instead of joining strings, so an id such as a"b is escaped and
// cannot break the object. GetIDFromNotificationData in the base class is the reader and looks for
// the same "id" member.
std::string AndroidPushNotification::MakeCustomData(std::string_view messageId) {
    Hashtable data;
    data.Set("id", Value(messageId));
    if (std::optional<std::string> json = JsonSerializer::JsonEncode(Value(std::move(data)))) return *json;
    // Only text the writer refuses ends here; the notification still goes out, without an id.
    Warn("a message id could not be written as JSON; the notification carries an empty id");
    return R"({"id":""})";
}

// ---- permission ----

EventsQueue::Event AndroidPushNotification::PermissionEvent() {
    return EventsQueue::Event::ForMethod(this, &AndroidPushNotification::RequestUserPermission);
}

// Builds the event again from the same object and method to name the entry to remove, so no token
// has to be kept.
void AndroidPushNotification::LeaveQueue() {
    if (m_eventsQueue) m_eventsQueue->Unsubscribe(PermissionEvent());
}

void AndroidPushNotification::RequestUserPermission() {
    // One request at a time: a second turn while the user is still answering must not replace the
    // handle of the running routine, which the destructor needs to stop it.
    if (m_permissionRoutine.IsRunning()) return;
    CoroutineHelper* helper = CoroutineHelper::Instance();
    if (!helper) {
        // Nothing could wait for the answer; the queue must still go on.
        Warn("no routine runner: the notification permission is not asked");
        LeaveQueue();
        return;
    }
    m_permissionRoutine = helper->Run(RequestNotificationPermission());
}

// Each way out leaves the queue, as the entries behind this one wait for it. Only a saved true
// skips the request; a saved refusal reads the same as no saved answer, so the permission is
// requested again.
eng::Routine AndroidPushNotification::RequestNotificationPermission() {
    Umbrella::CoreAccess* core = Umbrella::Core();
    if (core && core->GetBool(BucketCore::PUSH_NOTIFICATION_ENABLED, false)) {
        LeaveQueue();
        co_return;
    }
    const eng::sdk::NotificationPermissionRequest request = LocalNotifications::RequestPermission();
    // The answer is polled once per frame, which leaves the app running while the user decides.
    while (request.Status() == NotificationPermission::Pending)
        co_await eng::NextFrame();
    // Whatever ends the wait without being Allowed is reported and saved as a refusal.
    const bool allowed = request.Status() == NotificationPermission::Allowed;
    SendPlayerNotificationAnalyticEvent(std::make_shared<ZVAnalytics::Analytics::PlayerNotificationSchema>(
        allowed ? Acceptance::ACCEPTED : Acceptance::REJECTED));
    LeaveQueue();
    // Read again: the facade may have been set up while the user was answering.
    if (Umbrella::CoreAccess* coreNow = Umbrella::Core())
        coreNow->SetBool(BucketCore::PUSH_NOTIFICATION_ENABLED, allowed);
}

} // namespace ZVCore

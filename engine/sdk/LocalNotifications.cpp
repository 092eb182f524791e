/*
 * Simulates notifications with three lists under one mutex: channels, scheduled and arrived.
 * Schedule accepts an entry for a registered channel, and a pump ticker later moves entries whose
 * time has come to the arrived list and raises the event for each. Permission requests run apart
 * from this: the pump writes the answer into a block shared with the request object, which the
 * caller polls. Reset raises a generation number so that permission answers from before it are
 * ignored.
 */
#include "engine/sdk/LocalNotifications.hpp"

#include "engine/core/Log.hpp"
#include "engine/events/StaticRegistry.hpp"
#include "engine/sdk/SdkPump.hpp"
#include "engine/time/Time.hpp"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <utility>

namespace eng::sdk {

// Owned jointly by the request and the scheduled answer, so the answer has somewhere to go even if
// the caller drops the request. The status is atomic because it is polled without the state mutex.
struct NotificationPermissionRequest::Shared {
    std::atomic<NotificationPermission> status{NotificationPermission::Pending};
};

NotificationPermission NotificationPermissionRequest::Status() const {
    // A default-constructed request has no shared block and stays Pending.
    return m_shared ? m_shared->status.load() : NotificationPermission::Pending;
}

namespace {

struct NotificationState {
    std::mutex mutex;
    std::vector<ChannelSettings> channels;
    std::vector<ScheduledNotification> scheduled;
    std::vector<ScheduledNotification> arrived;
    std::optional<ScheduledNotification> opened;
    int nextId = 1;
    NotificationPermission permissionAnswer = NotificationPermission::Allowed;
    double permissionDelay = LocalNotifications::DEFAULT_PERMISSION_SECONDS;
    // Set once a request is answered with Allowed; from then until Reset, new requests skip the
    // scripted answer.
    bool allowed = false;
    std::uint64_t generation = 0;
    SdkCallLog calls;
};

// Declared ahead because State registers it as a ticker, while its body calls State.
void CheckArrivals();

NotificationState& State() {
    static NotificationState state;
    // A static initialiser runs once, so the hook and the ticker are registered a single time
    // however often State is called.
    static const bool wired = [] {
        StaticRegistry::Register("eng.sdk.LocalNotifications", [] { LocalNotifications::Reset(); });
        SdkPump::AddTicker("local notification arrivals", CheckArrivals);
        return true;
    }();
    (void)wired;
    return state;
}

void CheckArrivals() {
    auto& state = State();
    std::vector<ScheduledNotification> due;
    {
        std::lock_guard lock(state.mutex);
        if (state.scheduled.empty()) return;
        const std::int64_t now = LocalNotifications::LocalNowMs();
        // Entries still in the future move to the front and the due ones to the back; a fire time
        // equal to now counts as due. At now = 1000, ids 1 to 4 with times 900, 1500, 800 and 900
        // leave id 2 scheduled.
        auto split =
            std::stable_partition(state.scheduled.begin(), state.scheduled.end(),
                                  [now](const auto& s) { return s.notification.fireTimeLocalMs > now; });
        due.assign(split, state.scheduled.end());
        state.scheduled.erase(split, state.scheduled.end());
        // Orders the batch by fire time. Both steps are stable, so equal times keep their
        // scheduling order: the example above arrives as ids 3, 1, 4.
        std::stable_sort(due.begin(), due.end(), [](const auto& a, const auto& b) {
            return a.notification.fireTimeLocalMs < b.notification.fireTimeLocalMs;
        });
        // Recorded before the event is raised, so a handler that calls Arrived already sees the
        // whole batch.
        state.arrived.insert(state.arrived.end(), due.begin(), due.end());
    }
    // Raised without the lock, because handlers may call Schedule or other methods that take it.
    // The batch is a local copy, so a CancelAll made by a handler does not stop the rest of it.
    for (const ScheduledNotification& notification : due)
        LocalNotifications::OnNotificationReceived().Raise(notification);
}

} // namespace

void LocalNotifications::RegisterChannel(ChannelSettings channel) {
    auto& state = State();
    state.calls.Add("RegisterChannel", {channel.id});
    std::lock_guard lock(state.mutex);
    // Ids are unique in the list: registering a known id overwrites its settings in place and
    // keeps its position.
    auto known = std::find_if(state.channels.begin(), state.channels.end(),
                              [&](const ChannelSettings& c) { return c.id == channel.id; });
    if (known != state.channels.end()) {
        *known = std::move(channel);
    } else {
        state.channels.push_back(std::move(channel));
    }
}

std::vector<ChannelSettings> LocalNotifications::Channels() {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    return state.channels;
}

int LocalNotifications::Schedule(const Notification& notification, std::string_view channelId) {
    auto& state = State();
    SdkPump::Attach();
    // Logged before the channel is checked, so refused notifications show up in the call log as
    // well.
    state.calls.Add("Schedule", {notification.title, notification.text,
                                 std::to_string(notification.fireTimeLocalMs), notification.smallIcon,
                                 notification.largeIcon, notification.data, std::string(channelId)});
    std::lock_guard lock(state.mutex);
    const bool known = std::any_of(state.channels.begin(), state.channels.end(),
                                   [&](const ChannelSettings& c) { return c.id == channelId; });
    if (!known) {
        Log(LogLevel::Warning, "sdk",
            "notification scheduled on an unknown channel " + std::string(channelId));
        // Returns before the counter is touched, so a refusal uses up no id.
        return -1;
    }
    const int id = state.nextId++;
    // A fire time already in the past is accepted and arrives at the next arrival check.
    state.scheduled.push_back(ScheduledNotification{id, std::string(channelId), notification});
    return id;
}

void LocalNotifications::CancelAll() {
    auto& state = State();
    state.calls.Add("CancelAll");
    std::lock_guard lock(state.mutex);
    // The id counter is left alone, so ids given out before a cancel are not used again until
    // Reset.
    state.scheduled.clear();
}

std::vector<ScheduledNotification> LocalNotifications::Scheduled() {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    return state.scheduled;
}

std::vector<ScheduledNotification> LocalNotifications::Arrived() {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    return state.arrived;
}

Event<const ScheduledNotification&>& LocalNotifications::OnNotificationReceived() {
    static Event<const ScheduledNotification&> event(STATIC_HUB, "LocalNotifications.OnNotificationReceived");
    return event;
}

std::optional<ScheduledNotification> LocalNotifications::OpenedNotification() {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    return state.opened;
}

void LocalNotifications::ScriptOpenedNotification(std::optional<ScheduledNotification> notification) {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    state.opened = std::move(notification);
}

NotificationPermissionRequest LocalNotifications::RequestPermission() {
    auto& state = State();
    state.calls.Add("RequestPermission");
    auto shared = std::make_shared<NotificationPermissionRequest::Shared>();
    NotificationPermission answer;
    double delay;
    std::uint64_t generation;
    {
        std::lock_guard lock(state.mutex);
        // The answer is fixed when the request is made, so a later ScriptPermission affects only
        // later requests. Once permission is held, the scripted answer and its delay are both
        // bypassed.
        answer = state.allowed ? NotificationPermission::Allowed : state.permissionAnswer;
        delay = state.allowed ? 0.0 : state.permissionDelay;
        generation = state.generation;
    }
    SdkPump::Schedule("notification permission answer", delay, [shared, answer, generation] {
        auto& state = State();
        {
            std::lock_guard lock(state.mutex);
            // A request made before a Reset stays Pending for good, and its answer cannot grant
            // permission in the new state.
            if (state.generation != generation) return;
            // Only Allowed is remembered. After Denied the flag stays false, so the next request
            // follows the script again with its full delay.
            if (answer == NotificationPermission::Allowed) state.allowed = true;
        }
        shared->status.store(answer);
    });
    return NotificationPermissionRequest(std::move(shared));
}

void LocalNotifications::ScriptPermission(NotificationPermission answer, double delaySeconds) {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    state.permissionAnswer = answer;
    state.permissionDelay = delaySeconds;
}

std::int64_t LocalNotifications::LocalNowMs() {
    // The offset is widened to 64 bits before it is scaled to milliseconds. An epoch time of
    // 1000000 ms with an offset of 3600 s gives 4600000.
    return Time::EpochMs() + std::int64_t(Time::UtcOffsetSeconds()) * 1000;
}

std::vector<SdkCall> LocalNotifications::Calls() {
    return State().calls.Entries();
}

void LocalNotifications::Reset() {
    auto& state = State();
    {
        std::lock_guard lock(state.mutex);
        state.channels.clear();
        state.scheduled.clear();
        state.arrived.clear();
        state.opened.reset();
        // Ids restart at 1, so an id kept from before a reset may later name a different
        // notification.
        state.nextId = 1;
        state.permissionAnswer = NotificationPermission::Allowed;
        state.permissionDelay = DEFAULT_PERMISSION_SECONDS;
        state.allowed = false;
        ++state.generation;
    }
    state.calls.Clear();
}

} // namespace eng::sdk

// The start-up popup queue: start-up popups and requests wait here until the splash has completed, then
// run one at a time, lowest priority number first. Each owner takes its event off with Unsubscribe when
// its popup or request is done, which starts the next. Main thread only. Needs eng_events.
#pragma once

#include "engine/events/Event.hpp"
#include "engine/events/EventToken.hpp"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>

namespace ZVCore {

class EventsQueue {
public:
    // A parameterless callback with an identity. Copies are equal; two events with the same owner and
    // name (or the same owner and member function) are equal too, so an owner can queue "its" event
    // again or take it off with a value it rebuilt.
    class Event {
    public:
        Event() = default;
        // An identity of its own, shared only by copies.
        explicit Event(std::function<void()> run)
            : m_token(eng::EventToken::Unique()), m_run(std::move(run)) {}
        Event(const void* owner, std::string name, std::function<void()> run)
            : m_token(owner, std::move(name)), m_run(std::move(run)) {}
        template <class T, eng::MemberFunction Method>
        [[nodiscard]] static Event ForMethod(T* owner, Method method) {
            Event event;
            event.m_token = eng::EventToken::ForMethod(owner, method);
            event.m_run = [owner, method] { std::invoke(method, owner); };
            return event;
        }

        [[nodiscard]] const eng::EventToken& Token() const noexcept { return m_token; }
        [[nodiscard]] bool HasCallback() const noexcept { return static_cast<bool>(m_run); }
        void operator()() const {
            if (m_run) m_run();
        }

        friend bool operator==(const Event& a, const Event& b) { return a.m_token == b.m_token; }

    private:
        eng::EventToken m_token;
        std::function<void()> m_run;
    };

    enum class SubscribeResult {
        Queued,
        AlreadyQueued, // the same event already waits at that priority: nothing changed
        PriorityTaken, // another event holds that priority: refused, nothing changed
        EmptyEvent,    // no callback: refused, it could never finish
    };

    // Known priorities.
    static constexpr int PRIORITY_PRIVACY_CONSENT = 1;
    static constexpr int PRIORITY_NOTIFICATION_PERMISSION = 3;
    static constexpr int PRIORITY_SPLASH_INTERSTITIAL = 4;

    // Inactive until CoreEvents.OnSplashScreenCompleted.
    EventsQueue();
    ~EventsQueue();
    EventsQueue(const EventsQueue&) = delete;
    EventsQueue& operator=(const EventsQueue&) = delete;

    // Queues `e` at `priority` (and runs the queue). The same event may wait at several priorities.
    [[nodiscard]] SubscribeResult Subscribe(Event e, int priority);
    // The active event: done, the next one starts. A queued one: its first entry leaves the queue.
    void Unsubscribe(const Event& e);

    [[nodiscard]] bool IsQueueActive() const noexcept { return m_isQueueActive; }
    [[nodiscard]] bool IsRunning(const Event& e) const noexcept {
        return m_activeEvent && *m_activeEvent == e;
    }
    [[nodiscard]] bool IsQueued(const Event& e) const noexcept;
    [[nodiscard]] std::size_t QueuedCount() const noexcept { return m_priorityQueue.size(); }

private:
    void OnSplashScreenCompleted(bool splashShown);
    void RunQueue();

    std::map<int, Event> m_priorityQueue;
    bool m_isQueueActive = false;
    std::optional<Event> m_activeEvent;
    eng::EventToken m_splashSubscription;
};

} // namespace ZVCore

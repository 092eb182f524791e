#include "kit/ZVCore/Events/EventsQueue.hpp"

#include "kit/ZVCore/Events/CoreEvents.hpp"

#include <algorithm>

namespace ZVCore {

EventsQueue::EventsQueue() {
    m_splashSubscription =
        CoreEvents::OnSplashScreenCompleted.Subscribe(this, &EventsQueue::OnSplashScreenCompleted);
}

EventsQueue::~EventsQueue() {
    CoreEvents::OnSplashScreenCompleted.Unsubscribe(m_splashSubscription);
}

void EventsQueue::OnSplashScreenCompleted(bool /*splashShown*/) {
    CoreEvents::OnSplashScreenCompleted.Unsubscribe(m_splashSubscription);
    m_isQueueActive = true;
    RunQueue();
}

bool EventsQueue::IsQueued(const Event& e) const noexcept {
    return std::any_of(m_priorityQueue.begin(), m_priorityQueue.end(),
                       [&e](const auto& entry) { return entry.second == e; });
}

EventsQueue::SubscribeResult EventsQueue::Subscribe(Event e, int priority) {
    if (!e.HasCallback()) return SubscribeResult::EmptyEvent;
    if (const auto it = m_priorityQueue.find(priority); it != m_priorityQueue.end())
        return it->second == e ? SubscribeResult::AlreadyQueued : SubscribeResult::PriorityTaken;
    m_priorityQueue.emplace(priority, std::move(e));
    RunQueue();
    return SubscribeResult::Queued;
}

void EventsQueue::Unsubscribe(const Event& e) {
    if (IsRunning(e)) {
        m_activeEvent.reset();
        RunQueue();
        return;
    }
    const auto it = std::find_if(m_priorityQueue.begin(), m_priorityQueue.end(),
                                 [&e](const auto& entry) { return entry.second == e; });
    if (it != m_priorityQueue.end()) m_priorityQueue.erase(it);
}

void EventsQueue::RunQueue() {
    if (!m_isQueueActive || m_activeEvent || m_priorityQueue.empty()) return;
    const auto first = m_priorityQueue.begin();
    m_activeEvent = std::move(first->second);
    m_priorityQueue.erase(first);
    // Called on a copy: the event may finish (and the next one take the slot) inside its own call.
    const Event running = *m_activeEvent;
    running();
}

} // namespace ZVCore

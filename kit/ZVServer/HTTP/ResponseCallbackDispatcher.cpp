/*
 * Queues finished requests and runs their callbacks on the next update. Singleton creates the
 * component on a persistent object and keeps handles to both, which the destructor and the static
 * reset clear. Enqueue and Dequeue share the queue under one lock, and OnUpdate drains it, calling
 * each callback with the lock released.
 */
#include "kit/ZVServer/HTTP/ResponseCallbackDispatcher.hpp"

#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"
#include "engine/events/StaticRegistry.hpp"
#include "kit/ZVServer/HTTP/Request.hpp"

#include <exception>
#include <string>
#include <utility>

namespace HTTP {

namespace {

// The query carries the player's credentials: logs get the path only.
std::string PathOf(const std::string& uri) {
    return uri.substr(0, uri.find('?'));
}

} // namespace

eng::Handle<ResponseCallbackDispatcher> ResponseCallbackDispatcher::s_singleton;
eng::ObjectHandle ResponseCallbackDispatcher::s_singletonObject;

void ResponseCallbackDispatcher::ResetStatics() {
    s_singleton.Reset();
    s_singletonObject.Reset();
}

ResponseCallbackDispatcher* ResponseCallbackDispatcher::Singleton() {
    // A function-local static, so the reset hook is registered once, on the first call, however
    // often Singleton runs.
    [[maybe_unused]] static const eng::ResetHookId hook =
        eng::StaticRegistry::Register(OBJECT_NAME, &ResponseCallbackDispatcher::ResetStatics);
    if (ResponseCallbackDispatcher* existing = s_singleton.Get()) return existing;
    if (eng::Engine::Current() == nullptr) return nullptr;
    eng::Object& object = eng::Object::Create(OBJECT_NAME);
    object.SetPersistent(true);
    ResponseCallbackDispatcher& dispatcher = object.AddComponent<ResponseCallbackDispatcher>();
    s_singleton = &dispatcher;
    s_singletonObject = &object;
    return &dispatcher;
}

// Only the instance the static handle names clears the handles; destroying another one leaves the
// current singleton in place.
ResponseCallbackDispatcher::~ResponseCallbackDispatcher() {
    // Forget this one so a later engine's objects cannot alias the handles.
    if (s_singleton.Id() == HandleId()) ResetStatics();
}

void ResponseCallbackDispatcher::Enqueue(std::shared_ptr<Request> request) {
    if (!request) return;
    std::lock_guard lock(m_lock);
    m_requests.push_back(std::move(request));
}

std::size_t ResponseCallbackDispatcher::PendingCount() const {
    std::lock_guard lock(m_lock);
    return m_requests.size();
}

std::shared_ptr<Request> ResponseCallbackDispatcher::Dequeue() {
    // Held for the push alone; PendingCount and Dequeue take the same mutex, which is mutable so
    // that the const count can lock it.
    std::lock_guard lock(m_lock);
    if (m_requests.empty()) return nullptr;
    std::shared_ptr<Request> request = std::move(m_requests.front());
    m_requests.pop_front();
    return request;
}

void ResponseCallbackDispatcher::OnUpdate() {
    // Dequeue gives up the lock before the callback runs, so a callback may enqueue without
    // deadlock; what it adds is handled in this same loop. An empty queue returns null and ends
    // it.
    while (std::shared_ptr<Request> request = Dequeue()) {
        // Taken out so it runs once and what it captured is let go afterwards.
        Request::CompletedCallback callback = std::exchange(request->completedCallback, nullptr);
        if (!callback) continue;
        // One failing callback must not starve the others of this frame.
        try {
            callback(request);
        } catch (const std::exception& error) {
            eng::Log(eng::LogLevel::Error, "HTTP",
                     std::string("completion callback threw: ") + error.what() + " (" + PathOf(request->uri) +
                         ")");
        } catch (...) {
            eng::Log(eng::LogLevel::Error, "HTTP",
                     "completion callback threw (" + PathOf(request->uri) + ")");
        }
    }
}

} // namespace HTTP

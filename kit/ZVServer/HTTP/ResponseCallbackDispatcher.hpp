// Persistent component that hands finished HTTP::Requests to their completion callbacks, in arrival
// order, from its per-frame update on the main thread. Its queue takes requests from any thread.
// Needs eng_core and eng_events (static reset).
#pragma once

#include "engine/core/Component.hpp"
#include "engine/core/Handle.hpp"

#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>

namespace HTTP {

class Request;

class ResponseCallbackDispatcher final : public eng::Component {
public:
    static constexpr const char* OBJECT_NAME = "HTTPResponseCallbackDispatcher";

    // The dispatcher, created with its own persistent object on first use; null without an engine.
    // Main thread only.
    [[nodiscard]] static ResponseCallbackDispatcher* Singleton();

    // Any thread: the request's callback runs at the next update.
    void Enqueue(std::shared_ptr<Request> request);
    [[nodiscard]] std::size_t PendingCount() const;

    ~ResponseCallbackDispatcher() override;

protected:
    void OnUpdate() override;

private:
    static void ResetStatics();
    [[nodiscard]] std::shared_ptr<Request> Dequeue();

    static eng::Handle<ResponseCallbackDispatcher> s_singleton;
    static eng::ObjectHandle s_singletonObject;

    mutable std::mutex m_lock;
    std::deque<std::shared_ptr<Request>> m_requests;
};

} // namespace HTTP

// Runs one request's transfer as a timed routine on the kit's CoroutineHelper: starts the engine web
// request, waits until it has ended (however it ended), then runs the completion action. Main thread.
// Needs eng_routines and zv_core (CoroutineHelper).
#pragma once

#include "engine/routines/Routine.hpp"

#include <functional>
#include <memory>

namespace HTTP {

class Request;

class ResponseAsyncHandler {
public:
    // Keeps the request and starts its transfer. The routine holds the request until the completion
    // action has run, so a request its owner dropped still completes. Without an engine nothing starts.
    void Send(const std::shared_ptr<Request>& request, std::function<void()> completion);

    [[nodiscard]] std::shared_ptr<Request> GetRequest() const { return m_request.lock(); }
    [[nodiscard]] bool IsRunning() const noexcept { return m_routine.IsRunning(); }

private:
    static eng::Routine Transfer(std::shared_ptr<Request> request, std::function<void()> completion);

    // Weak: the request owns this handler.
    std::weak_ptr<Request> m_request;
    eng::RoutineHandle m_routine;
};

} // namespace HTTP

#include "kit/ZVServer/HTTP/ResponseAsyncHandler.hpp"

#include "engine/core/Log.hpp"
#include "kit/ZVCore/Base/CoroutineHelper.hpp"
#include "kit/ZVServer/HTTP/Request.hpp"
#include "kit/ZVServer/HTTP/WebClient.hpp"

#include <utility>

namespace HTTP {

void ResponseAsyncHandler::Send(const std::shared_ptr<Request>& request, std::function<void()> completion) {
    m_request = request;
    ZVCore::CoroutineHelper* helper = ZVCore::CoroutineHelper::Instance();
    if (helper == nullptr || !request) {
        eng::Log(eng::LogLevel::Error, "HTTP", "no engine to run the transfer on");
        return;
    }
    m_routine = helper->Run(Transfer(request, std::move(completion)));
}

eng::Routine ResponseAsyncHandler::Transfer(std::shared_ptr<Request> request,
                                            std::function<void()> completion) {
    WebClient* client = WebClient::Current();
    if (client == nullptr) co_return;
    std::shared_ptr<eng::net::HttpRequest> web = client->Send(request->MakeWebRequestSpec());
    request->webRequest = web;
    if (!web->IsDone()) {
        // Waits on its own reference: the owner may release the request's one meanwhile. A named
        // awaiter: g++ 12 destroys a temporary one in a co_await expression twice.
        eng::WaitUntil ended([web] { return web->IsDone(); });
        co_await ended;
    }
    if (completion) completion();
}

} // namespace HTTP

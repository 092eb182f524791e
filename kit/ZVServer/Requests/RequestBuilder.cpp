/*
 * Turns a method and URL parts into a Request and hands it to the queue. Callers make the request,
 * set any extra flags on it and then queue it, in that order, because queueing takes the pointer
 * over. The Queue overloads both end at the facade's server access, while QueueOn serves callers
 * that already hold a Server. Each route passes on the same "no time-out" value.
 */
#include "kit/ZVServer/Requests/RequestBuilder.hpp"

#include "kit/ZVServer/Requests/BaseOptions.hpp"
#include "kit/ZVServer/Server/Server.hpp"

#include <utility>

namespace ZVServer::Requests {

std::shared_ptr<Server::Request> RequestBuilder::Make(std::string_view method, std::string_view endpoint,
                                                      std::string_view uriObject, std::string_view action) {
    auto request = std::make_shared<Server::Request>();
    // The request holds its own copies, so the text behind the views may go away while it waits in
    // the queue.
    request->method = std::string(method);
    request->endpoint = std::string(endpoint);
    request->uriObject = std::string(uriObject);
    request->action = std::string(action);
    return request;
}

std::shared_ptr<Server::Request> RequestBuilder::Make(std::string_view method, std::string_view endpoint,
                                                      std::string_view uriObject, std::string_view action,
                                                      const BaseOptions& options) {
    auto request = Make(method, endpoint, uriObject, action);
    // A virtual call, so the arguments of the concrete options class are written. They go straight
    // into the request, which keeps no link to the options.
    options.UpdateArgs(request->requestData.args);
    return request;
}

std::string RequestBuilder::Queue(std::shared_ptr<Server::Request> request, std::string_view groupId,
                                  std::int64_t cacheTimeoutMs, ErrorCallback error, FinishedCallback finished,
                                  CacheCallback cache) {
    ZVCore::Umbrella::ServerAccess* access = ZVCore::Umbrella::Server();
    // The request and its callbacks are dropped here without any callback being called; the empty
    // key is the caller's only sign that nothing was queued.
    if (!access) return {};
    return access->AddRequest(std::move(request), groupId, std::move(error), std::move(finished),
                              std::move(cache), cacheTimeoutMs, NO_RESPONSE_TIMEOUT);
}

std::string RequestBuilder::Queue(std::shared_ptr<Server::Request> request, const BaseOptions& options,
                                  ErrorCallback error, FinishedCallback finished, CacheCallback cache) {
    // A missing group id becomes "". The temporary string lives until the whole call returns, so
    // the view made from it stays valid throughout.
    return Queue(std::move(request), options.requestGroupId.value_or(std::string()), options.cacheTimeOut,
                 std::move(error), std::move(finished), std::move(cache));
}

std::string RequestBuilder::QueueOn(Server::Server& server, std::shared_ptr<Server::Request> request,
                                    std::string_view groupId, std::int64_t cacheTimeoutMs,
                                    ErrorCallback error, FinishedCallback finished, CacheCallback cache) {
    // The queue takes the cache time-out after the callbacks, whereas this class takes it before
    // them.
    return server.QueueRequest(std::move(request), groupId, std::move(error), std::move(finished),
                               std::move(cache), cacheTimeoutMs, NO_RESPONSE_TIMEOUT);
}

} // namespace ZVServer::Requests

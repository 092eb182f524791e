// What every request builder shares: making the request and queueing it, through the facade's server
// access or on a given Server, with no response time-out. Needs zv_core (facade) and the queue's Request.
#pragma once

#include "kit/ZVCore/Umbrella/ServerAccess.hpp"
#include "kit/ZVServer/Server/Request.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace ZVServer::Server {
class Server;
}

namespace ZVServer::Requests {

using ErrorCallback = ZVCore::Umbrella::ServerAccess::ErrorCallback;
using FinishedCallback = ZVCore::Umbrella::ServerAccess::FinishedCallback;
using CacheCallback = ZVCore::Umbrella::ServerAccess::CacheCallback;

class BaseOptions;

class RequestBuilder {
public:
    RequestBuilder() = delete;

    // No caller of the builders waits with a time-out.
    static constexpr float NO_RESPONSE_TIMEOUT = -1.0f;

    // Empty segments are left out of the URL.
    [[nodiscard]] static std::shared_ptr<Server::Request> Make(std::string_view method,
                                                               std::string_view endpoint,
                                                               std::string_view uriObject = {},
                                                               std::string_view action = {});
    // The same with the options' arguments.
    [[nodiscard]] static std::shared_ptr<Server::Request>
    Make(std::string_view method, std::string_view endpoint, std::string_view uriObject,
         std::string_view action, const BaseOptions& options);

    // Through the facade; the queue key, "" while the backend client is not registered.
    static std::string Queue(std::shared_ptr<Server::Request> request, std::string_view groupId,
                             std::int64_t cacheTimeoutMs, ErrorCallback error, FinishedCallback finished,
                             CacheCallback cache);
    // With the options' group id and cache time-out.
    static std::string Queue(std::shared_ptr<Server::Request> request, const BaseOptions& options,
                             ErrorCallback error, FinishedCallback finished, CacheCallback cache);
    // Straight on the given queue.
    static std::string QueueOn(Server::Server& server, std::shared_ptr<Server::Request> request,
                               std::string_view groupId, std::int64_t cacheTimeoutMs, ErrorCallback error,
                               FinishedCallback finished, CacheCallback cache);
};

} // namespace ZVServer::Requests

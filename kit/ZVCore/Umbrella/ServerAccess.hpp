// The facade's backend-client area (abstract; kit/ZVServer implements it): queueing requests, the
// player's identity, client A/B groups and the backend-adjusted clock. Needs the core's Value.
#pragma once

#include "kit/ZVCore/Umbrella/Umbrella.hpp"
#include "kit/ZVCore/Utils/Value.hpp"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace ZVServer::Server {
class Request;
class ResponseObjectHandler;
} // namespace ZVServer::Server

namespace ZVCore {

class Umbrella::ServerAccess {
public:
    using Request = ZVServer::Server::Request;
    using ResponseObjectHandler = ZVServer::Server::ResponseObjectHandler;
    // The error table has "code" and "status".
    using ErrorCallback = std::function<void(const Hashtable&)>;
    // Raw-URL requests finish with null.
    using FinishedCallback = std::function<void(const std::shared_ptr<ResponseObjectHandler>&)>;
    // A stale cached answer, handed over while the request is queued.
    using CacheCallback = std::function<void(const std::shared_ptr<ResponseObjectHandler>&)>;

    virtual ~ServerAccess() = default;

    // The request's queue key; "" without the server.
    virtual std::string AddRequest(std::shared_ptr<Request> request, std::string_view groupId,
                                   ErrorCallback error, FinishedCallback finished, CacheCallback cache,
                                   std::int64_t cacheTimeoutMs, float responseTimeoutSeconds) = 0;
    // Writes the backend cache file now, on this thread.
    virtual void WriteOutCache() = 0;
    [[nodiscard]] virtual bool GetHasAuthPlayer() = 0;
    [[nodiscard]] virtual std::string GetPlayerID() = 0;
    [[nodiscard]] virtual std::string GetInstallID() = 0;
    // The game edition id.
    [[nodiscard]] virtual std::string GetPlatformID() = 0;
    [[nodiscard]] virtual std::string GetGameSegmentId() = 0;
    // None before a player record arrived.
    [[nodiscard]] virtual std::optional<std::string> GetPlayerCountryCode() = 0;
    [[nodiscard]] virtual bool GetIsLiveEnvironment() = 0;
    [[nodiscard]] virtual std::int64_t GetServerAdjustedEpochTimeMills() = 0;
    [[nodiscard]] virtual std::optional<std::string>
    GetClientABGroupIDFromTestID(std::string_view testId) = 0;

    // 1970-01-01 00:00:00 UTC plus the server-adjusted milliseconds.
    [[nodiscard]] std::chrono::sys_time<std::chrono::milliseconds> GetServerAdjustedEpochDateTime() {
        return std::chrono::sys_time<std::chrono::milliseconds>(
            std::chrono::milliseconds(GetServerAdjustedEpochTimeMills()));
    }
};

} // namespace ZVCore

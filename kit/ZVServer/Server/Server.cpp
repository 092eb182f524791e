#include "kit/ZVServer/Server/Server.hpp"

#include "engine/time/Time.hpp"

namespace ZVServer::Server {

void Server::Initialise(IDelegate* del) {
    if (del) del->RegisterServerObjects();
}

std::string Server::QueueRequest(std::shared_ptr<Request> /*request*/, std::string_view /*groupId*/,
                                 ZVCore::Umbrella::ServerAccess::ErrorCallback /*error*/,
                                 ZVCore::Umbrella::ServerAccess::FinishedCallback /*finished*/,
                                 ZVCore::Umbrella::ServerAccess::CacheCallback /*cache*/,
                                 std::int64_t /*cacheTimeoutMs*/, float /*responseTimeoutSeconds*/) {
    return {};
}

std::int64_t Server::GetServerAdjustedEpochTimeMills() const {
    return eng::Time::EpochMs() + m_lastServerTimeOffset;
}

} // namespace ZVServer::Server

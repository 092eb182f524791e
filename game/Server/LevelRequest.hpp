// The level request: a disk-cached GET of "dravolk/levels" whose hits are the levels and whose helper
// records are the level order and the unit and weapon templates; and its callback adapter, which hands
// a fresh or cached answer to the level manager and logs a failure. Needs the request builders.
#pragma once

#include "kit/ZVCore/Utils/Value.hpp"
#include "kit/ZVServer/Requests/BaseServer.hpp"
#include "kit/ZVServer/Requests/RequestBuilder.hpp"
#include "kit/ZVServer/Server/CacheSearchCriteria.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ZVServer::Requests {
class BaseOptions;
}
namespace ZVServer::Server {
class ResponseObjectHandler;
}

namespace GameRequests {

class LevelRequest {
public:
    LevelRequest() = delete;

    static constexpr const char* ENDPOINT = "dravolk/levels";

    static std::string
    GetLevels(const ZVServer::Requests::BaseOptions& options,
              std::optional<ZVServer::Server::CacheSearchCriteria> hitSearch,
              std::optional<std::vector<ZVServer::Server::CacheSearchCriteria>> helperSearches,
              ZVServer::Requests::ErrorCallback error, ZVServer::Requests::FinishedCallback success,
              ZVServer::Requests::CacheCallback cache);
};

} // namespace GameRequests

class LevelServer : public ZVServer::Requests::BaseServer {
public:
    static constexpr std::int32_t CACHE_TIMEOUT_MS = 5000;

    class IDelegate {
    public:
        virtual ~IDelegate() = default;
        virtual void
        GetLevelsSuccess(const std::shared_ptr<ZVServer::Server::ResponseObjectHandler>& answer) = 0;
        virtual void GetLevelsFail(const ZVCore::Hashtable& error) = 0;
    };

    // The delegate must outlive this adapter (the level manager holds it).
    explicit LevelServer(IDelegate* del);

    void GetLevels();

private:
    IDelegate* m_delegate;
};

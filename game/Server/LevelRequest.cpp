/*
 * Builds and queues the request for the level data and passes its answer on to a delegate.
 * LevelServer chooses the options and the record types to look for in the cache, and LevelRequest
 * puts them on a GET request and hands that to the builder's queue. Answers come back later
 * through the callbacks, while a failure ends in the log.
 */
#include "game/Server/LevelRequest.hpp"

#include "engine/core/Log.hpp"
#include "game/Server/LevelData.hpp"
#include "kit/ZVServer/JSON/JSON.hpp"
#include "kit/ZVServer/Requests/BaseOptions.hpp"

#include <utility>

namespace GameRequests {

std::string
LevelRequest::GetLevels(const ZVServer::Requests::BaseOptions& options,
                        std::optional<ZVServer::Server::CacheSearchCriteria> hitSearch,
                        std::optional<std::vector<ZVServer::Server::CacheSearchCriteria>> helperSearches,
                        ZVServer::Requests::ErrorCallback error, ZVServer::Requests::FinishedCallback success,
                        ZVServer::Requests::CacheCallback cache) {
    using ZVServer::Requests::RequestBuilder;
    auto request = RequestBuilder::Make("GET", ENDPOINT, {}, {}, options);
    request->cacheToDisk = true;
    // The searches have to be set before Queue, because the request pointer is moved away there.
    request->hitCacheSearch = std::move(hitSearch);
    request->helperCacheSearch = std::move(helperSearches);
    return RequestBuilder::Queue(std::move(request), options, std::move(error), std::move(success),
                                 std::move(cache));
}

} // namespace GameRequests

LevelServer::LevelServer(IDelegate* del) : BaseServer(typeid(LevelServer)), m_delegate(del) {}

void LevelServer::GetLevels() {
    using ZVServer::Server::CacheSearchCriteria;
    // The same options go to both the making and the queueing of the request, so they are filled
    // in first; the cache timeout of 5000 ms is five seconds.
    ZVServer::Requests::BaseOptions options;
    options.cacheTimeOut = CACHE_TIMEOUT_MS;
    options.requestGroupId = GetRequestGroup();
    // One closure serves as both the success and the cache callback, so the delegate gets either
    // kind of answer through the same method. With a null delegate the answer is dropped.
    auto answered = [this](const std::shared_ptr<ZVServer::Server::ResponseObjectHandler>& answer) {
        if (m_delegate) m_delegate->GetLevelsSuccess(answer);
    };
    GameRequests::LevelRequest::GetLevels(
        options, CacheSearchCriteria::Of<GameRequests::Level>(),
        std::vector<CacheSearchCriteria>{CacheSearchCriteria::Of<GameRequests::LevelOrder>(),
                                         CacheSearchCriteria::Of<GameRequests::UnitTemplate>(),
                                         CacheSearchCriteria::Of<GameRequests::WeaponTemplate>()},
        Guard([](const ZVCore::Hashtable& error) {
            // Encoding can yield no text, and the log line then shows a question mark instead.
            const auto text = ZVServer::Server::JSON::JsonEncode(error);
            eng::Log(eng::LogLevel::Error, "LevelServer", "level request failed: " + text.value_or("?"));
        }),
        Guard(answered), Guard(answered));
}

/*
 * Queues the settings GET with disk caching on and one cached object named as its possible answer.
 */
#include "kit/ZVServer/Requests/GameSettingsRequest.hpp"

#include "kit/ZVServer/Requests/BaseOptions.hpp"
#include "kit/ZVServer/Requests/Endpoints.hpp"

#include <utility>

namespace ZVServer::Requests {

std::string GameSettingsRequest::RequestGameSettings(const BaseOptions& options, ErrorCallback error,
                                                     FinishedCallback success, CacheCallback cache) {
    auto request = RequestBuilder::Make(Endpoints::METHOD_GET, Endpoints::GAMES_SETTINGS, {}, {}, options);
    request->cacheToDisk = true;
    request->cacheObjectIDs = std::vector<std::string>{std::string(Endpoints::SETTINGS_CACHE_OBJECT)};
    // This overload takes the options whole, so the caller's cacheTimeOut travels with them
    // instead of being passed as a separate number.
    return RequestBuilder::Queue(std::move(request), options, std::move(error), std::move(success),
                                 std::move(cache));
}

} // namespace ZVServer::Requests

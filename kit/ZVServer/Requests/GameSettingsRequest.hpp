// The remote settings document request: a disk-cached GET of "games-settings" that the cached object
// "settings" can answer. Needs the request builder.
#pragma once

#include "kit/ZVServer/Requests/RequestBuilder.hpp"

#include <string>

namespace ZVServer::Requests {

class BaseOptions;

class GameSettingsRequest {
public:
    GameSettingsRequest() = delete;

    static std::string RequestGameSettings(const BaseOptions& options, ErrorCallback error,
                                           FinishedCallback success, CacheCallback cache);
};

} // namespace ZVServer::Requests

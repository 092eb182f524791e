// The analytics sections of the settings document: event sampling ("analyticsSampling") and the
// event-stream posting ("firehoseSettings"). Needs the backend record model (zv_server).
#pragma once

#include "kit/ZVServer/Requests/ServerObjectBase.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ZVGameSettings::GameSettings {

using ZVServer::Requests::ServerObjectBase;

class AnalyticsSamplingSettings : public ServerObjectBase {
public:
    class List : public ServerObjectBase {
    public:
        bool isWhiteList = false;
        std::optional<std::vector<std::string>> providers;
        std::optional<std::vector<std::string>> events;

        void AddMappings() override;
    };

    std::optional<std::vector<std::string>> peltoMandatoryEvents;
    std::optional<std::vector<std::shared_ptr<List>>> samplingLists;

    void AddMappings() override;
};

class FirehoseSettings : public ServerObjectBase {
public:
    bool enabled = false;
    // Cached events that trigger a post.
    std::int32_t countToSend = 0;
    // The stream's name, identity pool and region have no key: the document never fills them.
    std::optional<std::string> streamName;
    std::optional<std::string> cognitoIdentityPoolID;
    std::optional<std::string> cognitoRegion;
    std::optional<std::string> apiEndPoint;
    bool debugMode = false;

    void AddMappings() override;
};

} // namespace ZVGameSettings::GameSettings

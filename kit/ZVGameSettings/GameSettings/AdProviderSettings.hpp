// The ad mediation sections of the settings document: provider names per ad format in waterfall order
// ("adPlacementProviderWaterfall") and the mediation SDK's keys ("adSettingsOrvanta"). Needs the backend
// record model (zv_server).
#pragma once

#include "kit/ZVServer/Requests/ServerObjectBase.hpp"

#include <optional>
#include <string>
#include <vector>

namespace ZVGameSettings::GameSettings {

using ZVServer::Requests::ServerObjectBase;

class AdPlacementProviderWaterfall : public ServerObjectBase {
public:
    std::optional<std::vector<std::string>> interstitial;
    std::optional<std::vector<std::string>> playable;
    std::optional<std::vector<std::string>> reward;
    std::optional<std::vector<std::string>> banner;
    std::optional<std::vector<std::string>> native;

    void AddMappings() override;
};

class AdSettingsOrvanta : public ServerObjectBase {
public:
    // The other mobile platform's app key, this platform's, and the China build's.
    std::optional<std::string> appKeyIos;
    std::optional<std::string> appKeyAndroid;
    std::optional<std::string> appKeyChina;
    // Starts the SDK's ad-quality companion.
    bool adQuality = false;

    void AddMappings() override;
};

} // namespace ZVGameSettings::GameSettings

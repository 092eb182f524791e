// The rating and survey sections of the settings document: the rating prompt ("ratingsSettings", always
// present) and the survey ("surveyGameSettings"). Needs the backend record model (zv_server).
#pragma once

#include "kit/ZVServer/Requests/ServerObjectBase.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace ZVGameSettings::GameSettings {

using ZVServer::Requests::ServerObjectBase;

class RatingsSettings : public ServerObjectBase {
public:
    bool enabled = false;
    // The platform's in-app review flow in place of the kit's popup.
    bool native = false;
    // Star threshold of the rating popup.
    std::int32_t ratingReviewThreshold = 4;
    // Total plays before the prompt.
    std::int32_t showAfterXGames = 2;

    void AddMappings() override;
};

class RatingExtension {
public:
    RatingExtension() = delete;

    // False for a null section.
    [[nodiscard]] static bool GetRatingEnabled(const RatingsSettings* ratingsSettings) noexcept {
        return ratingsSettings != nullptr && ratingsSettings->enabled;
    }
};

class SurveyGameSettings : public ServerObjectBase {
public:
    bool enabled = false;
    std::optional<std::string> surveyUrl;
    std::int32_t timesToShowSurvey = 0;
    std::int32_t firstShowAfterXBoots = 0;
    std::int32_t firstShowAfterXGames = 0;
    std::int32_t loopShowAfterXBoots = 0;
    std::int32_t loopShowAfterXGames = 0;

    void AddMappings() override;
};

} // namespace ZVGameSettings::GameSettings

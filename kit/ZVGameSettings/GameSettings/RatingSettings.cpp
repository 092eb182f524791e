/*
 * Maps the rating prompt and survey sections to their JSON keys. GameSettings creates the rating
 * section up front, so its defaults hold without any JSON: prompt off, threshold 4, 2 plays. The
 * survey section stays null until its key arrives, so its defaults just fill gaps inside a section
 * that was sent.
 */
#include "kit/ZVGameSettings/GameSettings/RatingSettings.hpp"

namespace ZVGameSettings::GameSettings {

void RatingsSettings::AddMappings() {
    AddMapping("enabled", &RatingsSettings::enabled);
    AddMapping("native", &RatingsSettings::native);
    AddMapping("ratingReviewThreshold", &RatingsSettings::ratingReviewThreshold);
    AddMapping("showAfterXGames", &RatingsSettings::showAfterXGames);
}

void SurveyGameSettings::AddMappings() {
    AddMapping("enabled", &SurveyGameSettings::enabled);
    AddMapping("surveyUrl", &SurveyGameSettings::surveyUrl);
    AddMapping("timesToShowSurvey", &SurveyGameSettings::timesToShowSurvey);
    AddMapping("firstShowAfterXBoots", &SurveyGameSettings::firstShowAfterXBoots);
    AddMapping("firstShowAfterXGames", &SurveyGameSettings::firstShowAfterXGames);
    AddMapping("loopShowAfterXBoots", &SurveyGameSettings::loopShowAfterXBoots);
    AddMapping("loopShowAfterXGames", &SurveyGameSettings::loopShowAfterXGames);
}

} // namespace ZVGameSettings::GameSettings

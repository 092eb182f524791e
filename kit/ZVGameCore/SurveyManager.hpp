// The in-game survey. Standard library only for now.
#pragma once

namespace ZVGameCore {

// Least form: filled in with rating and survey.
class SurveyManager {
public:
    SurveyManager() = default;

    void ShowSurvey() {}
    [[nodiscard]] bool CanShowSurvey() const { return false; }
};

} // namespace ZVGameCore

// The player survey: a full-screen in-app web view on the settings' survey page, with a close button
// injected into the page, shown when the settings and the boot and game counts allow it. Counters live
// in the game-core bucket. Only http(s) pages open; any other URL (or none) is logged and counted as
// shown without a page. At most one survey is open. Main thread only. Needs eng_sdk (web view), the
// facade's core, settings and analytics areas.
#pragma once

#include "engine/core/Handle.hpp"
#include "engine/events/Event.hpp"

#include <memory>
#include <optional>
#include <string>

namespace eng {
class Object;
namespace sdk {
class WebView;
}
} // namespace eng
namespace ZVGameSettings::GameSettings {
class SurveyGameSettings;
}

namespace ZVGameCore {

class SurveyManager {
public:
    static constexpr const char* OBJECT_NAME = "Survey-URL";
    static constexpr const char* INJECT_RESOURCE = "ZorvelHTMLInject";
    static constexpr const char* INIT_BUTTON_CALL = "initXButton();";
    static constexpr const char* CLOSE_MESSAGE_PATH = "x_button";
    static constexpr const char* DONE_BUTTON_TEXT = "Exit";

    // Listens for settings updates from now on.
    SurveyManager();
    ~SurveyManager();
    SurveyManager(const SurveyManager&) = delete;
    SurveyManager& operator=(const SurveyManager&) = delete;

    [[nodiscard]] bool CanShowSurvey() const;
    void ShowSurvey();
    [[nodiscard]] bool IsSurveyOpen() const noexcept { return m_webView != nullptr; }

private:
    void OnSettingsUpdated();
    void OnPageFinished();
    void CloseSurvey();
    void CountShown();

    std::shared_ptr<eng::sdk::WebView> m_webView;
    eng::Handle<eng::Object> m_object;
    std::shared_ptr<ZVGameSettings::GameSettings::SurveyGameSettings> m_surveySettings;
    std::optional<eng::EventToken> m_settingsToken;
    // Guards the view's callbacks against a manager that is gone.
    std::shared_ptr<SurveyManager*> m_self;
};

} // namespace ZVGameCore

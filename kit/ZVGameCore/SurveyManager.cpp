/*
 * Decides whether the player survey is due, opens it in a web view and keeps the saved counters
 * that later decisions read. Settings arrive through a subscription; until one brings a survey
 * section, CanShowSurvey answers false. ShowSurvey does not ask CanShowSurvey itself, so callers
 * that want the limits kept must ask first. The web view pointer doubles as the "open" flag:
 * ShowSurvey sets it and CloseSurvey empties it.
 */
#include "kit/ZVGameCore/SurveyManager.hpp"

#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"
#include "engine/device/DeviceProfile.hpp"
#include "engine/scenes/Resources.hpp"
#include "engine/sdk/WebView.hpp"
#include "kit/ZVAnalytics/Analytics/Schemas/GameSchemas.hpp"
#include "kit/ZVCore/SaveData/KitBuckets.hpp"
#include "kit/ZVCore/Umbrella/AnalyticsAccess.hpp"
#include "kit/ZVCore/Umbrella/CoreAccess.hpp"
#include "kit/ZVCore/Umbrella/Umbrella.hpp"
#include "kit/ZVCore/UseStats/UseStatsManager.hpp"
#include "kit/ZVCore/Zorvel/Zorvel.hpp"
#include "kit/ZVGameSettings/GameSettings/GameSettings.hpp"
#include "kit/ZVGameSettings/GameSettings/RatingSettings.hpp"
#include "kit/ZVGameSettings/GameSettingsEvents.hpp"

namespace ZVGameCore {
namespace {

constexpr const char* LOG_TAG = "SurveyManager";
using Keys = ZVCore::BucketGameCore;
using ZVCore::Zorvel;

bool IsHttpUrl(const std::string& url) {
    for (const std::string_view scheme : {"http://", "https://"})
        if (url.size() > scheme.size() && url.compare(0, scheme.size(), scheme) == 0) return true;
    return false;
}

ZVCore::UseStatsManager* UseStats() {
    ZVCore::Umbrella::CoreAccess* core = ZVCore::Umbrella::Core();
    return core ? core->GetUseStats() : nullptr;
}

// Without use statistics the count is 0, which fails any boot threshold above zero.
int BootCount() {
    const ZVCore::UseStatsManager* stats = UseStats();
    return stats ? stats->GetNumberOfBoots() : 0;
}

int GamesThisBoot() {
    const ZVCore::UseStatsManager* stats = UseStats();
    return stats ? stats->GetNumberOfPlaysThisBoot() : 0;
}

} // namespace

SurveyManager::SurveyManager() : m_self(std::make_shared<SurveyManager*>(this)) {
    // The callback holds only a weak pointer, since capturing m_self itself would keep it lockable
    // after the destructor lets go of it.
    std::weak_ptr<SurveyManager*> weak = m_self;
    m_settingsToken = ZVGameSettings::GameSettingsEvents::GameSettingsUpdated.Subscribe([weak] {
        if (auto self = weak.lock()) (*self)->OnSettingsUpdated();
    });
}

SurveyManager::~SurveyManager() {
    if (m_settingsToken)
        ZVGameSettings::GameSettingsEvents::GameSettingsUpdated.Unsubscribe(*m_settingsToken);
    // Let go before the view closes, so that a callback raised by Close can no longer lock its
    // weak pointer and reach a manager that is being destroyed. This path does not count a close.
    m_self.reset();
    if (m_webView) m_webView->Close();
    if (eng::Object* object = m_object.Get()) eng::Destroy(object);
}

void SurveyManager::OnSettingsUpdated() {
    const auto settings = Zorvel::GetGameSettings();
    // An update without a survey section keeps the settings from the earlier one.
    if (settings && settings->surveyGameSettings) m_surveySettings = settings->surveyGameSettings;
}

// Every test must pass: enabled, shown fewer times than the limit, enough boots and enough games
// in this boot. A limit of 0 blocks even the first showing.
bool SurveyManager::CanShowSurvey() const {
    if (!m_surveySettings || !m_surveySettings->enabled) return false;
    const int timesShown = Zorvel::GetInt(Keys::SURVEY_TIMES_SHOWN, 0);
    if (timesShown >= m_surveySettings->timesToShowSurvey) return false;
    const int boots = BootCount();
    // The first showing needs a total boot count, later ones a gap since the last showing. Last
    // shown at boot 5 with loopShowAfterXBoots 3, the survey is due again from boot 8, as 8 - 5 >=
    // 3.
    const bool bootsOk = timesShown <= 0 ? boots >= m_surveySettings->firstShowAfterXBoots
                                         : boots - Zorvel::GetInt(Keys::SURVEY_BOOT_COUNT_LAST_SHOWN, 0) >=
                                               m_surveySettings->loopShowAfterXBoots;
    if (!bootsOk) return false;
    const int games = GamesThisBoot();
    // The saved popup counter only picks the threshold; the games compared are those of the
    // current boot in both cases.
    return Zorvel::GetInt(Keys::SURVEY_GAME_POPUP_TIMES_SHOWN, 0) < 1
               ? games >= m_surveySettings->firstShowAfterXGames
               : games >= m_surveySettings->loopShowAfterXGames;
}

void SurveyManager::ShowSurvey() {
    // A second view would overwrite m_webView and m_object, losing hold of the survey already
    // open.
    if (m_webView) {
        eng::Log(eng::LogLevel::Warning, LOG_TAG, "a survey is open already");
        return;
    }
    const std::string url = m_surveySettings ? m_surveySettings->surveyUrl.value_or("") : std::string();
    if (url.empty() || !IsHttpUrl(url)) {
        // Counted as shown, so a broken setting does not ask again and again; no page opens.
        eng::Log(eng::LogLevel::Warning, LOG_TAG,
                 url.empty() ? std::string("no survey URL in the settings")
                             : "the survey URL is not http(s): " + url);
        CountShown();
        return;
    }
    m_object = eng::Object::Create(OBJECT_NAME);
    m_webView = eng::sdk::WebView::Create();
    const eng::DeviceProfile& device = eng::Device::Profile();
    m_webView->SetFrame({0, 0, device.screenWidth, device.screenHeight});
    eng::sdk::WebViewToolbar toolbar;
    toolbar.shown = true;
    toolbar.onTop = true;
    toolbar.animated = false;
    toolbar.adjustInset = true;
    toolbar.doneButtonText = DONE_BUTTON_TEXT;
    const float tint[4] = {1.0f, 0.79607844f, 0.019607844f, 1.0f};
    std::copy(std::begin(tint), std::end(tint), toolbar.tint);
    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    std::copy(std::begin(white), std::end(white), toolbar.text);
    m_webView->SetToolbar(toolbar);
    std::weak_ptr<SurveyManager*> weak = m_self;
    // Callbacks are set before Load, so that a page finishing early still finds its handler.
    m_webView->onPageFinished = [weak](int, const std::string&) {
        if (auto self = weak.lock()) (*self)->OnPageFinished();
    };
    m_webView->onMessageReceived = [weak](const eng::sdk::WebViewMessage& message) {
        // Messages with other paths are ignored, so the page may send its own without closing the
        // survey.
        if (message.path != CLOSE_MESSAGE_PATH) return;
        if (auto self = weak.lock()) (*self)->CloseSurvey();
    };
    // Only logged: the view stays open, and the showing still counts.
    m_webView->onPageErrorReceived = [](int code, const std::string& message) {
        eng::Log(eng::LogLevel::Warning, LOG_TAG,
                 "the survey page failed (" + std::to_string(code) + "): " + message);
    };
    m_webView->Load(url);
    m_webView->Show(false, false, 0.4f);
    // Counted once the page is requested, not when it has loaded.
    CountShown();
}

// Runs at each page-finished report, so a further page in the same view gets the close button too.
void SurveyManager::OnPageFinished() {
    if (!m_webView) return;
    const std::optional<std::string> script = eng::Resources::LoadText(INJECT_RESOURCE);
    if (!script) {
        eng::Log(eng::LogLevel::Error, LOG_TAG,
                 "no close-button script: the toolbar's done button still closes");
    } else {
        std::weak_ptr<SurveyManager*> weak = m_self;
        // The init call waits until the script is in the page. The survey may have been closed
        // meanwhile, hence the second look at m_webView.
        m_webView->AddJavaScript(*script, [weak](bool added) {
            auto self = weak.lock();
            if (!self || !(*self)->m_webView) return;
            if (!added) {
                eng::Log(eng::LogLevel::Warning, LOG_TAG, "the close-button script could not be added");
                return;
            }
            (*self)->m_webView->EvaluateJavaScript(INIT_BUTTON_CALL, nullptr);
        });
    }
    std::weak_ptr<SurveyManager*> weak = m_self;
    m_webView->onShouldClose = [weak] {
        if (auto self = weak.lock()) (*self)->CloseSurvey();
        // The manager closes and drops the view itself.
        return false;
    };
}

void SurveyManager::CountShown() {
    Zorvel::IncrementAndSetInt(Keys::SURVEY_TIMES_SHOWN, 1);
    // Stores the boot that CanShowSurvey measures the next gap from.
    Zorvel::SetInt(Keys::SURVEY_BOOT_COUNT_LAST_SHOWN, BootCount());
    Zorvel::IncrementAndSetInt(Keys::SURVEY_GAME_POPUP_TIMES_SHOWN, 1);
    if (ZVCore::Umbrella::AnalyticsAccess* analytics = ZVCore::Umbrella::Analytics())
        analytics->AddEvent(std::make_shared<ZVAnalytics::Analytics::SurveyShowedSchema>());
}

void SurveyManager::CloseSurvey() {
    // Makes a repeated close harmless to the counter: only the first call finds a view.
    if (!m_webView) return;
    Zorvel::IncrementAndSetInt(Keys::SURVEY_TIMES_CLOSED, 1);
    // Moving empties m_webView at once, so the survey reads as closed before Close runs, while the
    // local pointer keeps the view alive to the end of this method.
    const std::shared_ptr<eng::sdk::WebView> view = std::move(m_webView);
    view->onShouldClose = nullptr;
    view->Close();
    if (eng::Object* object = m_object.Get()) eng::Destroy(object);
    m_object = {};
}

} // namespace ZVGameCore

#include "kit/ZVXPromo/UI/XPromoHTMLState.hpp"

#include "engine/core/Log.hpp"
#include "engine/sdk/WebView.hpp"
#include "kit/ZVAnalytics/Analytics/Schemas/XPromoSchemas.hpp"
#include "kit/ZVCore/Base/CoroutineHelper.hpp"
#include "kit/ZVCore/Time/TimeUtils.hpp"
#include "kit/ZVCore/Umbrella/AnalyticsAccess.hpp"
#include "kit/ZVCore/Umbrella/CoreAccess.hpp"
#include "kit/ZVCore/Umbrella/GameSettingsAccess.hpp"
#include "kit/ZVCore/Umbrella/Umbrella.hpp"
#include "kit/ZVGameSettings/GameSettings/CrossPromotionSettings.hpp"
#include "kit/ZVGameSettings/GameSettings/GameSettings.hpp"

namespace ZVXPromo::UI {

using ZVCore::Umbrella;

namespace {

constexpr const char* LOG_CATEGORY = "xpromo";

eng::Routine LoadLimit(std::weak_ptr<bool> alive, std::function<void()> expired) {
    co_await eng::WaitRealSeconds(XPromoHTMLState::LOAD_LIMIT_SECONDS);
    if (alive.lock()) expired();
}

std::string PrivacyUrl() {
    Umbrella::GameSettingsAccess* access = Umbrella::GameSettings();
    const auto settings = access ? access->GetGameSettings() : nullptr;
    return settings && settings->xPromoSettings ? settings->xPromoSettings->privacyURL : std::string();
}

} // namespace

XPromoHTMLState::~XPromoHTMLState() {
    CloseView();
}

void XPromoHTMLState::OnStart(IDelegate* delegate) {
    XPromoState::OnStart(delegate);
    Umbrella::CoreAccess* core = Umbrella::Core();
    const std::optional<std::string> path = core ? core->GetCachedResource(Url()) : std::nullopt;
    if (!path) {
        Refuse("the page file is not in the cache");
        return;
    }
    m_pageUrl = "file://" + *path;
    m_viewAlive = std::make_shared<bool>(true);
    const std::weak_ptr<bool> alive = m_viewAlive;
    m_webView = eng::sdk::WebView::Create();
    m_webView->onPageFinished = [this, alive](int, const std::string&) {
        if (!alive.lock() || m_loaded) return;
        m_loaded = true;
        Umbrella::AnalyticsAccess* analytics = Umbrella::Analytics();
        const XPromoAdInfo& info = AdInfo();
        if (!analytics || !info.ad) return;
        ZVAnalytics::Analytics::XPromoStageLoadedSchema::Values values;
        values.adType = ZVServer::Requests::XPromoCreativeExtensions::GetAnalyticsAdType(info.ad->Creative());
        values.adUniqueId = info.adUnitId;
        values.creativeId = info.appCreativeID;
        values.targetGameId = info.creativeTargetGameID;
        values.campaignId = info.campaignID;
        if (const XPromoCampaign* campaign = info.ad->Campaign()) values.campaignType = campaign->type;
        values.stageType = "html5";
        values.stageUrl = Url();
        values.loadDurationMs = ZVCore::TimeUtils::GetEpochTimeMills() - m_stageStartLoadTimestamp;
        analytics->AddEvent(std::make_shared<ZVAnalytics::Analytics::XPromoStageLoadedSchema>(values));
    };
    m_webView->onPageErrorReceived = [this, alive](int, const std::string& message) {
        if (alive.lock()) Refuse("the page did not load: " + message);
    };
    m_webView->onMessageReceived = [this, alive](const eng::sdk::WebViewMessage& message) {
        if (alive.lock()) OnMessage(message);
    };
    m_webView->onResourceRequest = [this, alive](const std::string& url) {
        if (!alive.lock()) return false;
        if (url == m_pageUrl) return true;
        Refuse("the page asked for a file that is not its own");
        return false;
    };
    m_webView->onShouldClose = [] { return false; };
    m_stageStartLoadTimestamp = ZVCore::TimeUtils::GetEpochTimeMills();
    m_webView->Load(m_pageUrl);
    m_webView->Show(true, false, 0.2f);
    if (ZVCore::CoroutineHelper* helper = ZVCore::CoroutineHelper::Instance())
        helper->Run(LoadLimit(alive, [this] {
            if (!m_loaded) Refuse("the page did not load in time");
        }));
}

void XPromoHTMLState::OnMessage(const eng::sdk::WebViewMessage& message) {
    if (message.scheme == eng::sdk::WebView::MESSAGE_SCHEME) {
        if (message.path == "close_ad") return OnExit();
        if (message.path == "skip_ad") return OnSkipped();
        if (message.path == "cta_clicked") return OnUrlOpened(ClickUrl(), false);
        if (message.path == "open_info") return OnUrlOpened(PrivacyUrl(), true);
    } else if (message.scheme == MRAID_SCHEME && message.path == "open") {
        return OnUrlOpened(ClickUrl(), false);
    }
    Refuse("the page sent a message it may not send");
}

void XPromoHTMLState::CloseView() {
    if (m_viewAlive) *m_viewAlive = false;
    m_viewAlive.reset();
    if (m_webView) m_webView->Close();
    m_webView.reset();
}

void XPromoHTMLState::OnExit() {
    CloseView();
    XPromoState::OnExit();
}

void XPromoHTMLState::OnSkipped() {
    CloseView();
    XPromoState::OnSkipped();
}

} // namespace ZVXPromo::UI

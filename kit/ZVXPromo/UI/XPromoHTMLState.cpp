/*
 * Plays one page of a creative in a web view, from cached file to closing. The start looks up the
 * file and the two page scripts, builds the backdrop and the view, and loads the page; the
 * finished load then adds the scripts, sets up the page's controls and reports the load time. From
 * there the page drives the stage through messages, which become exit, skip or link calls on the
 * base state. Opening a link pauses the count-downs until the event for the destroyed link view
 * resumes them. The view member doubles as the sign that the stage is still open, so late
 * callbacks check it before acting.
 */
#include "kit/ZVXPromo/UI/XPromoHTMLState.hpp"

#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"
#include "engine/device/DeviceProfile.hpp"
#include "engine/scenes/Resources.hpp"
#include "engine/sdk/WebView.hpp"
#include "kit/ZVAnalytics/Analytics/Schemas/XPromoSchemas.hpp"
#include "kit/ZVCore/Base/CoroutineHelper.hpp"
#include "kit/ZVCore/Time/TimeUtils.hpp"
#include "kit/ZVCore/Umbrella/AnalyticsAccess.hpp"
#include "kit/ZVCore/Umbrella/CoreAccess.hpp"
#include "kit/ZVCore/Umbrella/Umbrella.hpp"
#include "kit/ZVXPromo/Events/XPromoDisplayDriverEvents.hpp"
#include "kit/ZVXPromo/UI/XPromoButtons.hpp"

#include <algorithm>
#include <charconv>

namespace ZVXPromo::UI {

using Events::XPromoDisplayDriverEvents;
using ZVCore::Umbrella;

namespace {

// Waits in real time, so a stopped game clock does not stretch the limit. The weak pointer lets
// the state be destroyed during the wait, in which case the callback is not run.
eng::Routine LoadLimit(std::weak_ptr<XPromoState> self, std::function<void(XPromoState&)> expired) {
    co_await eng::WaitRealSeconds(XPromoHTMLState::LOAD_LIMIT_SECONDS);
    if (const std::shared_ptr<XPromoState> state = self.lock()) expired(*state);
}

// The text goes into a script call, so it must have a point as decimal mark whatever the locale; a
// comma would read as another argument. The conversion writes no terminating zero, hence the
// explicit end pointer.
std::string FloatText(float value) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

// The device's safe area as the web view counts it: from the top-left corner, starting at the left edge.
eng::sdk::WebViewFrame SafeFrame() {
    const eng::DeviceProfile& device = eng::Device::Profile();
    const eng::ScreenRect& safe = device.safeArea;
    // The safe area's y counts from the bottom of the screen, so the top offset is what remains
    // above it: with a screen height of 2400, y of 60 and a safe height of 2200, the frame starts
    // at 140.
    return {0, static_cast<int>(static_cast<float>(device.screenHeight) - (safe.height + safe.y)),
            static_cast<int>(safe.width), static_cast<int>(safe.height)};
}

} // namespace

std::string XPromoHTMLState::SizeScript(float width, float height) {
    return "setSize(" + FloatText(width) + "," + FloatText(height) + ");";
}

XPromoHTMLState::~XPromoHTMLState() {
    CloseView();
}

void XPromoHTMLState::OnStart(IDelegate* delegate) {
    XPromoState::OnStart(delegate);
    Umbrella::CoreAccess* core = Umbrella::Core();
    // A missing facade counts as a missing file and ends the stage the same way.
    const std::optional<std::string> path = core ? core->GetCachedResource(Url()) : std::nullopt;
    if (!path) {
        Refuse("the page file is not in the cache");
        return;
    }
    const std::optional<std::string> inject = eng::Resources::LoadText(INJECT_RESOURCE);
    const std::optional<std::string> mraid = eng::Resources::LoadText(MRAID_RESOURCE);
    if (!inject || !mraid) {
        // Not the creative's fault: its file stays cached.
        eng::Log(eng::LogLevel::Error, "xpromo", "The page scripts of the creative player are missing.");
        OnExit();
        return;
    }
    // Both scripts are kept before loading begins, because the page-finished handler needs them
    // later.
    m_injectScript = *inject;
    m_mraidScript = *mraid;
    PreloadHTML(*path);
    if (HasDelegate())
        Listen(XPromoDisplayDriverEvents::OnDestroyedWebViewURLEvent,
               [](XPromoState& state) { static_cast<XPromoHTMLState&>(state).StartWebView(); });
}

void XPromoHTMLState::PreloadHTML(const std::string& path) {
    eng::Object& background = CreateStageCanvas("Background");
    AddBlackBackdrop(background);
    m_background = background;

    m_pageUrl = "file://" + path;
    m_ownFiles = {m_pageUrl};
    // Files of the creative's other stages are allowed too, since a page may refer to them. Stages
    // that are null or not cached are left out, so a request for such a file is refused.
    if (Umbrella::CoreAccess* core = Umbrella::Core(); core && AdInfo().ad && AdInfo().ad->Creative().stages)
        for (const auto& stage : *AdInfo().ad->Creative().stages)
            if (stage)
                if (const std::optional<std::string> file = core->GetCachedResource(stage->url))
                    m_ownFiles.push_back("file://" + *file);

    // The view's handlers are set once, for its whole life.
    const std::weak_ptr<XPromoState> self = weak_from_this();
    // Wraps a handler so that it runs only while the state is alive. The state owns the view and
    // the view owns its handlers, so a shared pointer here would form a cycle that keeps both
    // alive.
    const auto page = [self](auto handler) {
        return [self, handler](auto&&... args) {
            if (const std::shared_ptr<XPromoState> state = self.lock())
                handler(static_cast<XPromoHTMLState&>(*state), args...);
        };
    };
    m_webView = eng::sdk::WebView::Create();
    m_webView->SetFrame(SafeFrame());
    m_webView->onPageStarted = page([](XPromoHTMLState& state, const std::string&) {
        state.m_stageStartLoadTimestamp = ZVCore::TimeUtils::GetEpochTimeMills();
    });
    m_webView->onPageFinished =
        page([](XPromoHTMLState& state, int, const std::string&) { state.OnPageFinished(); });
    m_webView->onPageErrorReceived = page([](XPromoHTMLState& state, int, const std::string& message) {
        state.Refuse("the page did not load: " + message);
    });
    m_webView->onMessageReceived = page(
        [](XPromoHTMLState& state, const eng::sdk::WebViewMessage& message) { state.OnMessage(message); });
    // This handler must return an answer, which the wrapper above cannot do, so it locks the state
    // itself. A state that is gone refuses the request.
    m_webView->onResourceRequest = [self](const std::string& url) {
        const std::shared_ptr<XPromoState> state = self.lock();
        return state && static_cast<XPromoHTMLState&>(*state).AllowRequest(url);
    };
    m_webView->onShouldClose = [] { return false; };
    // A first value for the load time, in case the page start is not reported; the start handler
    // replaces it. All handlers are in place before the load begins, so no early callback is lost.
    m_stageStartLoadTimestamp = ZVCore::TimeUtils::GetEpochTimeMills();
    m_webView->Load(m_pageUrl);
    m_webView->Show(true, true, 0.1f);
    if (ZVCore::CoroutineHelper* helper = ZVCore::CoroutineHelper::Instance())
        helper->Run(LoadLimit(self, [](XPromoState& state) {
            // The wait is not cancelled when the stage ends, so a page that has loaded or a view
            // that is already closed must be left alone here.
            auto& html = static_cast<XPromoHTMLState&>(state);
            if (!html.m_loaded && html.m_webView) html.Refuse("the page did not load in time");
        }));
}

void XPromoHTMLState::Evaluate(const std::string& script) {
    if (m_webView) m_webView->EvaluateJavaScript(script, nullptr);
}

void XPromoHTMLState::OnPageFinished() {
    if (!m_webView) return;
    // Set first, as this is what keeps the load limit from refusing the page.
    m_loaded = true;
    const std::weak_ptr<XPromoState> self = weak_from_this();
    // Builds a callback that runs the given scripts in order once the view has taken the added
    // script, because they call functions which that script defines. If the view has been closed
    // meanwhile, each evaluation does nothing.
    const auto then = [self](std::vector<std::string> scripts) {
        return [self, scripts = std::move(scripts)](bool) {
            if (const std::shared_ptr<XPromoState> state = self.lock())
                for (const std::string& script : scripts)
                    static_cast<XPromoHTMLState&>(*state).Evaluate(script);
        };
    };
    const eng::sdk::WebViewFrame frame = SafeFrame();
    const std::string size = SizeScript(static_cast<float>(frame.width), static_cast<float>(frame.height));
    m_webView->AddJavaScript(m_mraidScript, then({
                                                "window.app.type = '" + std::string(HOST_ENGINE) + "';",
                                                "window.mraidbridge.setState(mraid.STATES.DEFAULT);",
                                                "window.mraidbridge.setPlacementType(mraid.INTERSTITIAL);",
                                                "window.mraidbridge.setIsViewable(true);",
                                                "window.mraidbridge.notifyStateChangeEvent();",
                                                "window.mraidbridge.notifyViewableChangeEvent();",
                                            }));
    // The bridge is added before the kit's script, and the ready event is the last call of this
    // second group, after the page has been told its size.
    m_webView->AddJavaScript(m_injectScript, then({size, "window.mraidbridge.fireReadyEvent();"}));
    m_webView->SetFrame(frame);
    InitHtmlUI();
    m_webView->SetFrame(SafeFrame());
    Evaluate(size);

    Umbrella::AnalyticsAccess* analytics = Umbrella::Analytics();
    const XPromoAdInfo& info = AdInfo();
    // Only the report depends on analytics and the ad; the page is already set up by now.
    if (!analytics || !info.ad) return;
    ZVAnalytics::Analytics::XPromoStageLoadedSchema::Values values;
    values.adType = ZVServer::Requests::XPromoCreativeExtensions::GetAnalyticsAdType(info.ad->Creative());
    values.adUniqueId = info.adUnitId;
    values.creativeId = info.appCreativeID;
    values.targetGameId = info.creativeTargetGameID;
    values.campaignId = info.campaignID;
    if (const XPromoCampaign* campaign = info.ad->Campaign()) values.campaignType = campaign->type;
    values.stageType = AssetTypeText();
    values.stageUrl = Url();
    values.loadDurationMs = ZVCore::TimeUtils::GetEpochTimeMills() - m_stageStartLoadTimestamp;
    analytics->AddEvent(std::make_shared<ZVAnalytics::Analytics::XPromoStageLoadedSchema>(values));
}

// Each button gets its full time and its remaining time, both the same at the start, before its
// timer is started. A timer of zero sends none of that button's scripts.
void XPromoHTMLState::InitHtmlUI() {
    if (const std::string close = std::to_string(CloseButtonTimer()); CloseButtonTimer() > 0)
        for (const std::string& script :
             {"setTimeInitial(" + close + ");", "setCloseTimeRemaining(" + close + ");",
              std::string("startCloseTimer();"), std::string("initCloseTimer();")})
            Evaluate(script);
    if (const std::string skip = std::to_string(SkipButtonTimer()); SkipButtonTimer() > 0)
        for (const std::string& script :
             {"setSkipTimeInitial(" + skip + ");", "setSkipTimeRemaining(" + skip + ");",
              std::string("startSkipTimer();"), std::string("initSkipTimer();")})
            Evaluate(script);
    if (!HasCTA()) Evaluate("initCTAButton();");
    Evaluate("initInfoButton();");
    CreateDurationCounter();
}

// Compares the whole address, so the same file with a query added does not match. A refused
// request also ends the stage; it is not just blocked.
bool XPromoHTMLState::AllowRequest(const std::string& url) {
    if (std::find(m_ownFiles.begin(), m_ownFiles.end(), url) != m_ownFiles.end()) return true;
    Refuse("the page asked for a file that is not its own");
    return false;
}

// Each accepted message returns at once, so an unknown path under either scheme falls through to
// the refusal at the end, just like an unknown scheme.
void XPromoHTMLState::OnMessage(const eng::sdk::WebViewMessage& message) {
    if (message.scheme == eng::sdk::WebView::MESSAGE_SCHEME) {
        if (message.path == "close_ad") return OnExit();
        if (message.path == "skip_ad") return OnSkipped();
        if (message.path == "cta_clicked") return OnUrlOpened(ClickUrl(), false);
        if (message.path == "open_info") return GoToPrivateURL();
    } else if (message.scheme == MRAID_SCHEME && message.path == "open") {
        // The page's own link is not trusted: the campaign's is opened.
        return OnUrlOpened(ClickUrl(), false);
    }
    Refuse("the page sent a message it may not send");
}

void XPromoHTMLState::OnUrlOpened(const std::string& url, bool isInfo) {
    XPromoState::OnUrlOpened(url, isInfo);
    // A blank address leaves the count-downs running, since a pause is lifted only by the event
    // that follows a closed link view.
    if (url.find_first_not_of(" \t\r\n") != std::string::npos) StopWebView();
}

// Pauses the page's own timers and the duration limit together; the start method below resumes the
// same three, so a timer added to one belongs in the other.
void XPromoHTMLState::StopWebView() {
    Evaluate("stopTimer();");
    Evaluate("stopSkipTimer();");
    if (DurationTimer* duration = GetDurationTimer()) duration->EnableTimer(false);
}

void XPromoHTMLState::StartWebView() {
    // The event can arrive after the stage has closed its view.
    if (!m_webView) return;
    m_webView->Show(false, false, 0.4f);
    Evaluate("startSkipTimer();");
    Evaluate("startCloseTimer();");
    if (DurationTimer* duration = GetDurationTimer()) duration->EnableTimer(true);
    m_webView->SetFrame(SafeFrame());
    // The optional call makes this harmless on a page without an element of that id.
    m_webView->AddJavaScript("document.getElementById('vid')?.play();", nullptr);
}

void XPromoHTMLState::CloseView() {
    // The member is emptied before the view closes, so anything that runs during the close already
    // sees no view. This also lets exit, skip and the destructor call this method one after
    // another.
    if (const std::shared_ptr<eng::sdk::WebView> view = std::exchange(m_webView, nullptr)) view->Close();
    eng::Destroy(m_background.Get());
    m_background.Reset();
}

void XPromoHTMLState::OnExit() {
    // The view and backdrop go before the base state handles the exit, so nothing of this page is
    // left on screen when it does; skipping keeps the same order.
    CloseView();
    XPromoState::OnExit();
}

void XPromoHTMLState::OnSkipped() {
    CloseView();
    XPromoState::OnSkipped();
}

} // namespace ZVXPromo::UI

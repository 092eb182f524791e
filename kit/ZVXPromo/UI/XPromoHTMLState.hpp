// The page stage of a creative: its cached HTML file in the platform's web view over a black backdrop.
// Once the page has loaded, the bridge script ("mraid") and the kit's page script ("ZorvelHTMLInject") are
// added and the page is told its size, its count-down close and skip buttons, its call-to-action and
// information buttons; a duration limit counts here. The page may load only its creative's cached files
// and speak only the web view's own message scheme ("close_ad", "skip_ad", "open_info", "cta_clicked")
// and "mraid" ("open"); anything else, a page that does not load in time or a missing file ends the stage
// and forgets the cached file. Needs the platform web view, the two script resources and the facade.
#pragma once

#include "kit/ZVXPromo/UI/XPromoStateMachine.hpp"

#include "engine/core/Handle.hpp"

#include <memory>
#include <string>
#include <vector>

namespace eng {
class Object;
}
namespace eng::sdk {
class WebView;
struct WebViewFrame;
struct WebViewMessage;
} // namespace eng::sdk

namespace ZVXPromo::UI {

class XPromoHTMLState final : public XPromoState {
public:
    static constexpr const char* MRAID_SCHEME = "mraid";
    static constexpr const char* INJECT_RESOURCE = "ZorvelHTMLInject";
    static constexpr const char* MRAID_RESOURCE = "mraid";
    // What a creative reads in `window.app.type` to know its host.
    static constexpr const char* HOST_ENGINE = "dravolk";
    // Real seconds a page has to finish loading.
    static constexpr double LOAD_LIMIT_SECONDS = 10.0;

    using XPromoState::XPromoState;
    ~XPromoHTMLState() override;

    void OnStart(IDelegate* delegate) override;
    void OnExit() override;
    void OnSkipped() override;
    void OnUrlOpened(const std::string& url, bool isInfo) override;

    [[nodiscard]] const std::shared_ptr<eng::sdk::WebView>& View() const noexcept { return m_webView; }
    [[nodiscard]] bool PageLoaded() const noexcept { return m_loaded; }
    [[nodiscard]] eng::Object* Background() const { return m_background.Get(); }

    // "setSize(W,H);" for a size: each side as a float's shortest text ("1080", "1079.5").
    [[nodiscard]] static std::string SizeScript(float width, float height);

private:
    void PreloadHTML(const std::string& path);
    void OnPageFinished();
    void InitHtmlUI();
    void StartWebView();
    void StopWebView();
    void OnMessage(const eng::sdk::WebViewMessage& message);
    [[nodiscard]] bool AllowRequest(const std::string& url);
    void Evaluate(const std::string& script);
    void CloseView();

    std::shared_ptr<eng::sdk::WebView> m_webView;
    eng::Handle<eng::Object> m_background;
    std::string m_pageUrl;
    // The creative's own cached files, as the page names them.
    std::vector<std::string> m_ownFiles;
    std::string m_injectScript;
    std::string m_mraidScript;
    bool m_loaded = false;
    std::int64_t m_stageStartLoadTimestamp = 0;
};

} // namespace ZVXPromo::UI

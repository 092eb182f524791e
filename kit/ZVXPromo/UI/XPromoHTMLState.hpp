// The page stage of a creative: its cached HTML file in the platform's web view. The page may load only
// its own cached file and speak only the web view's own message scheme and "mraid"; anything else, a
// page that does not load in time or a missing file ends the stage and forgets the cached file. Needs
// the platform web view and the facade.
#pragma once

#include "kit/ZVXPromo/UI/XPromoStateMachine.hpp"

#include <memory>
#include <string>

namespace eng::sdk {
class WebView;
struct WebViewMessage;
} // namespace eng::sdk

namespace ZVXPromo::UI {

class XPromoHTMLState final : public XPromoState {
public:
    static constexpr const char* MRAID_SCHEME = "mraid";
    // Real seconds a page has to finish loading.
    static constexpr double LOAD_LIMIT_SECONDS = 10.0;

    using XPromoState::XPromoState;
    ~XPromoHTMLState() override;

    void OnStart(IDelegate* delegate) override;
    void OnExit() override;
    void OnSkipped() override;

    [[nodiscard]] const std::shared_ptr<eng::sdk::WebView>& View() const noexcept { return m_webView; }
    [[nodiscard]] bool PageLoaded() const noexcept { return m_loaded; }

private:
    void OnMessage(const eng::sdk::WebViewMessage& message);
    void CloseView();

    std::shared_ptr<eng::sdk::WebView> m_webView;
    std::string m_pageUrl;
    bool m_loaded = false;
    std::int64_t m_stageStartLoadTimestamp = 0;
    std::shared_ptr<bool> m_viewAlive;
};

} // namespace ZVXPromo::UI

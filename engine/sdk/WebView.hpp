// The in-app web view simulator: a full-screen page view with a toolbar. It loads http(s) and local file
// URLs after a scripted latency (or fails with a scripted error, or never answers), reports page
// started, finished, error, messages and close, keeps scripts added to the page, and models the controls
// scripts inject: a script function that names "webview://<path>" adds a control, once the function was
// evaluated, that a test presses with PressControl; the press sends the page message <path>. Callbacks
// come on a later main-thread frame through the SDK pump; a closed view reports nothing more. Main
// thread only. Needs the SDK pump.
#pragma once

#include "engine/sdk/SdkCallLog.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace eng::sdk {

struct WebViewMessage {
    std::string scheme{};
    std::string path{};
    std::string rawMessage{};
};

// How the next page load ends.
struct WebViewLoadScript {
    bool fails = false;
    int errorCode = -1009;
    std::string errorMessage = "The Internet connection appears to be offline.";
    int statusCode = 200;
    // NEVER: the load never ends.
    double latencySeconds = 0.2;
};

struct WebViewFrame {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

struct WebViewToolbar {
    bool shown = false;
    bool onTop = true;
    bool animated = false;
    bool adjustInset = false;
    std::string doneButtonText{};
    float tint[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float text[4] = {0.0f, 0.0f, 0.0f, 1.0f};
};

class WebView : public std::enable_shared_from_this<WebView> {
public:
    static constexpr const char* MESSAGE_SCHEME = "webview";

    // Answers true when the view may close itself; false keeps it (the owner closes it).
    using ShouldCloseHandler = std::function<bool()>;

    [[nodiscard]] static std::shared_ptr<WebView> Create();
    // Every open view, oldest first.
    [[nodiscard]] static std::vector<std::shared_ptr<WebView>> OpenViews();
    // How later loads end, first scripted first; unscripted loads succeed with the default script.
    static void ScriptLoad(WebViewLoadScript script);
    static void Reset();

    void SetFrame(WebViewFrame frame);
    void SetToolbar(WebViewToolbar toolbar);
    // Only http, https and file URLs load; any other reports an error.
    void Load(std::string url);
    void Show(bool fade, bool edgeTransition, float durationSeconds);
    void Hide();
    // The script is kept for the page; `completed(success)` follows on a later frame.
    void AddJavaScript(std::string source, std::function<void(bool)> completed);
    // Succeeds when a kept script defines the function called (`name(...)`); evaluating it activates
    // the controls that function names.
    void EvaluateJavaScript(std::string source, std::function<void(bool)> completed);
    // Closes the view and reports the close; later calls do nothing.
    void Close();

    std::function<void(const std::string& url)> onPageStarted;
    std::function<void(int statusCode, const std::string& url)> onPageFinished;
    std::function<void(int errorCode, const std::string& message)> onPageErrorReceived;
    std::function<void(const WebViewMessage&)> onMessageReceived;
    ShouldCloseHandler onShouldClose;
    // Asked for every file or address the page itself asks for; false refuses it. Unset allows all.
    std::function<bool(const std::string& url)> onResourceRequest;
    std::function<void()> onClosed;

    // ---- what a test does as the player ----
    // The toolbar's done button: asks onShouldClose; closes unless it answers false.
    void PressDoneButton();
    // Presses an injected control; false when the page has none with that path.
    bool PressControl(std::string_view path);
    // The page sends a message of any scheme ("webview", "mraid", or another), as its script would.
    void SendPageMessage(std::string scheme, std::string path);
    // The page asks for a file or address; answers whether the view let it load.
    bool RequestFromPage(const std::string& url);

    [[nodiscard]] bool IsOpen() const noexcept { return m_open; }
    [[nodiscard]] bool IsShown() const noexcept { return m_shown; }
    [[nodiscard]] const std::string& Url() const noexcept { return m_url; }
    [[nodiscard]] bool PageLoaded() const noexcept { return m_loaded; }
    [[nodiscard]] const WebViewFrame& Frame() const noexcept { return m_frame; }
    [[nodiscard]] const WebViewToolbar& Toolbar() const noexcept { return m_toolbar; }
    [[nodiscard]] const std::vector<std::string>& Scripts() const noexcept { return m_scripts; }
    [[nodiscard]] std::vector<std::string> Controls() const { return m_controls; }
    [[nodiscard]] std::vector<SdkCall> Calls() const { return m_calls.Entries(); }

private:
    WebView() = default;
    void Later(std::string what, double delay, std::function<void(WebView&)> task);

    WebViewFrame m_frame{};
    WebViewToolbar m_toolbar{};
    std::string m_url;
    std::uint64_t m_loadGeneration = 0;
    bool m_open = true;
    bool m_shown = false;
    bool m_loaded = false;
    std::vector<std::string> m_scripts;
    std::vector<std::string> m_controls;
    SdkCallLog m_calls;
};

} // namespace eng::sdk

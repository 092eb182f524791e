/*
 * Simulates a web page view without running any script: a load ends as the next queued script
 * says, and JavaScript is only searched as text. Load starts a page, AddJavaScript keeps source
 * for it once it has loaded, EvaluateJavaScript finds the called function in that source and turns
 * the paths it names into controls, and PressControl sends such a path back as a message. Page
 * events go through Later, which drops them once the view is closed, while onClosed, onShouldClose
 * and onResourceRequest are called directly. The list of views and the queue of load scripts are
 * shared by all views.
 */
#include "engine/sdk/WebView.hpp"

#include "engine/events/StaticRegistry.hpp"
#include "engine/sdk/SdkPump.hpp"

#include <algorithm>
#include <cctype>
#include <deque>

namespace eng::sdk {
namespace {

// Views are held weakly, so being listed here doesn't keep one alive. The first load of whichever
// view comes next takes the front of the queue.
struct WebViewState {
    std::vector<std::weak_ptr<WebView>> views;
    std::deque<WebViewLoadScript> loads;
};

WebViewState& State() {
    static WebViewState state;
    // Registered on the first use of the state, so a run that never touches web views has no hook
    // to run.
    static const ResetHookId hook = StaticRegistry::Register("eng.sdk.WebView", [] { WebView::Reset(); });
    (void)hook;
    return state;
}

bool LoadableScheme(std::string_view url) {
    for (const std::string_view scheme : {"http://", "https://", "file://"})
        if (url.size() > scheme.size() && url.substr(0, scheme.size()) == scheme) return true;
    return false;
}

// The name of the function a call like "name(...);" calls; empty when it is not one.
std::string CalledFunction(std::string_view source) {
    const auto paren = source.find('(');
    if (paren == std::string_view::npos) return {};
    std::string name(source.substr(0, paren));
    // For a blank name find_first_not_of gives npos, so this erases everything and the next line
    // has nothing left to cut. " show (1);" becomes "show", and "a.show()" gives an empty name
    // because of the dot.
    name.erase(0, name.find_first_not_of(" \t\n"));
    name.erase(name.find_last_not_of(" \t\n") + 1);
    const bool valid = !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_' || c == '$';
    });
    return valid ? name : std::string();
}

// The body of `function name(...) {...}` in a script (braces balanced); none when it is not defined.
std::optional<std::string_view> FunctionBody(std::string_view script, const std::string& name) {
    // The head is matched as exact text, with one space after "function" and none before the
    // parenthesis. The first match decides.
    const std::string head = "function " + name + "(";
    const auto at = script.find(head);
    if (at == std::string_view::npos) return std::nullopt;
    const auto open = script.find('{', at);
    if (open == std::string_view::npos) return std::nullopt;
    int depth = 0;
    for (std::size_t i = open; i < script.size(); ++i) {
        if (script[i] == '{') ++depth;
        // For "{a{b}}" the depth goes 1, 2, 1, 0, and the body includes both outer braces. A body
        // that never closes falls through to none.
        if (script[i] == '}' && --depth == 0) return script.substr(open, i - open + 1);
    }
    return std::nullopt;
}

// Every "webview://<path>" a function body names.
std::vector<std::string> ControlPaths(std::string_view body) {
    std::vector<std::string> paths;
    const std::string prefix = std::string(WebView::MESSAGE_SCHEME) + "://";
    for (auto at = body.find(prefix); at != std::string_view::npos; at = body.find(prefix, at + 1)) {
        std::size_t end = at + prefix.size();
        while (end < body.size() && body[end] != '\'' && body[end] != '"' && body[end] != '?' &&
               body[end] != ' ')
            ++end;
        if (end > at + prefix.size())
            paths.emplace_back(body.substr(at + prefix.size(), end - at - prefix.size()));
    }
    return paths;
}

} // namespace

std::shared_ptr<WebView> WebView::Create() {
    SdkPump::Attach();
    std::shared_ptr<WebView> view(new WebView());
    auto& views = State().views;
    // Expired entries are cleared only here, so the list stays bounded by the views alive at the
    // last Create plus the new one. Appending keeps it in the oldest-first order that OpenViews
    // returns.
    std::erase_if(views, [](const std::weak_ptr<WebView>& weak) { return weak.expired(); });
    views.push_back(view);
    return view;
}

std::vector<std::shared_ptr<WebView>> WebView::OpenViews() {
    std::vector<std::shared_ptr<WebView>> open;
    for (const auto& weak : State().views)
        if (auto view = weak.lock(); view && view->IsOpen()) open.push_back(std::move(view));
    return open;
}

void WebView::ScriptLoad(WebViewLoadScript script) {
    State().loads.push_back(std::move(script));
}

void WebView::Reset() {
    auto& state = State();
    // Only unlists the views: one still held by its owner stays open and working, but OpenViews no
    // longer finds it.
    state.views.clear();
    state.loads.clear();
}

void WebView::Later(std::string what, double delay, std::function<void(WebView&)> task) {
    std::weak_ptr<WebView> weak = weak_from_this();
    SdkPump::Schedule(std::move(what), delay, [weak, task = std::move(task)] {
        // m_open is checked when the task runs, not when it is scheduled, so Close silences tasks
        // already waiting. The locked pointer keeps the view alive for the length of the task.
        if (auto view = weak.lock(); view && view->m_open) task(*view);
    });
}

void WebView::SetFrame(WebViewFrame frame) {
    m_frame = frame;
}

void WebView::SetToolbar(WebViewToolbar toolbar) {
    m_toolbar = std::move(toolbar);
}

void WebView::Load(std::string url) {
    if (!m_open) return;
    m_calls.Add("Load", {url});
    m_url = std::move(url);
    m_loaded = false;
    // Scripts and controls belong to the page, so a new load starts with none, even when it later
    // fails.
    m_scripts.clear();
    m_controls.clear();
    // Both tasks below compare this number, so a second Load silences what is left of the first
    // one.
    const std::uint64_t generation = ++m_loadGeneration;
    WebViewLoadScript script;
    auto& loads = State().loads;
    if (!loads.empty()) {
        // Taken before the URL is checked, so a refused URL uses up a queued script too and
        // reports its error after that script's latency.
        script = std::move(loads.front());
        loads.pop_front();
    }
    if (!LoadableScheme(m_url)) {
        script.fails = true;
        script.errorCode = -1002;
        script.errorMessage = "unsupported URL";
    }
    Later("web view page started", 0.0, [generation](WebView& view) {
        if (view.m_loadGeneration == generation && view.onPageStarted) view.onPageStarted(view.m_url);
    });
    Later("web view page load", script.latencySeconds, [generation, script](WebView& view) {
        if (view.m_loadGeneration != generation) return;
        if (script.fails) {
            if (view.onPageErrorReceived) view.onPageErrorReceived(script.errorCode, script.errorMessage);
            return;
        }
        // Set before the callback, so that AddJavaScript called from onPageFinished already finds
        // the page loaded.
        view.m_loaded = true;
        if (view.onPageFinished) view.onPageFinished(script.statusCode, view.m_url);
    });
}

void WebView::Show(bool fade, bool edgeTransition, float durationSeconds) {
    if (!m_open) return;
    m_calls.Add("Show", {fade ? "fade" : "", edgeTransition ? "edge" : "", std::to_string(durationSeconds)});
    m_shown = true;
}

void WebView::Hide() {
    m_calls.Add("Hide");
    m_shown = false;
}

void WebView::AddJavaScript(std::string source, std::function<void(bool)> completed) {
    if (!m_open) return;
    m_calls.Add("AddJavaScript");
    const bool loaded = m_loaded;
    // Kept at once, not when the task runs, so an EvaluateJavaScript right after this call finds
    // the script. Before the page has loaded the source is dropped and completed gets false.
    if (loaded) m_scripts.push_back(std::move(source));
    Later("web view add script", 0.0, [loaded, completed = std::move(completed)](WebView&) {
        if (completed) completed(loaded);
    });
}

void WebView::EvaluateJavaScript(std::string source, std::function<void(bool)> completed) {
    if (!m_open) return;
    m_calls.Add("EvaluateJavaScript", {source});
    const std::string name = CalledFunction(source);
    bool defined = false;
    for (const std::string& script : m_scripts) {
        const auto body = name.empty() ? std::nullopt : FunctionBody(script, name);
        if (!body) continue;
        defined = true;
        for (std::string& path : ControlPaths(*body))
            if (std::find(m_controls.begin(), m_controls.end(), path) == m_controls.end())
                m_controls.push_back(std::move(path));
    }
    Later("web view evaluate", 0.0, [defined, completed = std::move(completed)](WebView&) {
        if (completed) completed(defined);
    });
}

void WebView::Close() {
    if (!m_open) return;
    m_calls.Add("Close");
    m_open = false;
    m_shown = false;
    // Called directly because Later would drop it now that m_open is false. With the flag cleared
    // first, a handler that calls Close again returns at once.
    if (onClosed) onClosed();
}

void WebView::PressDoneButton() {
    if (!m_open) return;
    m_calls.Add("PressDoneButton");
    // The owner may close (and drop) the view from its handler.
    const auto keepAlive = shared_from_this();
    // With no handler set the view closes. If the handler closes the view itself and then answers
    // true, the second Close does nothing, so onClosed comes once.
    if (!onShouldClose || onShouldClose()) Close();
}

void WebView::SendPageMessage(std::string scheme, std::string path) {
    if (!m_open) return;
    m_calls.Add("SendPageMessage", {scheme, path});
    const WebViewMessage message{scheme, path, scheme + "://" + path};
    Later("web view message", 0.0, [message](WebView& view) {
        if (view.onMessageReceived) view.onMessageReceived(message);
    });
}

bool WebView::RequestFromPage(const std::string& url) {
    if (!m_open) return false;
    m_calls.Add("RequestFromPage", {url});
    // Answered at once rather than through the pump, because the caller needs the result.
    return !onResourceRequest || onResourceRequest(url);
}

bool WebView::PressControl(std::string_view path) {
    // The path must match a control exactly. A press doesn't use the control up, and a failed one
    // is not logged.
    if (!m_open || std::find(m_controls.begin(), m_controls.end(), path) == m_controls.end()) return false;
    m_calls.Add("PressControl", {std::string(path)});
    const WebViewMessage message{MESSAGE_SCHEME, std::string(path),
                                 std::string(MESSAGE_SCHEME) + "://" + std::string(path)};
    Later("web view message", 0.0, [message](WebView& view) {
        if (view.onMessageReceived) view.onMessageReceived(message);
    });
    return true;
}

} // namespace eng::sdk

/*
 * Exercises the simulated web view: loads that finish on later frames, scripts whose evaluation
 * makes page controls pressable, and closing. Results and messages arrive while the engine runs,
 * so a callback is set first, then the action is made, then time passes. Closing takes the view
 * off the open list.
 */
#include "engine/sdk/WebView.hpp"

#include "SdkTestSupport.hpp"

#include "engine/sdk/SdkPump.hpp"

namespace eng::sdk {
namespace {

using test::SdkTest;

TEST_F(SdkTest, WebViewPagesLoadLaterAndOnlyOverWebOrFileSchemes) {
    for (const char* url : {"https://a.example/", "http://a.example/", "file:///data/page.html"}) {
        auto view = WebView::Create();
        int finished = 0;
        view->onPageFinished = [&finished](int status, const std::string&) {
            // A status of 200 adds 1 and another status adds 100, so a total of 1 proves one
            // callback with the right status.
            finished += status == 200 ? 1 : 100;
        };
        view->Load(url);
        EXPECT_EQ(finished, 0);
        m_engine.RunFor(0.3, test::SDK_DT);
        EXPECT_EQ(finished, 1) << url;
    }
    auto view = WebView::Create();
    int errors = 0;
    view->onPageErrorReceived = [&errors](int, const std::string&) { ++errors; };
    view->Load("javascript:alert(1)");
    m_engine.RunFor(0.3, test::SDK_DT);
    EXPECT_EQ(errors, 1);
    EXPECT_FALSE(view->PageLoaded());
}

TEST_F(SdkTest, WebViewControlsComeFromEvaluatedScriptsAndAClosedViewReportsNothing) {
    auto view = WebView::Create();
    view->Load("https://a.example/");
    m_engine.RunFor(0.3, test::SDK_DT);
    view->AddJavaScript("function addClose() { var a = 'webview://close_me'; }", nullptr);
    // The function is defined but has not run, so the control it names cannot be pressed yet.
    EXPECT_FALSE(view->PressControl("close_me"));
    bool evaluated = false;
    view->EvaluateJavaScript("addClose();", [&evaluated](bool ok) { evaluated = ok; });
    // Starts as true so that false can only come from the callback.
    bool missing = true;
    view->EvaluateJavaScript("noSuchFunction();", [&missing](bool ok) { missing = ok; });
    m_engine.RunFor(0.1, test::SDK_DT);
    EXPECT_TRUE(evaluated);
    EXPECT_FALSE(missing);
    std::vector<std::string> messages;
    view->onMessageReceived = [&messages](const WebViewMessage& message) {
        messages.push_back(message.path);
    };
    EXPECT_TRUE(view->PressControl("close_me"));
    m_engine.RunFor(0.1, test::SDK_DT);
    EXPECT_EQ(messages, (std::vector<std::string>{"close_me"}));
    // A load that never ends, then a close: nothing more arrives.
    WebViewLoadScript never;
    never.latencySeconds = NEVER;
    WebView::ScriptLoad(never);
    int closed = 0;
    view->onClosed = [&closed] { ++closed; };
    view->Load("https://b.example/");
    // Starting a new load has already dropped the previous page's control.
    EXPECT_TRUE(view->PressControl("close_me") == false);
    // A false answer holds the view open against the Done button, but does not stop Close below.
    view->onShouldClose = [] { return false; };
    view->PressDoneButton();
    EXPECT_TRUE(view->IsOpen());
    view->Close();
    // Closing again has no effect: onClosed is still counted once.
    view->Close();
    m_engine.RunFor(1.0, test::SDK_DT);
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(WebView::OpenViews().empty());
}

} // namespace
} // namespace eng::sdk

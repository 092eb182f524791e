/*
 * Checks that focus, pause, quit and named messages are queued when posted and delivered to
 * components during the next frame. Listeners append labelled strings to a log shared with the
 * fixture, which shows both who was reached and in what order. Listeners on inactive objects
 * receive nothing.
 */
#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace eng {
namespace {

using ::testing::ElementsAre;

// Records each platform callback as "label:event". It keeps a pointer to the caller's log, so the
// log must outlive the component.
class Listener : public Component {
public:
    Listener(std::vector<std::string>& log, std::string label) : m_log(&log), m_label(std::move(label)) {}

protected:
    void OnFocus(bool focused) override { Add(focused ? "focus" : "blur"); }
    void OnPause(bool paused) override { Add(paused ? "pause" : "resume"); }
    void OnQuit() override { Add("quit"); }
    void OnMessage(std::string_view method, std::string_view argument) override {
        Add(std::string(method) + "(" + std::string(argument) + ")");
    }

private:
    void Add(const std::string& what) { m_log->push_back(m_label + ":" + what); }
    std::vector<std::string>* m_log;
    std::string m_label;
};

class PlatformMessageTest : public ::testing::Test {
protected:
    std::vector<std::string> log; // outlives the engine, whose teardown still calls back
    Engine engine;
};

TEST_F(PlatformMessageTest, FocusPauseAndQuitReachComponentsOfActiveObjectsInPostOrder) {
    Object::Create("a").AddComponent<Listener>(log, "a");
    Listener& disabled = Object::Create("b").AddComponent<Listener>(log, "b");
    disabled.SetEnabled(false); // platform callbacks still reach it
    Object& hidden = Object::Create("hidden");
    hidden.AddComponent<Listener>(log, "hidden");
    hidden.SetActive(false);

    engine.PostPause(true);
    engine.PostFocus(false);
    engine.PostQuit();
    // Posting changes nothing by itself: neither the log nor the quit flag moves until a frame
    // runs.
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(engine.QuitRequested());
    engine.RunFrame(0.01);
    // Messages are delivered one after another in posting order, each to all its receivers before
    // the next begins.
    EXPECT_THAT(log, ElementsAre("a:pause", "b:pause", "a:blur", "b:blur", "a:quit", "b:quit"));
    EXPECT_TRUE(engine.QuitRequested());
}

TEST_F(PlatformMessageTest, BridgeMessagesGoToActiveObjectsOfThatNameAndMayBePostedFromAnyThread) {
    Object::Create("Bridge").AddComponent<Listener>(log, "first");
    Object& parent = Object::Create("parent");
    Object::Create("Bridge", &parent).AddComponent<Listener>(log, "second");
    Object& hidden = Object::Create("Bridge");
    hidden.AddComponent<Listener>(log, "hidden");
    hidden.SetActive(false);
    Object::Create("Other").AddComponent<Listener>(log, "other");

    std::thread poster([this] {
        for (int i = 0; i < 3; ++i)
            engine.PostMessage("Bridge", "OnValue", std::to_string(i));
    });
    // Joining before the frame guarantees that all three messages are queued. The log needs no
    // lock, since the poster thread only posts and delivery happens inside RunFrame.
    poster.join();
    LogCapture capture;
    // No object has this name, so the message must end in a warning instead of vanishing silently.
    engine.PostMessage("Missing", "Nobody", "");
    engine.RunFrame(0.01);
    EXPECT_TRUE(capture.Contains("Missing", LogLevel::Warning));
    // Both active objects named "Bridge" get each value, whether root or child; the inactive one
    // and "Other" get none.
    EXPECT_THAT(log, ElementsAre("first:OnValue(0)", "second:OnValue(0)", "first:OnValue(1)",
                                 "second:OnValue(1)", "first:OnValue(2)", "second:OnValue(2)"));
}

} // namespace
} // namespace eng

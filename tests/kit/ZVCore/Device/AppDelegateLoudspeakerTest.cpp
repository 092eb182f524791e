/*
 * Checks how messages sent by name from the Android side reach the static events of
 * AppDelegateLoudspeaker. Deliver sends a message to the bridge object's name and runs a few
 * frames; the subscribers then record what they heard. Two bridges may exist under one name, yet
 * each message must raise its event once, also after one of them is destroyed.
 */
#include "kit/ZVCore/Device/AppDelegateLoudspeaker.hpp"

#include "engine/core/Engine.hpp"
#include "engine/core/Object.hpp"
#include "engine/events/StaticRegistry.hpp"
#include "engine/sdk/AndroidBridge.hpp"
#include "engine/sdk/AndroidPlugins.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ZVCore {
namespace {

using eng::sdk::AndroidBridge;

class AppDelegateLoudspeakerTest : public ::testing::Test {
protected:
    // The engine member already exists here and is still alive in TearDown, so both resets run
    // within its lifetime.
    void SetUp() override { eng::ResetAllStatics(); }
    void TearDown() override { eng::ResetAllStatics(); }

    // The object must carry OBJECT_NAME, since SendMessage finds its target by that name; calling
    // this twice gives two objects that share it.
    static AppDelegateLoudspeaker& MakeBridge() {
        return eng::Object::Create(AppDelegateLoudspeaker::OBJECT_NAME)
            .AddComponent<AppDelegateLoudspeaker>();
    }
    void Deliver(std::string_view method, std::string argument = {}) {
        AndroidBridge::SendMessage(AppDelegateLoudspeaker::OBJECT_NAME, std::string(method),
                                   std::move(argument));
        // The frames give the sent message time to arrive before the caller checks its effect.
        m_engine.RunFrames(3, 1.0 / 60.0);
    }

    eng::Engine m_engine;
};

TEST_F(AppDelegateLoudspeakerTest, EachMessageRaisesItsEventOnceThoughTwoBridgesHearIt) {
    MakeBridge();
    MakeBridge();
    std::vector<std::string> heard;
    const auto note = [&](std::string what) { heard.push_back(std::move(what)); };
    // All four handlers write to one list, so the final comparison checks order and count as well
    // as the arguments.
    const eng::EventToken tokens[] = {
        AppDelegateLoudspeaker::RegisteredForRemoteNotifications.Subscribe(
            [&](const std::string& token) { note("token " + token); }),
        AppDelegateLoudspeaker::OpenURL.Subscribe([&](const std::string& url) { note("url " + url); }),
        AppDelegateLoudspeaker::ReceivedMemoryWarning.Subscribe([&] { note("memory"); }),
        AppDelegateLoudspeaker::ApplicationWillTerminate.Subscribe([&] { note("terminate"); }),
    };
    (void)tokens;

    Deliver(AppDelegateLoudspeaker::REGISTERED_FOR_REMOTE_NOTIFICATIONS_MESSAGE, "push-1");
    Deliver(AppDelegateLoudspeaker::OPEN_URL_MESSAGE, "dravolk://open");
    Deliver(AppDelegateLoudspeaker::MEMORY_WARNING_MESSAGE);
    Deliver(AppDelegateLoudspeaker::WILL_TERMINATE_MESSAGE);
    // A method name the bridge does not know must raise no event: five messages go out and four
    // entries are expected.
    Deliver("_BroadcastSomethingElse");
    EXPECT_EQ(heard, (std::vector<std::string>{"token push-1", "url dravolk://open", "memory", "terminate"}));
}

TEST_F(AppDelegateLoudspeakerTest, TheSecondBridgeTakesOverWhenTheFirstGoes) {
    AppDelegateLoudspeaker& first = MakeBridge();
    MakeBridge();
    int warnings = 0;
    AppDelegateLoudspeaker::ReceivedMemoryWarning.Subscribe([&] { ++warnings; });
    // The bridge made first goes away before the message is sent, so the remaining one has to
    // raise the event. A count of 0 would mean nobody took over, 2 that the event was raised
    // twice.
    eng::Destroy(&first.Owner());
    Deliver(AppDelegateLoudspeaker::MEMORY_WARNING_MESSAGE);
    EXPECT_EQ(warnings, 1);
}

TEST_F(AppDelegateLoudspeakerTest, ReadyForMessagesAnnouncesItselfAndStartsThePlugin) {
    int ready = 0;
    // The handler runs inside SetReadyForMessages, so it sees the state at the moment of the
    // announcement: the plugin must not have started yet, but must have by the time the call
    // returns.
    AppDelegateLoudspeaker::ApplicationReadyToRecieveMessages.Subscribe([&] {
        EXPECT_FALSE(eng::sdk::BroadcastPlugin::Started()) << "announced first";
        ++ready;
    });
    MakeBridge().SetReadyForMessages();
    EXPECT_EQ(ready, 1);
    EXPECT_TRUE(eng::sdk::BroadcastPlugin::Started());
}

} // namespace
} // namespace ZVCore

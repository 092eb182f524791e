/*
 * Checks that opening a URL can be made to look like the player leaving the app: focus and pause
 * messages reach objects in the scene, and a return follows after a scripted time. Without a
 * script, opening a URL sends nothing.
 */
#include "engine/sdk/OpenUrlFocus.hpp"

#include "SdkTestSupport.hpp"

#include "engine/device/OpenUrl.hpp"
#include "engine/sdk/SdkPump.hpp"

namespace eng::sdk {
namespace {

using test::SdkTest;

TEST_F(SdkTest, OpeningAUrlLosesFocusAndRegainsItAsScripted) {
    test::Receiver& app = MakeReceiver("App");
    OpenUrl("https://example.com/before"); // opened before the script: no effect
    OpenUrlFocus::Script({.leaveAfterSeconds = 0.0, .awaySeconds = 0.5, .pause = true});
    OpenUrl("https://example.com/store/game");
    Frames(2);
    // Leaving sends focus first and then pause; the return below reverses that, with unpausing
    // before focus.
    ASSERT_EQ(app.What(), (std::vector<std::string>{"focus(false)", "pause(true)"}));
    const std::uint64_t left = app.received[0].frame;
    Frames(6);
    ASSERT_EQ(app.What(),
              (std::vector<std::string>{"focus(false)", "pause(true)", "pause(false)", "focus(true)"}));
    // At an eighth of a second per frame, 0.5 seconds is four frames, counted from the frame in
    // which focus was lost.
    EXPECT_EQ(app.received[3].frame, left + 4) << "half a second away";
    EXPECT_EQ(OpenUrlFocus::Departures(), 1);

    app.received.clear();
    // With pause off only focus messages are sent, and with an endless absence the regaining one
    // never follows.
    OpenUrlFocus::Script({.awaySeconds = NEVER, .pause = false});
    OpenUrl("mailto:support@example.com");
    Frames(20);
    EXPECT_EQ(app.What(), std::vector<std::string>{"focus(false)"}) << "the player never came back";

    app.received.clear();
    OpenUrlFocus::Clear();
    OpenUrl("https://example.com/after");
    Frames(20);
    EXPECT_TRUE(app.received.empty());
}

} // namespace
} // namespace eng::sdk

/*
 * Checks that the haptics simulator logs the pulses it is asked for, and that ResetAllStatics
 * returns a list of SDK simulators to their starting state. The reset test is a table: dirty
 * leaves state behind, the reset runs, and clean looks for leftovers. The simulators are reached
 * through static functions and share one process, so a row that was not reset could also disturb
 * later tests.
 */
#include "SdkTestSupport.hpp"

#include "engine/sdk/AndroidBridge.hpp"
#include "engine/sdk/AndroidPlugins.hpp"
#include "engine/sdk/Haptics.hpp"
#include "engine/sdk/LocalNotifications.hpp"
#include "engine/sdk/RuntimePermissions.hpp"
#include "engine/sdk/SdkPump.hpp"
#include "engine/sdk/SharedPreferences.hpp"
#include "engine/sdk/StoreReview.hpp"

#include <functional>

namespace eng::sdk {
namespace {

using test::SdkTest;

TEST_F(SdkTest, HapticsLogPulsesAndHonourTheViewSetting) {
    EXPECT_TRUE(Haptics::PerformHapticFeedback(Haptics::VIRTUAL_KEY));
    // An unknown constant is refused and logs nothing, so it does not count towards the two pulses
    // expected below.
    EXPECT_FALSE(Haptics::PerformHapticFeedback(99)) << "not a feedback constant";
    // Intensity 3.0 is above the range and is recorded as 1.0, while the 0.2 s duration is kept as
    // given.
    Haptics::Vibrate(0.2, 3.0f, "buzz");
    Haptics::SetViewHapticsEnabled(false);
    // With the view setting off, a valid constant is refused too and leaves no pulse.
    EXPECT_FALSE(Haptics::PerformHapticFeedback(Haptics::LONG_PRESS));
    const auto pulses = Haptics::Pulses();
    ASSERT_EQ(pulses.size(), 2u);
    EXPECT_EQ(pulses[0].type, "VIRTUAL_KEY");
    EXPECT_GT(pulses[0].durationSeconds, 0.0);
    EXPECT_EQ(pulses[1].type, "buzz");
    EXPECT_DOUBLE_EQ(pulses[1].durationSeconds, 0.2);
    EXPECT_FLOAT_EQ(pulses[1].intensity, 1.0f) << "clamped";
}

// Every simulator starts from its defaults after ResetAllStatics, whatever a test left behind.
TEST_F(SdkTest, ResetAllStaticsRestoresEverySimulator) {
    const struct {
        const char* name;
        std::function<void()> dirty;
        std::function<bool()> clean;
    } cases[] = {
        {"bridge",
         [] {
             // The scripted answer has to differ from the default, or clean could not tell a
             // surviving script from a reset one: FR here, US there.
             AndroidBridge::ScriptStatic(std::string(DEVICE_LOCATION_CLASS), "GetCountry",
                                         BridgeResult::Ok(std::string("FR")));
             (void)AndroidBridge::CallStatic(std::string(DEVICE_LOCATION_CLASS), "GetCountry");
         },
         [] {
             // The log is checked first because the CallStatic that follows may itself be logged.
             return AndroidBridge::Calls().empty() &&
                    AndroidBridge::CallStatic(std::string(DEVICE_LOCATION_CLASS), "GetCountry")
                            .As<std::string>() == "US";
         }},
        {"advertising id", [] { AdvertisingIdPlugin::SetAnswer("x", NEVER); },
         [] { return AdvertisingIdPlugin::Queries() == 0; }},
        {"permissions", [] { RuntimePermissions::SetGranted("p", true); },
         [] { return !RuntimePermissions::IsGranted("p"); }},
        {"notifications",
         [] {
             // Registered before Schedule names it, so that both lists have something to lose.
             LocalNotifications::RegisterChannel({.id = "c"});
             (void)LocalNotifications::Schedule({}, "c");
         },
         [] { return LocalNotifications::Channels().empty() && LocalNotifications::Scheduled().empty(); }},
        {"haptics", [] { Haptics::Vibrate(1.0); }, [] { return Haptics::Pulses().empty(); }},
        {"preferences", [] { SharedPreferences::SetString("k", "v"); },
         [] { return !SharedPreferences::GetString("k"); }},
        {"review", [] { (void)StoreReview::RequestFlow(); }, [] { return StoreReview::Calls().empty(); }},
        {"pump", [] { SdkPump::Schedule("x", 10.0, [] {}); }, [] { return SdkPump::Pending() == 0; }},
    };
    for (const auto& c : cases) {
        c.dirty();
        ResetAllStatics();
        EXPECT_TRUE(c.clean()) << c.name;
    }
}

} // namespace
} // namespace eng::sdk

#include "engine/sdk/AndroidBridge.hpp"

#include "SdkTestSupport.hpp"

#include "engine/sdk/AndroidPlugins.hpp"
#include "engine/sdk/Haptics.hpp"
#include "engine/sdk/RuntimePermissions.hpp"
#include "engine/sdk/SdkPump.hpp"
#include "engine/sdk/SharedPreferences.hpp"

namespace eng::sdk {
namespace {

using test::SdkTest;

// Held as a std::string so it can be passed as a class name and joined with a method name in the
// expected call log.
const std::string LOCATION(DEVICE_LOCATION_CLASS);

TEST_F(SdkTest, DeviceLocationAnswersFromTheDeviceProfile) {
    // Both codes come from these two fields, but the language code joins them with a hyphen and
    // the keyboard language with an underscore.
    Device::Edit([](DeviceProfile& profile) {
        profile.language = "pt";
        profile.country = "BR";
    });
    const struct {
        const char* method;
        std::vector<BridgeValue> args;
        BridgeValue expected;
    } cases[] = {
        {"GetLanguageCode", {}, std::string("pt-BR")},      {"GetCountry", {}, std::string("BR")},
        {"CheckWriteExternalPermission", {}, false},        {"GetNumKeyboards", {}, 1},
        {"GetKeyboardLanguage", {0}, std::string("pt_BR")},
    };
    for (const auto& c : cases) {
        const BridgeResult result = AndroidBridge::CallStatic(LOCATION, c.method, c.args);
        ASSERT_TRUE(result.ok) << c.method << ": " << result.error;
        EXPECT_EQ(result.value, c.expected) << c.method;
    }
    // The plugin reads the permission state at each call, so the same method that gave false in
    // the table now gives true.
    RuntimePermissions::SetGranted(std::string(WRITE_EXTERNAL_STORAGE), true);
    EXPECT_EQ(AndroidBridge::CallStatic(LOCATION, "CheckWriteExternalPermission").As<bool>(), true);

    // An explicit list replaces the single keyboard derived from the profile. Indexes start at 0,
    // so with two entries 1 is the last valid one and 2 must fail.
    DeviceLocationPlugin::SetKeyboards({"de_DE", "fr_CA"});
    EXPECT_EQ(AndroidBridge::CallStatic(LOCATION, "GetNumKeyboards").As<int>(), 2);
    EXPECT_EQ(AndroidBridge::CallStatic(LOCATION, "GetKeyboardLanguage", {1}).As<std::string>(), "fr_CA");
    EXPECT_FALSE(AndroidBridge::CallStatic(LOCATION, "GetKeyboardLanguage", {2}).ok);
}

TEST_F(SdkTest, BadCallsFailLikePluginExceptionsAndEveryCallIsLogged) {
    // The calls are made while this table is being built, so the loop below only inspects finished
    // results.
    const struct {
        const char* name;
        BridgeResult result;
    } cases[] = {
        {"unknown class", AndroidBridge::CallStatic("com.example.Missing", "Go")},
        {"unknown method", AndroidBridge::CallStatic(LOCATION, "GetPlanet")},
        {"wrong arguments",
         AndroidBridge::CallStatic(LOCATION, "RequestWriteExternalStoragePermission", {"only"})},
        {"null object", AndroidBridge::Call(BridgeObject{}, "toString")},
        {"unknown field", AndroidBridge::GetStatic(std::string(HAPTIC_CONSTANTS_CLASS), "SHAKE")},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(c.result.ok) << c.name;
        EXPECT_FALSE(c.result.error.empty()) << c.name;
        // A failed result converts to an empty optional, so a caller that skips the ok flag still
        // can't read a value out of it.
        EXPECT_EQ(c.result.As<std::string>(), std::nullopt) << c.name;
    }

    // Drops what was recorded up to here, so the log can be compared with exactly one expected
    // entry.
    AndroidBridge::ClearCalls();
    ASSERT_TRUE(AndroidBridge::CallStatic(LOCATION, "RequestWriteExternalStoragePermission",
                                          {"Title", "Body", "Okay"})
                    .ok);
    EXPECT_EQ(AndroidBridge::Calls(),
              (std::vector<SdkCall>{
                  {LOCATION + ".RequestWriteExternalStoragePermission", {"Title", "Body", "Okay"}}}));
    EXPECT_EQ(RuntimePermissions::PendingRequests(), 1) << "the plugin asks the OS";
}

TEST_F(SdkTest, ScriptedStaticAnswersReplaceThePlugin) {
    AndroidBridge::ScriptStatic(LOCATION, "GetCountry", BridgeResult::Ok(std::string("DE")));
    // A script can also make a call fail; its error text comes back unchanged.
    AndroidBridge::ScriptStatic(LOCATION, "GetLanguageCode", BridgeResult::Fail("no locale"));
    EXPECT_EQ(AndroidBridge::CallStatic(LOCATION, "GetCountry").As<std::string>(), "DE");
    EXPECT_EQ(AndroidBridge::CallStatic(LOCATION, "GetLanguageCode").error, "no locale");
    AndroidBridge::Reset();
    // With the script gone the plugin answers again, from a profile this test never edits.
    EXPECT_EQ(AndroidBridge::CallStatic(LOCATION, "GetCountry").As<std::string>(), "US");
}

// Shares the two-step query between the tests: fetch the instance, then call its method. Nothing
// is returned, because the answer comes later as a message.
class AdvertisingIdTest : public SdkTest {
protected:
    // The kit's query: the instance from getInstance, then its method with the activity.
    void Query() {
        const auto instance =
            AndroidBridge::CallStatic(std::string(ADVERTISING_ID_CLASS), "getInstance").As<BridgeObject>();
        // Guards the dereference below. An ASSERT in a helper leaves only the helper, so the
        // calling test would carry on after a failure.
        ASSERT_TRUE(instance);
        ASSERT_TRUE(
            AndroidBridge::Call(*instance, ADVERTISING_ID_METHOD, {AndroidBridge::CurrentActivity()}).ok);
    }
};

TEST_F(AdvertisingIdTest, AnswersArriveLaterAsAMessageToTheDeviceSettingsObject) {
    Device::Edit([](DeviceProfile& profile) { profile.uniqueId = "machine-7"; });
    // The receiver must carry exactly this name, since messages are addressed to an object by
    // name.
    test::Receiver& receiver = MakeReceiver(std::string(ADVERTISING_ID_RECEIVER));
    Query();
    Query();
    // Delivery takes two frames even without latency: the first runs the pump task that posts the
    // message, the second hands it to the receiver.
    m_engine.RunFrame(test::SDK_DT);
    EXPECT_TRUE(receiver.received.empty()) << "not in the frame the pump posts it";
    m_engine.RunFrame(test::SDK_DT);
    const std::string expected =
        std::string(ADVERTISING_ID_MESSAGE) + "(" + AdvertisingIdPlugin::ProfileAnswer() + ")";
    EXPECT_EQ(receiver.What(), (std::vector<std::string>{expected, expected})) << "every query is answered";
    // The answer must arrive on the thread that runs the frames, so receivers can touch engine
    // objects without locking.
    EXPECT_EQ(receiver.received[0].thread, std::this_thread::get_id());
    EXPECT_TRUE(AdvertisingIdPlugin::ProfileAnswer().ends_with("~True"));
    EXPECT_EQ(AdvertisingIdPlugin::Queries(), 2);

    // A profile whose unique id is "n/a" has no usable identifier, so the answer's suffix turns
    // from True to False.
    Device::Edit([](DeviceProfile& profile) { profile.uniqueId = "n/a"; });
    EXPECT_EQ(AdvertisingIdPlugin::ProfileAnswer(), "00000000-0000-0000-0000-000000000000~False");
}

TEST_F(AdvertisingIdTest, ScriptedAnswersAreDeliveredAsTheyAre) {
    test::Receiver& receiver = MakeReceiver(std::string(ADVERTISING_ID_RECEIVER));
    // These don't follow the usual id~flag shape. They must arrive unchanged, since splitting and
    // checking them is left to the receiver.
    for (const std::string answer : {"no-tilde", "", "id~maybe~extra", "abc~FALSE"}) {
        receiver.received.clear();
        AdvertisingIdPlugin::SetAnswer(answer, 0.5);
        Query();
        // Half a second is four frames at an eighth of a second each. The pump posts the message
        // in the fourth, so it can't be received before the fifth.
        Frames(4);
        EXPECT_TRUE(receiver.received.empty()) << answer;
        Frames(1);
        EXPECT_EQ(receiver.What(),
                  (std::vector<std::string>{std::string(ADVERTISING_ID_MESSAGE) + "(" + answer + ")"}));
        // The message log keeps growing across the rounds, so only its last entry belongs to this
        // one.
        EXPECT_EQ(AndroidBridge::Messages().back(),
                  (SdkCall{std::string(ADVERTISING_ID_RECEIVER) + "." + std::string(ADVERTISING_ID_MESSAGE),
                           {answer}}));
    }

    receiver.received.clear();
    AdvertisingIdPlugin::SetAnswer("late~True", NEVER);
    Query();
    Frames(40);
    EXPECT_TRUE(receiver.received.empty()) << "an answer that never comes";
}

TEST_F(SdkTest, PluginSideMessagesDropWithAReset) {
    test::Receiver& receiver = MakeReceiver("AppDelegateLoudspeaker");
    EXPECT_TRUE(AndroidBridge::CallStatic(std::string(BROADCAST_CLASS), "Start").ok);
    EXPECT_TRUE(BroadcastPlugin::Started());
    AndroidBridge::SendMessage("AppDelegateLoudspeaker", "_BroadcastDidBecomeActive", "", 0.0);
    // Due after eight frames, so it is still waiting when the reset below comes after two.
    AndroidBridge::SendMessage("AppDelegateLoudspeaker", "_BroadcastWillTerminate", "", 1.0);
    Frames(2);
    EXPECT_EQ(receiver.What(), std::vector<std::string>{"_BroadcastDidBecomeActive()"});
    AndroidBridge::Reset();
    // Twelve frames have now passed in total, well beyond when the second message was due, so its
    // absence comes from the reset and not from stopping early.
    Frames(10);
    EXPECT_EQ(receiver.received.size(), 1u);
    EXPECT_FALSE(BroadcastPlugin::Started());
}

TEST_F(SdkTest, AndroidClassesReachHapticsAndSharedPreferences) {
    const auto longPress =
        AndroidBridge::GetStatic(std::string(HAPTIC_CONSTANTS_CLASS), "LONG_PRESS").As<int>();
    // The value read through the bridge must equal the native constant, because it is passed
    // straight back as the feedback type below.
    ASSERT_EQ(longPress, Haptics::LONG_PRESS);
    EXPECT_EQ(
        AndroidBridge::Call(AndroidBridge::PlayerView(), "performHapticFeedback", {*longPress, 0}).As<bool>(),
        true);
    ASSERT_EQ(Haptics::Pulses().size(), 1u);
    EXPECT_EQ(Haptics::Pulses()[0].type, "LONG_PRESS");

    // Written on the native side and read back through the bridge, which shows that both use the
    // same store.
    SharedPreferences::SetString(std::string(PURPOSE_CONSENTS_KEY), "1101");
    const auto prefs =
        AndroidBridge::CallStatic(std::string(PREFERENCE_MANAGER_CLASS), "getDefaultSharedPreferences",
                                  {AndroidBridge::CurrentActivity()})
            .As<BridgeObject>();
    ASSERT_TRUE(prefs);
    EXPECT_EQ(
        AndroidBridge::Call(*prefs, "getString", {std::string(PURPOSE_CONSENTS_KEY), ""}).As<std::string>(),
        "1101");
    // The second argument is what getString returns for a missing key; it isn't stored, so
    // contains still says false.
    EXPECT_EQ(AndroidBridge::Call(*prefs, "getString", {"missing", "fallback"}).As<std::string>(),
              "fallback");
    EXPECT_EQ(AndroidBridge::Call(*prefs, "contains", {"missing"}).As<bool>(), false);
}

} // namespace
} // namespace eng::sdk

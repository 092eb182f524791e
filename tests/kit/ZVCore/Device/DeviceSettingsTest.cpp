/*
 * Exercises the device settings component against scripted platform answers: language tags,
 * region, keyboards and the advertising id. The fixture builds one manager component inside an
 * engine, and the tests script the plugin or the device profile and read results through
 * Settings(). Advertising id answers come back as a message, so a test that goes through the
 * plugin must run frames before its callers hear anything. Tests that call OnAdvertisingIDReceived
 * or SetAdvertisingInfo skip that round trip and see the effect at once.
 */
#include "kit/ZVCore/Device/AndroidDeviceSettings.hpp"
#include "kit/ZVCore/Device/DeviceSettingsManager.hpp"
#include "tests/support/CleanStatics.hpp"

#include "engine/core/Engine.hpp"
#include "engine/core/Object.hpp"
#include "engine/device/DeviceProfile.hpp"
#include "engine/events/StaticRegistry.hpp"
#include "engine/sdk/AndroidBridge.hpp"
#include "engine/sdk/AndroidPlugins.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace ZVCore {
namespace {

using eng::sdk::AdvertisingIdPlugin;
using eng::sdk::AndroidBridge;
using eng::sdk::BridgeResult;

// Frame step in seconds. The 0.1 s that WaitForAnswer adds to the plugin's delay is six of these
// frames, so rounding to whole frames cannot stop the clock just short of the answer.
constexpr double DT = 1.0 / 60.0;

class DeviceSettingsTest : public ::testing::Test {
protected:
    // Members are built in this order and destroyed in reverse: the statics are clean before the
    // engine starts, and the engine exists before the manager component is created.
    eng::test::CleanStaticsOnReferencePhone m_clean;
    eng::Engine m_engine;
    DeviceSettingsManager& m_manager =
        eng::Object::Create(DeviceSettingsManager::OBJECT_NAME).AddComponent<DeviceSettingsManager>();

    // Every answer the callers heard, as "<id>/<flag>".
    std::vector<std::string> m_heard;
    // Caller("a") answered with ad-123 and true records "a:ad-123/true". The name is captured by
    // value because the callback is kept until a later frame, long after this call has returned.
    DeviceSettings::AdvertisingIdCallback Caller(std::string name) {
        return [this, name](const std::string& id, bool allowed) {
            m_heard.push_back(name + ":" + id + "/" + (allowed ? "true" : "false"));
        };
    }
    // Long enough for the plugin's answer to come back as a message.
    void WaitForAnswer() { m_engine.RunFor(AdvertisingIdPlugin::DEFAULT_ANSWER_SECONDS + 0.1, DT); }
};

TEST_F(DeviceSettingsTest, LanguageTagsAreNormalised) {
    // Chinese tags come down to a script: zh-Hant-TW keeps Hant, while zh-CN and a bare zh get
    // Hans. Other tags keep at most language and region, joined by an underscore. An answer of the
    // wrong type, such as the number 7, counts as no tag.
    const struct {
        BridgeResult answer;
        const char* expected;
    } cases[] = {
        {BridgeResult::Ok(std::string("zh-Hant-TW")), "zh_Hant"},
        {BridgeResult::Ok(std::string("zh-CN")), "zh_Hans"},
        {BridgeResult::Ok(std::string("zh")), "zh_Hans"},
        {BridgeResult::Ok(std::string("pt-BR")), "pt_BR"},
        {BridgeResult::Ok(std::string("en-GB-x")), "en_GB"},
        {BridgeResult::Ok(std::string("de")), "de"},
        // A plugin that gives no tag leaves the platform default.
        {BridgeResult::Ok(std::string()), "en_GB"},
        {BridgeResult::Ok(7), "en_GB"},
        {BridgeResult::Fail("no locale"), "en_GB"},
    };
    for (const auto& c : cases) {
        // The same manager serves every round, so each case passes only if GetLanguageCode follows
        // the newly scripted answer and not a code kept from an earlier round.
        AndroidBridge::ScriptStatic(std::string(eng::sdk::DEVICE_LOCATION_CLASS), "GetLanguageCode",
                                    c.answer);
        EXPECT_EQ(m_manager.Settings().GetLanguageCode(), c.expected) << c.expected;
    }
}

TEST_F(DeviceSettingsTest, RegionAndKeyboardsComeFromThePlugin) {
    eng::Device::Edit([](eng::DeviceProfile& profile) { profile.country = "BR"; });
    std::vector<std::string> codes;
    const eng::EventToken token = DeviceSettings::RecievedCountryCode.Subscribe(
        [&](const std::string& code) { codes.push_back(code); });
    // No frame runs before the checks, so the country code has to be raised during this call. It
    // is the profile's BR whatever the argument says.
    m_manager.Settings().RequestProductLocale("unused");
    EXPECT_EQ(m_manager.Settings().GetRegion(), "BR");
    EXPECT_EQ(codes, std::vector<std::string>{"BR"});
    // The subscriber writes to a local vector through a reference, so it must leave the static
    // event before the test returns.
    DeviceSettings::RecievedCountryCode.Unsubscribe(token);

    eng::sdk::DeviceLocationPlugin::SetKeyboards({"fr_CA", "", "xx_YY", "de"});
    // The second round catches a list that grows between calls: four entries instead of two would
    // mean the first result was kept and added to.
    for (int round = 0; round < 2; ++round) {
        const std::vector<InstalledKeyboard> keyboards = m_manager.Settings().GetKeyboards();
        ASSERT_EQ(keyboards.size(), 2u) << "empty and unknown languages are skipped, and nothing twice";
        EXPECT_EQ(keyboards[0].languageID, "fr-CA");
        EXPECT_EQ(keyboards[0].languageDisplayName, "français");
        EXPECT_EQ(keyboards[1].languageID, "de");
    }
}

TEST_F(DeviceSettingsTest, OneAnswerServesEveryWaitingCallerOnce) {
    AdvertisingIdPlugin::SetAnswer("ad-123~True");
    // False means that no id is stored yet and the caller has been put on the waiting list.
    EXPECT_FALSE(m_manager.Settings().RunAdvertisingIdPlugin(Caller("a")));
    EXPECT_FALSE(m_manager.Settings().RunAdvertisingIdPlugin(Caller("b")));
    EXPECT_EQ(AdvertisingIdPlugin::Queries(), 2) << "each waiting caller asks the plugin";
    EXPECT_TRUE(m_heard.empty());

    WaitForAnswer();
    EXPECT_EQ(m_heard, (std::vector<std::string>{"a:ad-123/true", "b:ad-123/true"}));
    // Two queries went out, yet each caller was heard once, because answering also empties the
    // waiting list.
    EXPECT_EQ(m_manager.Settings().WaitingAdvertisingIdCallers(), 0u);

    m_heard.clear();
    EXPECT_TRUE(m_manager.Settings().RunAdvertisingIdPlugin(Caller("c")));
    EXPECT_EQ(m_heard, std::vector<std::string>{"c:ad-123/true"}) << "at once";
    EXPECT_EQ(AdvertisingIdPlugin::Queries(), 2) << "without asking the plugin again";
}

TEST_F(DeviceSettingsTest, TheFlagIsReadInAnyCase) {
    const struct {
        const char* answer;
        const char* id;
        bool allowed;
    } cases[] = {
        {"id-1~false", "id-1", false},
        {"id-2~TRUE", "id-2", true},
        {"id-3~False~extra", "id-3", false},
        {"id-4~ True ", "id-4", true},
    };
    // The text is split at the tilde into id and flag. Anything after a second tilde is dropped,
    // and blanks around the flag are trimmed, so "id-4~ True " gives id-4 and true. The handler is
    // called directly, with no frames needed.
    for (const auto& c : cases) {
        ASSERT_TRUE(m_manager.OnAdvertisingIDReceived(c.answer)) << c.answer;
        EXPECT_EQ(m_manager.Settings().GetAdvertisingId(), c.id);
        EXPECT_EQ(m_manager.Settings().IsTrackingAllowed(), c.allowed) << c.answer;
    }
}

TEST_F(DeviceSettingsTest, AMalformedAnswerChangesNothingAndTheCallersKeepWaiting) {
    bool first = true;
    for (const char* answer : {"no-tilde", "", "id~maybe", "id~", "~"}) {
        AdvertisingIdPlugin::SetAnswer(answer);
        // Only the first round registers a caller. A null callback still sends a query but adds
        // nobody to the list, which is why the waiting count stays at 1 through all five answers.
        EXPECT_FALSE(m_manager.Settings().RunAdvertisingIdPlugin(first ? Caller("a") : nullptr));
        first = false;
        WaitForAnswer();
        EXPECT_EQ(m_manager.Settings().GetAdvertisingId(), "") << answer;
        EXPECT_TRUE(m_heard.empty()) << answer;
        EXPECT_EQ(m_manager.Settings().WaitingAdvertisingIdCallers(), 1u) << answer;
    }

    AdvertisingIdPlugin::SetAnswer("late~False");
    // This request brings no callback of its own. Its valid answer releases caller "a", who has
    // been waiting since the first malformed one.
    EXPECT_FALSE(m_manager.Settings().RunAdvertisingIdPlugin(nullptr));
    WaitForAnswer();
    EXPECT_EQ(m_heard, std::vector<std::string>{"a:late/false"});
}

TEST_F(DeviceSettingsTest, ACallerAskingAgainFromItsCallbackIsAnsweredFromTheStoredId) {
    std::vector<std::string> order;
    m_manager.Settings().RunAdvertisingIdPlugin([&](const std::string& id, bool) {
        order.push_back("first " + id);
        // This nested request is made while the waiting callers are being served. The id must
        // already be stored by then, so it is answered on the spot, and the walk over the
        // remaining callers must survive it.
        m_manager.Settings().RunAdvertisingIdPlugin(
            [&](const std::string& again, bool) { order.push_back("again " + again); });
    });
    m_manager.Settings().RunAdvertisingIdPlugin(
        [&](const std::string& id, bool) { order.push_back("second " + id); });
    // No frame has run since the requests, so it is this call and not the plugin's message that
    // answers both callers.
    m_manager.Settings().SetAdvertisingInfo("x", true);
    EXPECT_EQ(order, (std::vector<std::string>{"first x", "again x", "second x"}));
}

} // namespace
} // namespace ZVCore

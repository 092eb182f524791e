/*
 * Checks the core area of Umbrella when its managers are present, absent or destroyed, with most
 * attention on how the device region is chosen. The region is drawn from two places: the player
 * record registered with the server area and the device settings manager registered with the core
 * area. Tests therefore set up the device profile and the managers first, register them, and only
 * then query Umbrella::Core(). Statics are reset around each test, and also between table cases,
 * because a registration stays in force until a reset.
 */
#include "kit/ZVCore/Umbrella/CoreAccess.hpp"
#include "kit/ZVCore/Umbrella/ServerAccess.hpp"

#include "engine/core/Engine.hpp"
#include "engine/core/Object.hpp"
#include "engine/device/DeviceProfile.hpp"
#include "engine/events/StaticRegistry.hpp"
#include "kit/ZVCore/Device/DeviceSettingsManager.hpp"
#include "kit/ZVServer/Player/PlayerHandler.hpp"
#include "kit/ZVServer/Requests/Player.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

namespace ZVCore {
namespace {

class CoreAccessTest : public ::testing::Test {
protected:
    void SetUp() override { eng::ResetAllStatics(); }
    void TearDown() override { eng::ResetAllStatics(); }

    // Registers the core area with at most a device settings manager. The other nine managers are
    // null, so whatever depends on them answers its default.
    static void RegisterCore(DeviceSettingsManager* device) {
        Umbrella::InitialiseCoreUmbrella(nullptr, nullptr, nullptr, device, nullptr, nullptr, nullptr,
                                         nullptr, nullptr, nullptr);
    }

    eng::Engine engine;
};

// The backend country wins only when it has exactly two letters; otherwise the device country is
// used, and without a device there is no region. For example, DEU with a device set to FR gives
// FR, while DEU without a device gives no value.
TEST_F(CoreAccessTest, DeviceRegionPrefersATwoLetterBackendCountry) {
    const struct {
        const char* name;
        std::optional<std::string> backendCountry; // none: no player record yet
        bool withDevice;
        std::optional<std::string> expected;
    } cases[] = {
        {"two-letter backend code", "DE", true, "DE"},
        {"backend code of another length", "DEU", true, "FR"},
        {"empty backend code", "", true, "FR"},
        {"no player record", std::nullopt, true, "FR"},
        {"backend code without device", "DE", false, "DE"},
        {"both missing", std::nullopt, false, std::nullopt},
        {"long backend code, no device", "DEU", false, std::nullopt},
    };
    for (const auto& c : cases) {
        // Without this reset the first case's managers would stay registered and the later cases
        // would test them again. It also has to come before any query, since the player handler
        // registered by the previous pass was a local that no longer exists.
        eng::ResetAllStatics();
        eng::Device::Edit([](eng::DeviceProfile& profile) { profile.country = "FR"; });
        eng::Object& object = eng::Object::Create(DeviceSettingsManager::OBJECT_NAME);
        auto& device = object.AddComponent<DeviceSettingsManager>();
        ZVServer::Player::PlayerHandler players;
        // When no country is given the handler keeps no player, which is a different case from a
        // player whose country is empty.
        if (c.backendCountry) {
            auto player = std::make_shared<ZVServer::Requests::Player>();
            player->country = *c.backendCountry;
            players.SetPlayer(player);
        }
        Umbrella::InitialiseServerUmbrella(nullptr, nullptr, &players);
        RegisterCore(c.withDevice ? &device : nullptr);

        EXPECT_EQ(Umbrella::Core()->DeviceGetRegion(), c.expected) << c.name;
        // Removes the component at once, so the next case starts without the old device settings
        // object.
        eng::DestroyImmediate(&object);
    }
}

TEST_F(CoreAccessTest, WithoutManagersEveryOperationAnswersItsDefault) {
    RegisterCore(nullptr);
    // The area exists even though all its managers are null, so the reference can be taken and
    // used.
    Umbrella::CoreAccess& core = *Umbrella::Core();

    // Each getter hands back the caller's own default, so the values are chosen to differ from
    // plain zero, false or empty.
    EXPECT_EQ(core.GetInt("progress_manager_level_index", 7), 7);
    EXPECT_EQ(core.GetLong("current_level_duration", -3), -3);
    EXPECT_EQ(core.GetString("CURRENT_CLIENT_ID", "NONE"), "NONE");
    EXPECT_TRUE(core.GetBool("haptic_enabled", true));
    EXPECT_EQ(core.GetFloat("volume", 0.5f), 0.5f);
    EXPECT_TRUE(core.GetList<int>("list").empty());
    EXPECT_TRUE((core.GetDictionary<std::string, int>("dictionary").empty()));
    core.SetInt("progress_manager_level_index", 3);
    // The write above was dropped: the read gives the default 7, not 3.
    EXPECT_EQ(core.GetInt("progress_manager_level_index", 7), 7);
    EXPECT_FALSE(core.BucketKeyExists("progress_manager_level_index"));

    EXPECT_EQ(core.DeviceGetLanguageCode(), "");
    EXPECT_EQ(core.DeviceGetRegion(), std::nullopt);
    EXPECT_EQ(core.GetGeoLocation(), std::nullopt);
    EXPECT_EQ(core.GetCanvas(), nullptr);
    EXPECT_FALSE(core.IsIDFAAnswered());
    EXPECT_FALSE(core.IsAirplaneMode());
    EXPECT_FALSE(core.GetMouseButtonDown(0));
    EXPECT_FALSE(core.IsResourceCached("creative.png"));
    EXPECT_EQ(core.GetCachedResource("creative.png"), std::nullopt);

    bool called = false;
    core.TryShowIDFASoftPopUp([&] { called = true; });
    // Without a manager the popup request ends silently, so callers cannot count on the callback
    // to continue their flow.
    EXPECT_FALSE(called);
    // Nothing could show the connection popup or call back, so play goes on.
    EXPECT_TRUE(core.CheckForConnectionToPlay([&] { called = true; }));
    EXPECT_FALSE(called);
}

TEST_F(CoreAccessTest, ADestroyedDeviceSettingsObjectReadsAsMissing) {
    eng::Device::Edit([](eng::DeviceProfile& profile) {
        profile.language = "pt";
        profile.country = "BR";
    });
    eng::Object& object = eng::Object::Create(DeviceSettingsManager::OBJECT_NAME);
    RegisterCore(&object.AddComponent<DeviceSettingsManager>());
    // The language code joins the profile's language and country with an underscore: pt and BR
    // give pt_BR.
    EXPECT_EQ(Umbrella::Core()->DeviceGetLanguageCode(), "pt_BR");
    EXPECT_EQ(Umbrella::Core()->DeviceGetRegion(), "BR");

    eng::Destroy(&object);
    // Destroy takes effect for readers at once, so the defaults are expected before the frame
    // below has run.
    EXPECT_EQ(Umbrella::Core()->DeviceGetLanguageCode(), "");
    EXPECT_EQ(Umbrella::Core()->DeviceGetRegion(), std::nullopt);
    engine.RunFrame(0.02);
    EXPECT_FALSE(Umbrella::Core()->IsIDFAHardPopUpAvailable());
}

} // namespace
} // namespace ZVCore

/*
 * Checks when a missing connection stops play: first the bare threshold rule, then the whole path
 * from saved play counts and remote settings to the popup. The fixture registers save data, UI,
 * network manager and settings with the Umbrella accessors, through which they are then reached.
 * Tests vary the rule, the counts and the device's reachability, and watch the returned bool, the
 * number of open popups and the callback. A returning connection is noticed as frames pass, so
 * those tests run the engine for a while.
 */
#include "kit/ZVCore/Network/NetworkSettingsManager.hpp"
#include "tests/support/CleanStatics.hpp"

#include "engine/core/Engine.hpp"
#include "engine/core/Object.hpp"
#include "engine/device/DeviceProfile.hpp"
#include "engine/events/StaticRegistry.hpp"
#include "engine/storage/KeyValueStore.hpp"
#include "engine/ui/Canvas.hpp"
#include "kit/ZVCore/SaveData/KitBuckets.hpp"
#include "kit/ZVCore/SaveData/SaveDataManager.hpp"
#include "kit/ZVCore/UI/CoreUI.hpp"
#include "kit/ZVCore/UI/CoreUIInterface.hpp"
#include "kit/ZVCore/UI/PopUpForceConnection.hpp"
#include "kit/ZVCore/Umbrella/CoreAccess.hpp"
#include "kit/ZVGameSettings/GameSettings/GameSettings.hpp"
#include "kit/ZVGameSettings/GameSettingsManager.hpp"

#include <gtest/gtest.h>

#include <memory>

namespace ZVCore {
namespace {

using Rule = NetworkSettingsManager::ForceConnectionRule;
using Counts = NetworkSettingsManager::PlayCounts;

// Each threshold is inclusive, and the online state plays no part here. The three "below" rows
// lower one count by one and hold the other two exactly at their thresholds, so each count is
// shown to matter on its own. Zero thresholds are met by zero counts.
TEST(NetworkSettingsManagerRule, AConnectionIsDemandedOnlyOnceEveryCountReachesItsThreshold) {
    const Rule rule{true, 3, 2, 4}; // games, boots, sessions
    const struct {
        const char* name;
        Rule rule;
        Counts counts;
        bool demanded;
    } cases[] = {
        {"all reached", rule, {3, 2, 4}, true},
        {"all above", rule, {9, 9, 9}, true},
        {"games below", rule, {2, 2, 4}, false},
        {"boots below", rule, {3, 1, 4}, false},
        {"sessions below", rule, {3, 2, 3}, false},
        {"switched off", Rule{false, 0, 0, 0}, {9, 9, 9}, false},
        {"zero thresholds", Rule{true, 0, 0, 0}, {0, 0, 0}, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NetworkSettingsManager::RequiresConnection(c.rule, c.counts), c.demanded) << c.name;
}

class NetworkSettingsManagerTest : public ::testing::Test {
protected:
    static constexpr double DT = 1.0 / 60.0;

    void SetUp() override {
        // Save data comes first because it backs the counts. The Umbrella calls follow once the
        // objects they hand out are initialised.
        ASSERT_TRUE(m_saveData.Initialise(nullptr));
        eng::Object& root = eng::Object::Create("CoreUIRoot");
        m_ui = root.AddComponent<CoreUIInterface>();
        m_ui->m_canvas = eng::Object::Create("Canvas").AddComponent<eng::Canvas>();
        m_ui->m_prefabForceConnectionPopUp =
            eng::Template("Popups/PopUpForceConnection", []() -> eng::Object& {
                eng::Object& popup = eng::Object::Create("PopUpForceConnection");
                popup.AddComponent<PopUpForceConnection>();
                return popup;
            });
        m_coreUI.Initialise(m_ui.Get());
        m_network.Initialise(m_ui.Get());
        Umbrella::InitialiseCoreUmbrella(&m_saveData, nullptr, nullptr, nullptr, nullptr, &m_coreUI,
                                         &m_network, nullptr, nullptr, nullptr);

        m_remote.document = std::make_shared<ZVGameSettings::GameSettings::GameSettings>();
        m_remote.document->forceConnectionSettings =
            std::make_shared<ZVGameSettings::GameSettings::ForceConnectionSettings>();
        m_settings.Initialise(&m_remote);
        Umbrella::InitialiseGameSettingsUmbrella(&m_settings);
    }

    // Writes into the section that the settings manager is served, so the next check sees it
    // without a new Initialise. The section must exist, as it is dereferenced without a test.
    void SetRule(bool enabled, int games, int boots, int sessions) {
        ZVGameSettings::GameSettings::ForceConnectionSettings& rule =
            *m_remote.document->forceConnectionSettings;
        rule.enabled = enabled;
        rule.showAfterXGames = games;
        rule.showAfterXBoots = boots;
        rule.showAfterXSessions = sessions;
    }
    static void SetCounts(int games, int boots, int sessions) {
        Umbrella::Core()->SetInt(BucketUseStats::TOTAL_NUMBER_OF_PLAYS, games);
        Umbrella::Core()->SetInt(BucketUseStats::STATS_BOOT_COUNT, boots);
        Umbrella::Core()->SetInt(BucketUseStats::STATS_SESSION_COUNT, sessions);
    }
    static void SetOnline(bool online) {
        eng::Device::Edit([online](eng::DeviceProfile& profile) {
            profile.reachability = online ? eng::Reachability::Carrier : eng::Reachability::None;
        });
    }
    [[nodiscard]] static std::size_t OpenPopups() {
        return eng::Object::FindAllOfType<PopUpForceConnection>().size();
    }

    eng::test::CleanStaticsOnReferencePhone m_clean;
    struct RemoteDocument final : ZVGameSettings::GameSettingsManager::IDelegate {
        std::shared_ptr<ZVGameSettings::GameSettings::GameSettings> document;
        // Hands out the current pointer on each call, so a test can change or drop parts of the
        // document after Initialise.
        std::shared_ptr<ZVGameSettings::GameSettings::GameSettings> GetGameSettings() override {
            return document;
        }
    } m_remote;
    ZVGameSettings::GameSettingsManager m_settings;
    eng::KeyValueStore m_store; // closed: in memory
    SaveDataManager m_saveData{m_store};
    CoreUI m_coreUI;
    NetworkSettingsManager m_network;
    eng::Engine m_engine;
    eng::Handle<CoreUIInterface> m_ui;
};

TEST_F(NetworkSettingsManagerTest, OfflineThePopupShowsOnceEveryThresholdIsReached) {
    SetRule(true, 3, 2, 4);
    SetOnline(false);
    int closed = 0;
    const auto check = [&] { return Umbrella::Core()->CheckForConnectionToPlay([&] { ++closed; }); };

    // Each set misses one threshold by one: games 2 of 3, boots 1 of 2, sessions 3 of 4. Play goes
    // on and no popup opens, though the device is offline.
    for (const Counts below : {Counts{2, 2, 4}, Counts{3, 1, 4}, Counts{3, 2, 3}}) {
        SetCounts(below.games, below.boots, below.sessions);
        EXPECT_TRUE(check());
        EXPECT_EQ(OpenPopups(), 0u);
    }

    SetCounts(3, 2, 4);
    // False means play has to wait: all three counts now sit exactly on their thresholds, and the
    // popup takes over.
    EXPECT_FALSE(check());
    EXPECT_EQ(OpenPopups(), 1u);
    EXPECT_TRUE(Umbrella::Core()->IsAirplaneMode());

    // The popup closes itself once the connection is back, and calls back.
    SetOnline(true);
    m_engine.RunFor(1.5, DT);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(OpenPopups(), 0u);
}

// The event needs a change from offline to online. Being online from the start and going offline
// both leave the count at 0, and the last two seconds online show that later checks do not repeat
// it.
TEST_F(NetworkSettingsManagerTest, TheConnectionComingBackIsAnnouncedOnce) {
    int restored = 0;
    const eng::EventToken token = NetworkSettingsManager::OnConnectionRestored.Subscribe([&] { ++restored; });
    SetOnline(true);
    m_engine.RunFor(2.0, DT);
    EXPECT_EQ(restored, 0) << "online from the start";
    SetOnline(false);
    m_engine.RunFor(2.0, DT);
    EXPECT_EQ(restored, 0);
    SetOnline(true);
    // One check interval covers the wait for the next check; the two extra frames leave room for
    // the one in which it fires.
    m_engine.RunFor(NetworkSettingsManager::CONNECTION_CHECK_SECONDS + 2 * DT, DT);
    EXPECT_EQ(restored, 1);
    m_engine.RunFor(2.0, DT);
    EXPECT_EQ(restored, 1);
    NetworkSettingsManager::OnConnectionRestored.Unsubscribe(token);
}

TEST_F(NetworkSettingsManagerTest, PlayGoesOnWheneverNothingDemandsOrCanShowThePopup) {
    // Counts of 9 against thresholds of 1 satisfy the rule in each row, so what lets play go on is
    // the one condition the row takes away.
    SetCounts(9, 9, 9);
    const struct {
        const char* name;
        bool online;
        bool enabled;
        bool withSection;
        bool withTemplate;
    } cases[] = {
        {"online", true, true, true, true},
        {"switched off", false, false, true, true},
        {"no settings section", false, true, false, true},
        {"no popup template", false, true, true, false},
    };
    for (const auto& c : cases) {
        SetOnline(c.online);
        // Has to run before the section is dropped, since SetRule writes through that pointer.
        SetRule(c.enabled, 1, 1, 1);
        if (!c.withSection) m_remote.document->forceConnectionSettings = nullptr;
        const eng::Template popup = m_ui->m_prefabForceConnectionPopUp;
        if (!c.withTemplate) m_ui->m_prefabForceConnectionPopUp = eng::Template();
        bool called = false;
        EXPECT_TRUE(m_network.CheckCanPlay([&] { called = true; })) << c.name;
        EXPECT_EQ(OpenPopups(), 0u) << c.name;
        EXPECT_FALSE(called) << c.name;
        // Put back for the next row: the template from the saved copy, and a new section because a
        // row may have dropped the old one.
        m_ui->m_prefabForceConnectionPopUp = popup;
        m_remote.document->forceConnectionSettings =
            std::make_shared<ZVGameSettings::GameSettings::ForceConnectionSettings>();
    }
}

TEST_F(NetworkSettingsManagerTest, APopupThatCannotShowLetsPlayGoOn) {
    // Zero thresholds with the device offline demand the popup whatever the counts are. Without a
    // canvas it cannot open, and the check answers true instead of holding up play with nothing on
    // screen.
    SetRule(true, 0, 0, 0);
    SetOnline(false);
    m_ui->m_canvas = nullptr;
    EXPECT_TRUE(m_network.CheckCanPlay({}));
    EXPECT_EQ(OpenPopups(), 0u);
}

} // namespace
} // namespace ZVCore

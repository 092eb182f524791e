/*
 * Checks the army's weapon tiers, the formation cycle, the screen stack and the interstitial flow
 * through the game's managers, with small test settings in place of real content. ArmyTest builds
 * its save data first, then registers upgrades, a weapon ladder and weapon records, so a test can
 * raise an upgrade and read back what was saved per soldier. ScreenStackTest needs no save data:
 * it registers three bare screen templates and a canvas, then pushes and pops. The managers are
 * singletons, so the tests rely on statics being reset between them.
 */
#include "game/Gameplay/FormationManager.hpp"
#include "game/Gameplay/FriendlyPlayerManager.hpp"
#include "game/Gameplay/GameplayEvents.hpp"
#include "game/Gameplay/InterstitialManager.hpp"
#include "game/Gameplay/ProjectUpgradeManager.hpp"
#include "game/Gameplay/WeaponManager.hpp"
#include "game/UI/Screen.hpp"
#include "kit/ZVCore/Zorvel/Zorvel.hpp"
#include "kit/ZVGameplay/Cosmetics/CosmeticManager.hpp"
#include "kit/ZVGameplay/Upgrades/UpgradeManager.hpp"
#include "tests/game/GameSaveData.hpp"
#include "tests/support/CleanStatics.hpp"

#include "engine/scenes/Templates.hpp"
#include "engine/ui/Canvas.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using ZVGameplay::UpgradeManager;

// The value starts at initial and grows by increase per level: Linear(7, 1) gives 7 at level 0 and
// 8 at level 1.
std::shared_ptr<UpgradeManager::UpgradeSettings> Linear(float initial, float increase) {
    auto settings = std::make_shared<UpgradeManager::UpgradeSettings>();
    settings->value = std::make_shared<UpgradeManager::UpgradeSettings::Value>();
    settings->value->initialValue = initial;
    settings->value->increaseValue = increase;
    return settings;
}

class ArmyTest : public ::testing::Test {
protected:
    // Runs after the save member is built, so the registrations land on statics that are already
    // reset. FriendlyPlayerManager is created last and so exists before a test raises an upgrade.
    void SetUp() override {
        UpgradeManager::Register(ProjectUpgradeManager::ARMY_SIZE, Linear(7.0f, 1.0f), false);
        UpgradeManager::Register(ProjectUpgradeManager::WEAPON, Linear(1.0f, 1.0f), false);
        WeaponManager* weapons = WeaponManager::Instance();
        std::vector<std::shared_ptr<WeaponManager::PlayerLevel>> ladder;
        for (const char* id : {"club", "dagger", "mace"}) {
            auto rung = std::make_shared<WeaponManager::PlayerLevel>();
            rung->weaponOneID = id;
            // Taken before the push, so club gets 0, dagger 1 and mace 2, the same as their place
            // in the ladder.
            rung->order = static_cast<int>(ladder.size());
            ladder.push_back(rung);
        }
        weapons->SetPlayerLevels(ladder);
        WeaponScriptable::WeaponData club;
        club.clientID = "club";
        WeaponScriptable::WeaponData dagger;
        dagger.clientID = "dagger";
        // The mace has a rung but no record here; the test of the last rung depends on that gap.
        weapons->SetWeaponList({club, dagger});
        (void)FriendlyPlayerManager::Instance();
    }

    // The saved weapon tier of every soldier.
    static std::vector<int> Tiers(int soldiers) {
        std::vector<int> tiers;
        // The tiers share one key and are told apart by the soldier's index as text, "0" to "6"
        // for an army of seven.
        for (int i = 0; i < soldiers; ++i)
            tiers.push_back(
                ZVCore::Zorvel::GetInt(FriendlyPlayerManager::ARMY_WEAPONS_KEY, 0, std::to_string(i)));
        return tiers;
    }

    // Built before SetUp and destroyed after the test body. Inside it the engine and the save data
    // go before the statics are reset, because they are declared after them.
    game::test::GameSaveData save;
};

TEST_F(ArmyTest, AWeaponPurchaseArmsTheArmyAndANewSoldierStartsAtTheCurrentTier) {
    const ProjectUpgradeManager* upgrades = ProjectUpgradeManager::Instance();
    // Without settings one soldier per purchase would be the rule; a divisor of 0 is never used.
    EXPECT_EQ(upgrades->GetUnitsUpgradedByWeapon(), 1);
    // Weapon level counts purchases from 0, while the army number is the upgrade's value, here 7 +
    // 1 * 0.
    EXPECT_EQ(upgrades->GetArmyNumber(), 7);
    EXPECT_EQ(upgrades->GetWeaponLevel(), 0);
    // Nothing else is called before the tiers are read, so the purchase itself has to reach the
    // saved army.
    UpgradeManager::Upgrade(ProjectUpgradeManager::WEAPON);
    EXPECT_EQ(upgrades->GetWeaponLevel(), 1);
    // ceil(7 / 1) = 7 soldiers per purchase here: the whole army holds tier 1.
    EXPECT_EQ(Tiers(7), (std::vector<int>{1, 1, 1, 1, 1, 1, 1}));

    // A new soldier starts at the current tier, whatever the others hold.
    UpgradeManager::Upgrade(ProjectUpgradeManager::ARMY_SIZE);
    EXPECT_EQ(upgrades->GetArmyNumber(), 8);
    // Indices start at 0, so the eighth soldier is saved under "7".
    EXPECT_EQ(ZVCore::Zorvel::GetInt(FriendlyPlayerManager::ARMY_WEAPONS_KEY, 0, "7"), 1);
    const auto sets = FriendlyPlayerManager::Instance()->GetFriendlyWeaponSets();
    // Stops the test here if the army is short, since sets[7] below would read past the end.
    ASSERT_EQ(sets.size(), 8u);
    ASSERT_TRUE(sets[7]->leftHandWeapon);
    // Tier 1 is the second rung, whose weaponOneID ends up in the left hand.
    EXPECT_EQ(sets[7]->leftHandWeapon->clientID, "dagger");
}

TEST_F(ArmyTest, AnArmySettingOfNoneStillFieldsOneSoldier) {
    // Replaces the settings registered in SetUp. With an increase of 0 the level plays no part, so
    // the army number can only come from the floor of 1, for 0 as for -3.
    UpgradeManager::UpdateUpgrade(ProjectUpgradeManager::ARMY_SIZE, Linear(0.0f, 0.0f));
    EXPECT_EQ(ProjectUpgradeManager::Instance()->GetArmyNumber(), 1);
    UpgradeManager::UpdateUpgrade(ProjectUpgradeManager::ARMY_SIZE, Linear(-3.0f, 0.0f));
    EXPECT_EQ(ProjectUpgradeManager::Instance()->GetArmyNumber(), 1);
}

TEST_F(ArmyTest, ATierPastTheLadderUsesItsLastRung) {
    WeaponManager* weapons = WeaponManager::Instance();
    // The last rung is the mace, which has no record: no weapon for that hand.
    EXPECT_FALSE(weapons->GetWeaponOfLevel(99)->leftHandWeapon);
    // The ladder still names the mace; just the records change. The same level now finds a weapon,
    // so the earlier miss is not remembered.
    WeaponScriptable::WeaponData mace;
    mace.clientID = "mace";
    weapons->SetWeaponList({mace});
    auto set = weapons->GetWeaponOfLevel(99);
    ASSERT_TRUE(set->leftHandWeapon);
    EXPECT_EQ(set->leftHandWeapon->clientID, "mace");
}

TEST_F(ArmyTest, FormationsUnlockTheFirstOneAndCycleThroughTheUnlocked) {
    FormationManager* formations = FormationManager::Instance();
    formations->SetFormationClientIDs({"box", "arrow", "wedge"});
    std::vector<std::string> changed;
    GameplayEvents::FormationChanged.Subscribe([&](const std::string& id) { changed.push_back(id); });
    formations->TryUnlockFirstFormation();
    EXPECT_TRUE(formations->HasUnlockedFormation("box"));
    EXPECT_EQ(formations->GetCurrentFormationClientID(), "box");
    // Unlocking does not move the current formation: it stays on the box at index 0 until the two
    // presses below take it to 1 and then 2.
    ZVGameplay::CosmeticManager::UnlockItemWithClientID("arrow", false);
    ZVGameplay::CosmeticManager::UnlockItemWithClientID("wedge", false);
    EXPECT_TRUE(formations->DoesHaveNewFormations());
    formations->FormationChanged();
    formations->FormationChanged();
    EXPECT_EQ(formations->GetCurrentFormationClientID(), "wedge");
    // Three unlocked and the index at 2: the next press goes back to the first.
    formations->FormationChanged();
    EXPECT_EQ(formations->GetCurrentFormationClientID(), "box");
    EXPECT_FALSE(formations->DoesHaveNewFormations());
    // A lower bound, as the three presses are what matters here, and a stop before back() is
    // called on an empty list.
    ASSERT_GE(changed.size(), 3u);
    EXPECT_EQ(changed.back(), "box");
}

// Each test starts with an empty stack on its own canvas. The canvas and manager pointers are
// borrowed, not owned.
class ScreenStackTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"A", "B", "C"})
            eng::Templates::Register(std::string("Test/Screens/") + name, [name]() -> eng::Object& {
                // The root carries the template's letter as its name, which lets a test look for
                // leftovers with Object::Find. The captured name points to a string literal, so it
                // stays valid after the loop.
                eng::Object& root = eng::Object::Create(name);
                root.AddComponent<UI::Screen>();
                return root;
            });
        canvas = &eng::Object::Create("Canvas").AddComponent<eng::Canvas>();
        screens = UI::ScreenManager::Instance();
        // Set before the first push, because screens are placed among this canvas's children.
        screens->SetRootCanvas(canvas);
    }

    // Declared before the engine, so it is built first and destroyed last.
    eng::test::CleanStatics clean;
    eng::Engine engine;
    eng::Canvas* canvas = nullptr;
    UI::ScreenManager* screens = nullptr;
};

TEST_F(ScreenStackTest, PushPopReplaceAndPushBehind) {
    UI::Screen* a = screens->PushScreen("Test/Screens/A", false);
    UI::Screen* b = screens->PushScreen("Test/Screens/B", true);
    ASSERT_TRUE(a && b);
    // Behind: directly below the previous one among the canvas's children; the previous is covered.
    EXPECT_EQ(b->Owner().SiblingIndex() + 1, a->Owner().SiblingIndex());
    EXPECT_FALSE(a->Owner().ActiveSelf());
    screens->PopScreen();
    engine.RunFrame(0.016);
    EXPECT_TRUE(a->Owner().ActiveSelf());
    EXPECT_EQ(screens->GetScreenStackCount(), 1);
    // The stack is now A, B, C; replacing them must leave a single new A and neither of the
    // others.
    screens->PushScreen("Test/Screens/B", false);
    screens->PushScreen("Test/Screens/C", false);
    UI::Screen* fresh = screens->ReplaceAllScreens("Test/Screens/A");
    engine.RunFrame(0.016);
    EXPECT_EQ(screens->GetScreenStackCount(), 1);
    EXPECT_EQ(screens->GetCurrentScreen(), fresh);
    EXPECT_EQ(eng::Object::Find("B"), nullptr);
    EXPECT_EQ(eng::Object::Find("C"), nullptr);
    // Nothing to pop is no failure.
    screens->PopScreen();
    // The first pop took the last screen, so this one meets an empty stack.
    screens->PopScreen();
    EXPECT_EQ(screens->GetCurrentScreen(), nullptr);
}

TEST(InterstitialManagerTest, WithoutAdsTheFlowGoesOnAtOnce) {
    eng::test::CleanStatics clean;
    eng::Engine engine;
    InterstitialManager* manager = InterstitialManager::Instance();
    int first = 0;
    int second = 0;
    // Without ads the ad system answers at once, so each callback runs in its own request.
    manager->TryShowAd(AdLocations::BEFORE_RESULTS, [&] { ++first; });
    manager->TryShowAd(AdLocations::BEFORE_RESULTS, [&] { ++second; });
    // Exactly one each: a callback kept and run again by the second request would show up as 2.
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
}

} // namespace

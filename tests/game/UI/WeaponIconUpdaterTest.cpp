/*
 * Checks that a pair of weapon icons follows the level of the weapon upgrade. The fixture
 * registers that upgrade and gives the weapon manager a three-tier ladder; the test then buys
 * tiers and reads each image's sprite and alpha. Refreshes arrive through the UpgradeUpgraded
 * event, so no frame runs between a purchase and its checks.
 */
#include "game/UI/WeaponIconUpdater.hpp"

#include "content/templates/ProceduralSprites.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/Object.hpp"
#include "engine/ui/UIImage.hpp"
#include "game/Gameplay/ProjectUpgradeManager.hpp"
#include "game/Gameplay/WeaponManager.hpp"
#include "kit/ZVGameplay/Upgrades/UpgradeManager.hpp"
#include "tests/game/GameSaveData.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using ZVGameplay::UpgradeManager;

class WeaponIconUpdaterTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto settings = std::make_shared<UpgradeManager::UpgradeSettings>();
        settings->value = std::make_shared<UpgradeManager::UpgradeSettings::Value>();
        settings->value->initialValue = 1.0f;
        settings->value->increaseValue = 1.0f;
        UpgradeManager::Register(ProjectUpgradeManager::WEAPON, settings, false);
        // Tier 0: sword and shield; tier 1: a two-handed spear; tier 2: a weapon with an unknown icon.
        struct Rung {
            const char* one;
            const char* two;
            bool twoHanded;
        };
        std::vector<std::shared_ptr<WeaponManager::PlayerLevel>> ladder;
        for (const Rung& r : {Rung{"short_sword", "wooden_shield", false}, Rung{"spear", "", true},
                              Rung{"mystery", "iron_shield", false}}) {
            auto rung = std::make_shared<WeaponManager::PlayerLevel>();
            rung->weaponOneID = r.one;
            // The spear's empty second name skips the assignment, so that rung keeps weaponTwoID
            // as constructed instead of storing an empty string.
            if (*r.two) rung->weaponTwoID = r.two;
            rung->twoHanded = r.twoHanded;
            // The ladder's size before the push is this rung's index, so the orders run 0, 1, 2.
            rung->order = static_cast<int>(ladder.size());
            ladder.push_back(rung);
        }
        WeaponManager* weapons = WeaponManager::Instance();
        weapons->SetPlayerLevels(ladder);
        std::vector<WeaponScriptable::WeaponData> records;
        for (const char* id : {"short_sword", "wooden_shield", "spear", "mystery", "iron_shield"}) {
            WeaponScriptable::WeaponData data;
            data.clientID = id;
            // Id and sprite name are the same string, so the checks can compare a sprite's name
            // with the weapon id directly.
            data.weaponSprite = id;
            records.push_back(data);
        }
        weapons->SetWeaponList(records);
    }

    // Built before SetUp runs, so it is already in place when the managers are filled; its engine
    // member is the one the test steps.
    game::test::GameSaveData save;
};

TEST_F(WeaponIconUpdaterTest, EachTierShowsItsHandsAndATwoHandedWeaponHidesTheRightIcon) {
    eng::Object& object = eng::Object::Create("WeaponIcons");
    auto& icons = object.AddComponent<WeaponIconUpdater>();
    auto& left = eng::Object::Create("Left", &object).AddComponent<eng::UIImage>();
    auto& right = eng::Object::Create("Right", &object).AddComponent<eng::UIImage>();
    icons.m_leftWeaponImage = &left;
    // Both images and the sprite lookup are set before the first frame, because the opening icons
    // are expected right after it.
    icons.m_rightWeaponImage = &right;
    icons.m_sprites = [](const std::string& icon) { return content::WeaponIconSprite(icon); };
    save.engine.RunFrame(0.01);
    ASSERT_TRUE(left.GetSprite());
    EXPECT_EQ(left.GetSprite()->Name(), "short_sword");
    ASSERT_TRUE(right.GetSprite());
    EXPECT_EQ(right.GetSprite()->Name(), "wooden_shield");
    // Alpha tells whether a hand is shown: 1 is visible and 0 is hidden, whatever sprite the image
    // holds.
    EXPECT_EQ(right.GetColour().a, 1.0f);

    // Another upgrade's purchase changes nothing; the weapon's refreshes.
    UpgradeManager::UpgradeUpgraded.Raise(std::string("Upgrade.ArmySize"));
    EXPECT_EQ(left.GetSprite()->Name(), "short_sword");
    // Moves from tier 0 to tier 1. The spear is two-handed, so the right alpha drops to 0 although
    // the shield was showing there before.
    UpgradeManager::Upgrade(ProjectUpgradeManager::WEAPON);
    EXPECT_EQ(left.GetSprite()->Name(), "spear");
    EXPECT_EQ(right.GetColour().a, 0.0f);

    // An icon name the table lacks shows nothing in that hand; the other hand shows again.
    UpgradeManager::Upgrade(ProjectUpgradeManager::WEAPON);
    // The weapon record for "mystery" exists, so it is the sprite lookup that comes back empty,
    // and the old spear sprite must be cleared, not left standing.
    EXPECT_FALSE(left.GetSprite());
    EXPECT_EQ(left.GetColour().a, 0.0f);
    ASSERT_TRUE(right.GetSprite());
    EXPECT_EQ(right.GetSprite()->Name(), "iron_shield");
    EXPECT_EQ(right.GetColour().a, 1.0f);

    eng::DestroyImmediate(&object);
    EXPECT_TRUE(UpgradeManager::UpgradeUpgraded.Empty());
}

} // namespace

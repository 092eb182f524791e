/*
 * Checks how level data from outside becomes something playable. The first tests cover plain
 * rules: which level follows the last one and how a stage reward is rounded. The fixture tests
 * then feed hand-built levels, templates and weapons to the managers, and expect broken entries to
 * be dropped and logged, or replaced by the first known template or weapon. Templates, unit
 * containers and the weapon list must all be set before spawn data is asked for.
 */
#include "game/Gameplay/LevelManager.hpp"

#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"
#include "game/Gameplay/LevelUnitManager.hpp"
#include "game/Gameplay/WeaponManager.hpp"
#include "game/Server/LevelDataFile.hpp"
#include "tests/support/CleanStatics.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Past the end, the index cycles through the last `repeat` levels: for 13 of 10 repeating 3, the
// cycle starts at 7 and (13 - 10) % 3 adds 0, giving 7. A repeat of 0 stays on the last level, one
// larger than the list still gives a valid index, a negative index gives the first level, and an
// empty list gives -1.
TEST(LevelManagerRulesTest, ALevelIndexPastTheListRepeatsTheLastLevels) {
    struct Case {
        int index, count, repeat, expected;
    };
    const Case cases[] = {
        {0, 10, 3, 0},  {9, 10, 3, 9},  {10, 10, 3, 7}, {11, 10, 3, 8},
        {12, 10, 3, 9}, {13, 10, 3, 7}, {14, 10, 3, 8}, {10, 10, 0, 9},
        {25, 10, 1, 9}, {-4, 10, 3, 0}, {5, 3, 10, 2},  {1000000000, 20, 10, 10},
        {3, 0, 3, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LevelManager::PickLevelIndex(c.index, c.count, c.repeat), c.expected)
            << c.index << " of " << c.count << " repeating " << c.repeat;
}

// The reward is the base plus the multiplier times the second argument. 10 + 1.5 * 3 is 14.5 and
// goes down to 14, while 10 + 1.5 * 5 is 17.5 and goes up to 18.
TEST(LevelManagerRulesTest, TheStageRewardRoundsHalvesToEven) {
    EXPECT_EQ(LevelManager::StageReward(1.5f, 3, 10), 14);
    EXPECT_EQ(LevelManager::StageReward(1.5f, 5, 10), 18);
    EXPECT_EQ(LevelManager::StageReward(5.0f, 0, 25), 25);
}

class LevelDataInputTest : public ::testing::Test {
protected:
    // Strength is fixed, as these tests vary only the template, health and weapon. Without a
    // weapon argument the weapon id stays unset, which is a different case from an unknown id.
    static std::shared_ptr<GameRequests::Unit> Unit(const char* templateId, float health,
                                                    const char* weapon = nullptr) {
        auto unit = std::make_shared<GameRequests::Unit>();
        unit->unit_template_id = templateId;
        unit->health = health;
        unit->strength = 5.0f;
        if (weapon) unit->slot_1_weapon_id = weapon;
        return unit;
    }
    static LevelScriptable Level(const char* id,
                                 std::vector<std::vector<std::shared_ptr<GameRequests::Unit>>> stages) {
        auto level = std::make_shared<GameRequests::Level>();
        level->objectID = id;
        // Taken by reference so that the unit lists can be moved out of the parameter, which is
        // this function's own copy.
        for (auto& units : stages) {
            auto chunk = std::make_shared<GameRequests::Chunk>();
            chunk->units = std::move(units);
            level->chunks.push_back(std::move(chunk));
        }
        return LevelScriptable{std::move(level)};
    }
    eng::test::CleanStatics clean;
    eng::Engine engine;
};

TEST_F(LevelDataInputTest, UnplayableLevelsAndUnitsAreLeftOutAndLogged) {
    LevelManager* level = LevelManager::Instance();
    eng::LogCapture log;
    // One empty stage rules out a whole level. Units with health of zero or less are dropped
    // first, so "dead_units" ends up with an empty stage, while "good" loses one unit and keeps
    // both its stages.
    level->SetLevelData({Level("no_stages", {}), Level("empty_stage", {{Unit("a", 10.0f)}, {}}),
                         Level("dead_units", {{Unit("a", -5.0f), Unit("a", 0.0f)}}),
                         Level("good", {{Unit("a", -1.0f), Unit("a", 50.0f)}, {Unit("a", 20.0f)}})},
                        {}, {});
    ASSERT_EQ(level->LevelCount(), 1);
    const auto good = level->GetLevel(0);
    EXPECT_EQ(good->objectID, "good");
    ASSERT_EQ(good->chunks.size(), 2u);
    EXPECT_EQ(good->chunks[0]->units.size(), 1u);
    EXPECT_TRUE(log.Contains("no stages", eng::LogLevel::Error));
    EXPECT_TRUE(log.Contains("stage without units", eng::LogLevel::Error));

    // Nothing playable at all: no level, and building one is refused without a crash.
    level->SetLevelData({Level("no_stages", {})}, {}, {});
    // The new data replaces the old, so the level that was playable before is gone too.
    EXPECT_EQ(level->LevelCount(), 0);
    EXPECT_EQ(level->GetLevel(3), nullptr);
    int called = 0;
    // The callback still runs once when the build is refused, so a caller waiting for it is not
    // left hanging.
    level->GenerateNextLevel(-1, [&] { ++called; });
    EXPECT_EQ(called, 1);
    EXPECT_TRUE(log.Contains("no level to build", eng::LogLevel::Error));
}

TEST_F(LevelDataInputTest, UnknownTemplateAndWeaponIdsFallBackToTheFirstOnes) {
    LevelManager* level = LevelManager::Instance();
    auto soldier = std::make_shared<GameRequests::UnitTemplate>();
    soldier->objectID = "ut_soldier";
    soldier->prefab_id = "soldier";
    soldier->name = "Soldier";
    auto archer = std::make_shared<GameRequests::UnitTemplate>();
    archer->objectID = "ut_archer";
    archer->prefab_id = "archer";
    auto club = std::make_shared<GameRequests::WeaponTemplate>();
    club->objectID = "wt_club";
    club->prefab_id = "club";
    auto spear = std::make_shared<GameRequests::WeaponTemplate>();
    spear->objectID = "wt_spear";
    spear->prefab_id = "spear";
    spear->slots_required = 2;
    // The dragon has a template but gets no unit container below, so it tests a different gap from
    // the id "missing", which has no template at all.
    auto dragon = std::make_shared<GameRequests::UnitTemplate>();
    dragon->objectID = "ut_dragon";
    dragon->prefab_id = "dragon";
    // Order matters here: soldier and club come first in their lists, which makes them the
    // fallbacks.
    level->SetLevelData({}, {{soldier}, {archer}, {dragon}}, {{club}, {spear}});
    LevelUnitManager::Instance()->SetUnitContainers({{"soldier", {}}, {"archer", {}}});
    WeaponManager* weapons = WeaponManager::Instance();
    WeaponScriptable::WeaponData clubRecord;
    clubRecord.clientID = "club";
    WeaponScriptable::WeaponData spearRecord;
    spearRecord.clientID = "spear";
    weapons->SetWeaponList({clubRecord, spearRecord});

    // In order: a known unit without a weapon, an unknown unit with a known weapon, a known unit
    // with an unknown weapon, and a template whose unit type has no container.
    const std::vector<UnitSpawnData> data = LevelUnitManager::Instance()->UnitsToSpawnData(
        {Unit("ut_archer", 10.0f), Unit("missing", 20.0f, "wt_spear"), Unit("ut_soldier", 30.0f, "nope"),
         Unit("ut_dragon", 40.0f)});
    ASSERT_EQ(data.size(), 4u);
    // A unit type the table does not know fights as a soldier, so its stage can end.
    EXPECT_EQ(data[3].UnitType, "soldier");
    EXPECT_EQ(data[0].UnitType, "archer");
    // No weapon id means no weapon. The fallback to the first weapon applies only when an id is
    // given but not found.
    EXPECT_FALSE(data[0].m_enemyWeapon);
    EXPECT_EQ(data[1].UnitType, "soldier");
    EXPECT_EQ(data[1].Name, "Soldier");
    // Both pointers are asserted because the next lines read through them.
    ASSERT_TRUE(data[1].m_enemyWeapon && data[1].m_enemyWeapon->leftHandWeapon);
    EXPECT_EQ(data[1].m_enemyWeapon->leftHandWeapon->clientID, "spear");
    // The set carries the two-handed flag; the shared record is left as it was.
    EXPECT_TRUE(data[1].m_enemyWeapon->leftHandWeapon->twoHanded);
    // The spear needs two slots, so the spawned copy is marked two-handed. Marking the shared
    // record instead would change the spear for everyone who reads the list.
    EXPECT_FALSE(weapons->WeaponList()[1].twoHanded);
    ASSERT_TRUE(data[2].m_enemyWeapon && data[2].m_enemyWeapon->leftHandWeapon);
    EXPECT_EQ(data[2].m_enemyWeapon->leftHandWeapon->clientID, "club");
    EXPECT_FLOAT_EQ(data[2].Health, 30.0f);
}

} // namespace

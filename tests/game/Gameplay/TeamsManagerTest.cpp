/*
 * Checks how the two armies are spawned, placed, counted and finally judged when one of them is
 * gone. The fixture registers a bare unit, maps it to the soldier and archer ids and sets a start
 * point for each team; armies then come from SpawnFriendlies or from a list of enemy records.
 * Tests report deaths straight to the manager or send the battle start, and the fixture collects
 * each round result in m_roundOvers. Where positions matter, they are read back from the pawns
 * through the flock manager, and scripted random numbers fix the enemy formation.
 */
#include "game/Gameplay/TeamsManager.hpp"

#include "engine/animation/Animator.hpp"
#include "engine/audio/AudioSource.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/Object.hpp"
#include "engine/device/Random.hpp"
#include "engine/physics/Puppet.hpp"
#include "engine/physics/RigidBody.hpp"
#include "engine/scenes/Templates.hpp"
#include "game/Flocking/FlockAgentPawn.hpp"
#include "game/Flocking/FlockManager.hpp"
#include "game/Gameplay/FormationManager.hpp"
#include "game/Gameplay/GameplayEvents.hpp"
#include "game/Gameplay/LevelUnitManager.hpp"
#include "game/Gameplay/ProjectUpgradeManager.hpp"
#include "game/Misc/MeshLook.hpp"
#include "game/UI/UnitHUD.hpp"
#include "kit/ZVGameplay/Upgrades/UpgradeManager.hpp"
#include "tests/support/CleanStatics.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <utility>
#include <vector>

namespace {

constexpr const char* TEST_UNIT = "Test/Units/Bare";

// A unit template as the game expects it: a root whose child holds the body.
eng::Object& BuildBareUnit() {
    // The pawn sits on a child, so tests that need the place of the whole unit, or want to destroy
    // it, go through Owner().Parent().
    eng::Object& root = eng::Object::Create("Unit");
    eng::Object::Create("Pawn", &root).AddComponent<FlockAgentPawn>();
    return root;
}

class TeamsManagerTest : public ::testing::Test {
protected:
    TeamsManagerTest() {
        eng::Templates::Register(TEST_UNIT, &BuildBareUnit);
        eng::Object::Create("Flock").AddComponent<FlockManager>();
        // Must come before Record is used, since that looks up the prefab by unit type. Both ids
        // share the bare template, so soldiers and archers differ only in how they are handled.
        LevelUnitManager::Instance()->SetUnitContainers({
            {TeamsManager::SOLDIER_CLIENT_ID, eng::Template::FromPath(TEST_UNIT)},
            {TeamsManager::ARCHER_CLIENT_ID, eng::Template::FromPath(TEST_UNIT)},
        });
        m_teams = TeamsManager::Instance();
        m_friendlyStart = &eng::Object::Create("FriendlyStart");
        m_friendlyStart->GetTransform().SetPosition({0.0f, 0.0f, -8.0f});
        m_enemyStart = &eng::Object::Create("EnemyStart");
        m_enemyStart->GetTransform().SetPosition({0.0f, 0.0f, 8.0f});
        // The half turn makes the enemy face the friendly army, so formation offsets change sign
        // in x and z on this side.
        m_enemyStart->GetTransform().SetEulerAngles({0.0f, 180.0f, 0.0f});
        m_teams->SetTeamSpawnPoint(0, m_friendlyStart);
        m_teams->SetTeamSpawnPoint(1, m_enemyStart);
        GameplayEvents::RoundOver.Subscribe([this](bool win) { m_roundOvers.push_back(win); });
    }

    static UnitSpawnData Record(const char* type) {
        UnitSpawnData data;
        data.UnitType = type;
        data.UnitPrefab = LevelUnitManager::Instance()->GetUnitPrefab(type);
        data.Health = 10.0f;
        data.Strength = 3.0f;
        return data;
    }

    // Positions come in the order the flock manager lists the pawns, which the tests rely on as
    // member order.
    std::vector<glm::vec3> Positions(int team) {
        std::vector<glm::vec3> out;
        for (FlockAgentPawn* pawn : FlockManager::Instance()->GetPawnsInTeam(team))
            out.push_back(pawn->Owner().GetTransform().Position());
        return out;
    }

    // The army's size is read from an upgrade, so the wanted count is registered as that upgrade's
    // initial value before spawning. The weapon list gets the same number of entries.
    void SpawnFriendlies(int soldiers) {
        auto army = std::make_shared<ZVGameplay::UpgradeManager::UpgradeSettings>();
        army->value = std::make_shared<ZVGameplay::UpgradeManager::UpgradeSettings::Value>();
        army->value->initialValue = static_cast<float>(soldiers);
        // Some tests call this repeatedly with different sizes, so a new registration has to
        // replace the earlier one: 3, then 0, must give an empty army.
        ZVGameplay::UpgradeManager::Register(ProjectUpgradeManager::ARMY_SIZE, army, false);
        m_teams->SpawnFriendlies(TeamsManager::WeaponSets(static_cast<std::size_t>(soldiers)));
    }

    eng::test::CleanStatics m_clean;
    eng::Engine m_engine;
    TeamsManager* m_teams = nullptr;
    eng::Object* m_friendlyStart = nullptr;
    eng::Object* m_enemyStart = nullptr;
    std::vector<bool> m_roundOvers;
};

TEST_F(TeamsManagerTest, LastDeathOfATeamEndsTheRoundOnce) {
    SpawnFriendlies(2);
    m_teams->SpawnEnemies(std::vector<UnitSpawnData>{Record("soldier"), Record("soldier")});
    ASSERT_EQ(m_teams->TeamLivingCount(0), 2);
    ASSERT_EQ(m_teams->TeamLivingCount(1), 2);
    int deathEvents = 0;
    // The handler captures a local by reference, so it is unsubscribed before the test returns.
    const auto token = GameplayEvents::TeamMemberDied.Subscribe([&](std::int32_t) { ++deathEvents; });
    m_teams->TeamMemberDied(1);
    EXPECT_TRUE(m_roundOvers.empty());
    // One of two enemies is dead: the survivor is the last, and the round is still open.
    EXPECT_TRUE(m_teams->IsLastAliveOnTeam(1));
    m_teams->TeamMemberDied(1);
    // The flag is seen from the friendly side: true when team 1 is wiped out, false when team 0
    // is.
    ASSERT_EQ(m_roundOvers, std::vector<bool>{true});
    // Late reports (both teams wiped out, a doubled report) raise nothing more.
    m_teams->TeamMemberDied(1);
    m_teams->TeamMemberDied(0);
    m_teams->TeamMemberDied(0);
    EXPECT_EQ(m_roundOvers, std::vector<bool>{true});
    // All five reports are passed on as events, though only the second ended the round. Team 1 was
    // reported three times for two members, and its count still stops at 0.
    EXPECT_EQ(deathEvents, 5);
    EXPECT_EQ(m_teams->TeamLivingCount(1), 0);
    GameplayEvents::TeamMemberDied.Unsubscribe(token);
}

TEST_F(TeamsManagerTest, LastFriendlyDeathLoses) {
    SpawnFriendlies(1);
    m_teams->SpawnEnemies(std::vector<UnitSpawnData>{Record("soldier")});
    m_teams->TeamMemberDied(0);
    EXPECT_EQ(m_roundOvers, std::vector<bool>{false});
}

// With an empty team no death would ever be reported, so the battle start itself has to settle the
// round. When both armies are empty, the friendly side wins.
TEST_F(TeamsManagerTest, EmptyArmiesEndTheRoundAtBattleStart) {
    struct Case {
        int friendly;
        int enemy;
        bool win;
    };
    for (const Case c : {Case{3, 0, true}, Case{0, 2, false}, Case{0, 0, true}}) {
        // The cases share one fixture, so earlier results are cleared; the comparison then also
        // proves that each case raises exactly one result. Spawning has to restart the counts too,
        // or the three friendlies of the first case would still be alive in the second.
        m_roundOvers.clear();
        SpawnFriendlies(c.friendly);
        m_teams->SpawnEnemies(
            std::vector<UnitSpawnData>(static_cast<std::size_t>(c.enemy), Record("soldier")));
        GameplayEvents::SendBattleStart();
        m_engine.RunFrames(3, 1.0 / 60.0);
        EXPECT_EQ(m_roundOvers, std::vector<bool>{c.win}) << c.friendly << " vs " << c.enemy;
    }
}

TEST_F(TeamsManagerTest, EnemySoldiersNumberAmongSoldiersAndArchersStandOnTheirLine) {
    eng::Random::Script({0.0}); // arrow
    // The archer comes first in the list on purpose. It counts among the living, 3 in all, but not
    // among the formation's soldiers, who still number from 0.
    m_teams->SpawnEnemies(std::vector<UnitSpawnData>{Record("archer"), Record("soldier"), Record("soldier")});
    EXPECT_EQ(m_teams->TeamLivingCount(1), 3);
    EXPECT_EQ(m_teams->FormationSoldierCount(1), 2);
    FlockAgentPawn* archer = FlockManager::Instance()->GetArcher(1, 0);
    ASSERT_NE(archer, nullptr);
    archer->SetAiControllerType(AiType::ARCHER); // what its behaviour does at its first frame
    const glm::vec3 at = archer->Owner().Parent()->GetTransform().Position();
    EXPECT_NEAR(at.x, 0.5f, 1e-4f);
    // The archers' line lies 18 behind the start point. Behind means +z here, as the enemy faces
    // -z, which gives 8 + 18 = 26.
    EXPECT_NEAR(at.z, 8.0f + 18.0f, 1e-4f); // behind the enemy start point, which faces -z
    // Arrow members 0 and 1, turned by the spawn point (facing -z): (0, 0) and (1, -2) -> (-1, +2).
    FlockAgentPawn* first = FlockManager::Instance()->GetTeamMember(1, 0, false);
    FlockAgentPawn* second = FlockManager::Instance()->GetTeamMember(1, 1, false);
    ASSERT_TRUE(first && second);
    EXPECT_NEAR(first->Owner().GetTransform().Position().x, 0.0f, 1e-4f);
    EXPECT_NEAR(second->Owner().GetTransform().Position().x, -1.0f, 1e-4f);
    // The turned offset (-1, +2) is added to the start point at (0, 8), which puts this soldier at
    // (-1, 10).
    EXPECT_NEAR(second->Owner().GetTransform().Position().z, 10.0f, 1e-4f);
    // Enemy records set health and attack.
    EXPECT_FLOAT_EQ(first->MaxHealth(), 10.0f);
    EXPECT_FLOAT_EQ(first->AttackPower(), 3.0f);
}

TEST_F(TeamsManagerTest, AnEnemyBoxDrawIsPlacedAsAnArrow) {
    // The previous test scripts 0.0 for an arrow; this other draw must end in the same rows.
    eng::Random::Script({1.0});
    m_teams->SpawnEnemies(std::vector<UnitSpawnData>(3, Record("soldier")));
    const auto at = Positions(1);
    ASSERT_EQ(at.size(), 3u);
    // Arrow rows: member 0 at the tip, members 1 and 2 one row behind.
    EXPECT_NEAR(at[0].z, 8.0f, 1e-4f);
    EXPECT_NEAR(at[1].z, 10.0f, 1e-4f);
    EXPECT_NEAR(at[2].z, 10.0f, 1e-4f);
}

TEST_F(TeamsManagerTest, FriendlyArchersSpreadEvenlyOnTheirLine) {
    // Set before spawning, because SpawnFriendlies adds the rewarded units to the army: 4 soldiers
    // and 2 archers make 6.
    m_teams->SetRewardedUnits(TeamsManager::ARCHER_CLIENT_ID, 2);
    SpawnFriendlies(4);
    EXPECT_EQ(m_teams->TeamLivingCount(0), 6);
    EXPECT_EQ(m_teams->FormationSoldierCount(0), 4);
    const auto& composition = m_teams->TeamComposition(0);
    ASSERT_EQ(composition.size(), 6u);
    // Soldiers fill the first entries, 0 to 3, and the rewarded archers follow.
    EXPECT_EQ(composition[4].UnitType, "archer");
    FlockManager* flock = FlockManager::Instance();
    const float x0 = flock->GetArcher(0, 0)->Owner().Parent()->GetTransform().Position().x;
    const float x1 = flock->GetArcher(0, 1)->Owner().Parent()->GetTransform().Position().x;
    // The line runs from -7 to 7. Two archers cut its 14 units into three equal parts and stand at
    // the inner cuts, about -2.33 and 2.33, so neither is at an end.
    EXPECT_NEAR(x0, -7.0f + 14.0f / 3.0f, 1e-4f);
    EXPECT_NEAR(x1, -7.0f + 28.0f / 3.0f, 1e-4f);
    EXPECT_NEAR(flock->GetArcher(0, 0)->Owner().Parent()->GetTransform().Position().z, -8.0f - 18.0f, 1e-4f);
}

TEST_F(TeamsManagerTest, EveryFormationSpawnsOnDistinctSpotsAndUnknownIdsFallBackToArrow) {
    for (const char* id : {"box", "arrow", "circle", "wedge", "no_such_formation"}) {
        // With a single id in the list, the formation under test is the only one to choose from.
        FormationManager::Instance()->SetFormationClientIDs({id});
        // Fresh bodies for each formation.
        for (FlockAgentPawn* pawn : FlockManager::Instance()->GetPawnsInTeam(0))
            eng::Destroy(pawn->Owner().Parent());
        SpawnFriendlies(7);
        const auto at = Positions(0);
        // Exactly 7 also shows that the pawns destroyed above are no longer listed, although no
        // frame has run in between.
        ASSERT_EQ(at.size(), 7u) << id;
        // Places are compared in whole hundredths, so rounding noise in the floats can't make two
        // soldiers on one spot look distinct.
        std::set<std::pair<int, int>> spots;
        for (const glm::vec3& p : at)
            spots.emplace(static_cast<int>(std::lround(p.x * 100.0f)),
                          static_cast<int>(std::lround(p.z * 100.0f)));
        EXPECT_EQ(spots.size(), 7u) << id;
    }
}

TEST_F(TeamsManagerTest, RepositionMovesTheFriendlyArmy) {
    FormationManager::Instance()->SetFormationClientIDs({"line_horizontal"});
    SpawnFriendlies(3);
    // Moves the soldiers already standing instead of spawning new ones. They alternate between two
    // columns, even members at x = 3 and odd ones at x = -3.
    m_teams->ChangeFormation("double_vertical");
    const auto at = Positions(0);
    ASSERT_EQ(at.size(), 3u);
    EXPECT_NEAR(at[0].x, 3.0f, 1e-4f);
    EXPECT_NEAR(at[1].x, -3.0f, 1e-4f);
    EXPECT_NEAR(at[2].x, 3.0f, 1e-4f);
}

} // namespace

/*
 * Plays levels in a booted game, from the start screen through the battle to the fight-over screen
 * and on, and checks level building, saved progress, the source of the level data and the clean-up
 * between stages. The tests boot with or without a test backend and wait in BootToStartScreen;
 * Fight then leads from a start screen to the fight-over screen, and OnCollectPressed leads on
 * from there. Snapshots taken at the fight-over screen hold weak handles, which must be dead once
 * the next start screen is up. Level data changed through WithFirstStage is installed as a
 * resource override before the game that should read it boots, and is reset at the end of the
 * test.
 */
#include "tests/game/Flow/GameRun.hpp"

#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/physics/ConfigurableJoint.hpp"
#include "engine/physics/RigidBody.hpp"
#include "game/Flocking/Cavalry.hpp"
#include "game/Flocking/FlockAgentPawn.hpp"
#include "game/Flocking/King.hpp"
#include "game/Gameplay/Castle.hpp"
#include "game/Gameplay/ChunkData.hpp"
#include "game/Gameplay/FormationManager.hpp"
#include "game/Gameplay/GameProgressManager.hpp"
#include "game/Gameplay/GameplayEvents.hpp"
#include "game/Gameplay/ProjectAnalyticsHandler.hpp"
#include "game/Gameplay/ProjectUpgradeManager.hpp"
#include "game/Gameplay/TeamsManager.hpp"
#include "kit/ZVCore/Zorvel/Zorvel.hpp"
#include "kit/ZVGameCore/GameCoreEvents.hpp"
#include "kit/ZVGameplay/Scenario/ScenarioManager.hpp"
#include "kit/ZVGameplay/Upgrades/UpgradeManager.hpp"
#include "tests/support/ScratchDir.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using game::test::GameRun;

// Weak handles of every physics piece that exists now, except the scenery's static colliders and, when
// asked, the castle's king (he stays for the whole level).
struct PhysicsSnapshot {
    // Handles instead of pointers: a piece destroyed after the snapshot reads as null, so it can
    // be counted later without touching freed memory.
    std::vector<eng::Handle<eng::RigidBody>> bodies;
    std::vector<eng::Handle<eng::ConfigurableJoint>> joints;
    std::vector<eng::Handle<eng::Collider>> triggers;
    std::vector<eng::Handle<Cavalry>> riders;

    // Ownership is judged by the parents, so bodies, joints and colliders nested below the King
    // count as his.
    static bool UnderKing(const eng::Component& component) {
        return component.GetComponentInParent<King>(true) != nullptr;
    }

    // Pass false between stages of one level, where the king rightly survives, and true at the end
    // of the level, when he has to go as well. Riders are taken in both cases.
    static PhysicsSnapshot Take(bool withKing) {
        PhysicsSnapshot snapshot;
        for (eng::RigidBody* body : eng::Object::FindAllOfType<eng::RigidBody>(true))
            if (withKing || !UnderKing(*body)) snapshot.bodies.emplace_back(body);
        for (eng::ConfigurableJoint* joint : eng::Object::FindAllOfType<eng::ConfigurableJoint>(true))
            if (withKing || !UnderKing(*joint)) snapshot.joints.emplace_back(joint);
        // Solid colliders are left out whether or not they belong to scenery; only triggers are
        // counted here.
        for (eng::Collider* collider : eng::Object::FindAllOfType<eng::Collider>(true))
            if (collider->IsTrigger() && (withKing || !UnderKing(*collider)))
                snapshot.triggers.emplace_back(collider);
        for (Cavalry* cavalry : eng::Object::FindAllOfType<Cavalry>(true))
            snapshot.riders.emplace_back(cavalry);
        return snapshot;
    }

    // Counts the handles that still resolve. It looks at the pieces of the snapshot only, so new
    // units built for the next stage don't disturb the result.
    template <class T> static int Alive(const std::vector<eng::Handle<T>>& handles) {
        int alive = 0;
        for (const auto& handle : handles)
            if (handle.Get()) ++alive;
        return alive;
    }

    // All four counts go into one string, so a single comparison covers them and a failure shows
    // at once which kind of piece stayed behind.
    [[nodiscard]] std::string Leftovers() const {
        return "bodies " + std::to_string(Alive(bodies)) + ", joints " + std::to_string(Alive(joints)) +
               ", triggers " + std::to_string(Alive(triggers)) + ", riders " + std::to_string(Alive(riders));
    }
};

// The backend and the folder belong to the fixture, so they outlive the GameRun that a test body
// creates on them. Tests that pass a null backend play from the offline level data.
class GameFlowTest : public ::testing::Test {
protected:
    void SetUp() override {
        backend = eng::test::TestBackend::Start();
        ASSERT_TRUE(backend);
        // The level text is read here, before a test body installs its override, so the scripted
        // answer keeps the original levels even when the offline copies are changed later.
        backend->Script("GET", "dravolk/levels",
                        eng::test::TestBackendReply::Resources(game::test::LevelAssetText()));
    }

    // Boots and waits for the first start screen of a built level.
    bool BootToStartScreen(GameRun& run) {
        // The start screen alone is not enough: the tests read the active level right after this,
        // so a level must have been built too. The level manager is checked for null first, as
        // this is polled from the start of the boot.
        return run.RunUntil([] {
            return GameRun::Current<StartScreen>() && GameRun::Level() && GameRun::Level()->LevelsBuilt() > 0;
        });
    }

    // Starts the battle on the start screen and runs until the fight-over screen shows.
    static LevelCompleteScreen* Fight(GameRun& run) {
        // Returns null when there is no start screen to begin from or the fight-over screen
        // doesn't come within the limit, so callers assert on the result before using it.
        StartScreen* start = GameRun::Current<StartScreen>();
        if (!start) return nullptr;
        start->StartGame();
        // The network wait is off for the battle only; it is switched back on below whether or not
        // the screen was reached. The screen is looked up again after its intro instead of being
        // kept from before it.
        run.WaitForNetwork(false);
        const bool shown =
            run.RunUntil([] { return GameRun::Current<LevelCompleteScreen>() != nullptr; }, 180.0) &&
            run.WaitForFightOverIntro();
        run.WaitForNetwork(true);
        return shown ? GameRun::Current<LevelCompleteScreen>() : nullptr;
    }

    std::unique_ptr<eng::test::TestBackend> backend;
    eng::test::ScratchDir folder{"dravolk-flow"};
};

// Plays the three stages of level one in a single run, checking after each fight that its pieces
// are gone, then waits for level two and checks that the first level's pieces, king included, are
// gone too.
TEST_F(GameFlowTest, LevelOneIsPlayedToItsEndAndLevelTwoIsBuiltWithNothingLeftBehind) {
    GameRun run(folder.Path(), backend.get());
    ASSERT_TRUE(BootToStartScreen(run));
    ASSERT_TRUE(GameRun::Level()->ActiveLevel());
    EXPECT_EQ(GameRun::Level()->ActiveLevel()->objectID, "level_01");
    EXPECT_EQ(GameRun::Level()->GetLevelChunkCount(), 3);
    EXPECT_EQ(GameRun::Level()->RegisteredBattleChunks(), 3);
    ASSERT_TRUE(GameRun::Level()->GetActiveCastle());
    EXPECT_TRUE(GameRun::Level()->GetActiveCastle()->CastleKing());

    int levelCompleted = 0;
    int stagesStarted = 0;
    int fightsFought = 0;
    const auto token = ZVGameCore::GameCoreEvents::LevelCompleted.Subscribe([&] { ++levelCompleted; });
    const auto startedToken =
        ZVGameCore::GameCoreEvents::GameStageStarted.Subscribe([&] { ++stagesStarted; });
    int stagesWon = 0;
    PhysicsSnapshot levelEnd;
    // Eight fights for three wins leaves room for five losses: a lost fight doesn't raise
    // stagesWon, so the same stage is simply fought again.
    for (int fights = 0; fights < 8 && stagesWon < 3; ++fights) {
        // Scripted choices between stages: a bigger army before the second, a new formation before the third.
        if (stagesWon == 1 && fights == 1)
            ZVGameplay::UpgradeManager::Upgrade(ProjectUpgradeManager::ARMY_SIZE);
        // Runs before each try at the third stage, so a retry changes the formation again. The
        // army upgrade above also requires fights == 1, so it is bought once at most, and not at
        // all if the first stage needed a second try.
        if (stagesWon == 2) FormationManager::Instance()->FormationChanged();
        // Read before the fight, because a win moves the progress on and the messages below should
        // name the stage that was fought.
        const int stage = GameProgressManager::CurrentStage();
        LevelCompleteScreen* over = Fight(run);
        ASSERT_TRUE(over) << "stage " << stage << " never ended";
        ++fightsFought;
        // Must be taken before OnCollectPressed, which starts the change to the next stage. The
        // king is left out because he is still needed there.
        const PhysicsSnapshot stageEnd = PhysicsSnapshot::Take(false);
        const LevelCompleteStatus status = over->Status();
        // The first level's battles last seconds, not minutes.
        EXPECT_GE(ProjectAnalyticsHandler::LastStageSeconds(), 5) << "stage " << stage;
        EXPECT_LE(ProjectAnalyticsHandler::LastStageSeconds(), 30) << "stage " << stage;
        // The level's last stage ends here, with the castle's king thrown and panicking. The loop
        // is left before the per-stage leftovers check, since this time the whole level is
        // replaced; levelEnd is checked once level two stands.
        if (status == LevelCompleteStatus::LEVEL_COMPLETE) {
            Castle* castle = GameRun::Level()->GetActiveCastle();
            ASSERT_TRUE(castle && castle->CastleKing());
            EXPECT_TRUE(castle->CastleKing()->IsLaunched());
            EXPECT_TRUE(castle->CastleKing()->IsPanicking());
            // A second snapshot, now with the king, as he has to disappear together with his
            // level.
            levelEnd = PhysicsSnapshot::Take(true);
            over->OnCollectPressed();
            ++stagesWon;
            break;
        }
        over->OnCollectPressed();
        if (status == LevelCompleteStatus::PIP_WIN) ++stagesWon;
        ASSERT_TRUE(run.RunUntil([] { return GameRun::Current<StartScreen>() != nullptr; }));
        // Runs on briefly after the start screen shows, so that removals still under way can
        // finish before the handles are counted.
        run.RunUntil([] { return false; }, 0.1);
        EXPECT_EQ(stageEnd.Leftovers(), "bodies 0, joints 0, triggers 0, riders 0")
            << "after stage " << stage;
    }
    // The loop can also end on its fight limit or on a level completed too early; only exactly
    // three wins means the level was played through all its stages.
    ASSERT_EQ(stagesWon, 3);
    // One stage start per battle, though the game screen also shows between stages.
    EXPECT_EQ(stagesStarted, fightsFought);
    ZVGameCore::GameCoreEvents::GameStageStarted.Unsubscribe(startedToken);
    // The level index counts from zero, so 1 is the level with the id level_02.
    EXPECT_EQ(GameProgressManager::CurrentLevel(), 1);
    EXPECT_GE(levelCompleted, 1);
    // The count covers the whole run: 1 for the level built at boot and 2 for its successor.
    // Waiting for exactly 2 also shows that the level wasn't built twice.
    ASSERT_TRUE(
        run.RunUntil([] { return GameRun::Current<StartScreen>() && GameRun::Level()->LevelsBuilt() == 2; }));
    run.RunUntil([] { return false; }, 0.1);
    EXPECT_EQ(GameRun::Level()->ActiveLevel()->objectID, "level_02");
    EXPECT_EQ(GameProgressManager::CurrentStage(), 0);
    EXPECT_EQ(levelEnd.Leftovers(), "bodies 0, joints 0, triggers 0, riders 0") << "after level 1";
    // The next battle replaces the start screen; no covered game screen is left below it.
    GameRun::Current<StartScreen>()->StartGame();
    EXPECT_TRUE(run.RunUntil([] { return GameRun::Current<GameScreen>() != nullptr; }, 2.0));
    EXPECT_EQ(UI::ScreenManager::Instance()->GetScreenStackCount(), 1);
    ZVGameCore::GameCoreEvents::LevelCompleted.Unsubscribe(token);
}

// What a built level holds: its id, its scene count and, per registered stage, every enemy's template,
// health, strength and weapons.
std::string BuiltLevel() {
    // Puts the level into one comparable line, such as "level_01 scenes 6 |
    // ut_swordsman:50:8:wt_club:-". Each stage opens with a bar, health and strength are cut to
    // whole numbers, and an empty weapon slot becomes a dash. Without an active level the text is
    // "none".
    LevelManager* level = GameRun::Level();
    if (!level || !level->ActiveLevel()) return "none";
    std::string text =
        level->ActiveLevel()->objectID + " scenes " +
        std::to_string(
            ZVGameplay::ScenarioManager::Instance()->GetLoadedChunkNames(level->LastLoadedLevel()).size());
    for (int stage = 0; stage < level->RegisteredBattleChunks(); ++stage) {
        text += " |";
        for (const auto& unit : level->GetChunkData(stage)->StoredUnits())
            text += " " + unit->unit_template_id + ":" + std::to_string(static_cast<int>(unit->health)) +
                    ":" + std::to_string(static_cast<int>(unit->strength)) + ":" +
                    unit->slot_1_weapon_id.value_or("-") + ":" + unit->slot_2_weapon_id.value_or("-");
    }
    return text;
}

// The level data with every level's first stage replaced by `units` JSON.
std::string WithFirstStage(const std::string& units) {
    // Works on the text, not on parsed JSON: with units U, "chunks": [{A}, {B}] becomes "chunks":
    // [{"units": U}, {B}]. Everything else in the first stage's object is dropped and later stages
    // stay as they were. The marker must match the data's spacing exactly, or the text comes back
    // unchanged.
    std::string text = game::test::LevelAssetText();
    const std::string marker = "\"chunks\": [";
    std::size_t at = 0;
    while ((at = text.find(marker, at)) != std::string::npos) {
        at += marker.size();
        // Each level's first chunk object runs to its matching brace.
        const std::size_t open = text.find('{', at);
        // Counts braces to find the end of the object: for {"units": [{}]} the depth goes 1, 2, 1,
        // 0 and the scan stops at the last brace. Braces inside strings would be counted too, so
        // the level data must not have unpaired ones there.
        int depth = 0;
        std::size_t close = open;
        for (; close < text.size(); ++close) {
            if (text[close] == '{') ++depth;
            if (text[close] == '}' && --depth == 0) break;
        }
        // The + 1 takes in the closing brace. The search position still lies just behind the
        // marker, so the next find moves on to the following level.
        text.replace(open, close - open + 1, "{\"units\": " + units + "}");
    }
    return text;
}

// Builds the level twice, first from the offline copies alone and then with a backend whose answer
// holds the same original levels, and compares the two descriptions.
TEST_F(GameFlowTest, TheBackendAnswerAndTheOfflineCopiesBuildTheSameLevel) {
    std::string offline;
    {
        // Each run has its own subfolder, so the second can't start from anything the first one
        // saved, and the inner block ends the first game before the second boots.
        GameRun run(folder.Path() + "/offline", nullptr);
        ASSERT_TRUE(BootToStartScreen(run));
        offline = BuiltLevel();
    }
    // The scene's copies differ from the backend's answer here, so the level shows which one it took.
    eng::Resources::SetOverride(
        game::test::LEVELS_ASSET,
        WithFirstStage(R"([{"unit_template_id": "ut_brute", "health": 5, "strength": 1}])"));
    {
        GameRun run(folder.Path() + "/backend", backend.get());
        ASSERT_TRUE(BootToStartScreen(run));
        // Seeing the request only proves that it was sent; the further run gives the answer time
        // to arrive and replace the level built from the changed copies.
        ASSERT_TRUE(run.RunUntil([&] { return !backend->Calls("GET", "dravolk/levels").empty(); }));
        run.RunUntil([] { return false; }, 1.0);
        EXPECT_EQ(BuiltLevel(), offline);
    }
    eng::Resources::Reset();
    // Pins the real content of the first stage, so two descriptions that are equal but wrong, such
    // as "none" twice, can't pass.
    EXPECT_NE(offline.find("level_01 scenes 6 | ut_swordsman:50:8:wt_club:-"), std::string::npos) << offline;
}

TEST_F(GameFlowTest, ALevelIndexPastTheListRepeatsTheLastLevels) {
    GameRun run(folder.Path(), nullptr);
    ASSERT_TRUE(BootToStartScreen(run));
    // 20 levels, the last 10 repeat: index 25 plays the 16th level, 30 the 11th.
    GameRun::Level()->LoadAlternativeLevel(25);
    // The build count is the sign that the requested level has replaced the old one; the active
    // level is read only after it has gone up.
    ASSERT_TRUE(run.RunUntil([] { return GameRun::Level()->LevelsBuilt() == 2; }));
    EXPECT_EQ(GameRun::Level()->ActiveLevel()->objectID, "level_16");
    // The progress keeps the index as requested, 25, while the active level is the one it maps to.
    EXPECT_EQ(GameProgressManager::CurrentLevel(), 25);
    // The expected ids follow 10 + (index - 20) % 10, counted from zero: 25 gives 15, which is
    // level_16, and 30 gives 10, which is level_11, back at the first of the repeating levels.
    GameRun::Level()->LoadAlternativeLevel(30);
    ASSERT_TRUE(run.RunUntil([] { return GameRun::Level()->LevelsBuilt() == 3; }));
    EXPECT_EQ(GameRun::Level()->ActiveLevel()->objectID, "level_11");
}

TEST_F(GameFlowTest, ALostStageLeadsToTheRetryAndLeavesTheProgressAlone) {
    // Six brutes with this much health and strength make sure that the player's army loses,
    // whatever course the fight takes.
    eng::Resources::SetOverride(
        game::test::LEVELS_ASSET,
        WithFirstStage(
            R"([{"unit_template_id": "ut_brute", "health": 5000, "strength": 400, "slot_1_weapon_id": "wt_war_hammer"},
                          {"unit_template_id": "ut_brute", "health": 5000, "strength": 400, "slot_1_weapon_id": "wt_war_hammer"},
                          {"unit_template_id": "ut_brute", "health": 5000, "strength": 400, "slot_1_weapon_id": "wt_war_hammer"},
                          {"unit_template_id": "ut_brute", "health": 5000, "strength": 400, "slot_1_weapon_id": "wt_war_hammer"},
                          {"unit_template_id": "ut_brute", "health": 5000, "strength": 400, "slot_1_weapon_id": "wt_war_hammer"},
                          {"unit_template_id": "ut_brute", "health": 5000, "strength": 400, "slot_1_weapon_id": "wt_war_hammer"}])"));
    GameRun run(folder.Path(), nullptr);
    ASSERT_TRUE(BootToStartScreen(run));
    // Reads the stored values, not the manager's own, since a restart would begin from these. The
    // fallback -7 is no possible index, so a key that was never written shows up as such.
    auto saved = [] {
        return std::to_string(ZVCore::Zorvel::GetInt("progress_manager_level_index", -7)) + "/" +
               std::to_string(ZVCore::Zorvel::GetInt("progress_manager_stage_index", -7));
    };
    const std::string before = saved();
    LevelCompleteScreen* over = Fight(run);
    ASSERT_TRUE(over);
    ASSERT_EQ(over->Status(), LevelCompleteStatus::PIP_FAIL);
    // Taken at the fight-over screen, while the pieces of the lost fight can still be there; the
    // comparison after the retry needs them.
    const PhysicsSnapshot stageEnd = PhysicsSnapshot::Take(false);
    EXPECT_EQ(saved(), before);
    EXPECT_EQ(GameProgressManager::CurrentStage(), 0);
    EXPECT_EQ(GameProgressManager::CurrentLevel(), 0);
    over->OnCollectPressed();
    ASSERT_TRUE(run.RunUntil([] { return GameRun::Current<StartScreen>() != nullptr; }));
    run.RunUntil([] { return false; }, 0.1);
    // Both armies stand again on the same stage, and nothing of the lost fight is left.
    EXPECT_EQ(TeamsManager::Instance()->TeamLivingCount(1), 6);
    // Team 1 holds the six brutes listed above and team 0 the player's army, which must be back at
    // its full number, not at what survived the fight.
    EXPECT_EQ(TeamsManager::Instance()->TeamLivingCount(0),
              ProjectUpgradeManager::Instance()->GetArmyNumber());
    EXPECT_EQ(stageEnd.Leftovers(), "bodies 0, joints 0, triggers 0, riders 0");
    // Compared a second time because returning to the start screen for the retry must not write
    // progress either.
    EXPECT_EQ(saved(), before);
    eng::Resources::Reset();
}

// Wins two stages normally and kills the game after the third battle, before its result screen.
// The win has to be saved by then, and later boots must not count it again.
TEST_F(GameFlowTest, AWonLevelAdvancesOnceAlsoWhenTheAppIsKilledDuringTheFightOver) {
    // One swordsman with a single point of health makes the first stage a sure win. The other two
    // stages keep their original enemies.
    eng::Resources::SetOverride(
        game::test::LEVELS_ASSET,
        WithFirstStage(R"([{"unit_template_id": "ut_swordsman", "health": 1, "strength": 1}])"));
    {
        GameRun run(folder.Path(), nullptr);
        ASSERT_TRUE(BootToStartScreen(run));
        for (int stage = 0; stage < 2; ++stage) {
            LevelCompleteScreen* over = Fight(run);
            ASSERT_TRUE(over);
            ASSERT_EQ(over->Status(), LevelCompleteStatus::PIP_WIN);
            over->OnCollectPressed();
            ASSERT_TRUE(run.RunUntil([] { return GameRun::Current<StartScreen>() != nullptr; }));
        }
        // The last stage: killed while the castle cut-scene plays, before the fight-over screen.
        int roundsOver = 0;
        // Fight can't be used for this stage, as it waits for the very screen that must not have
        // shown yet; the end of the battle is taken from the RoundOver event instead.
        const auto token = GameplayEvents::RoundOver.Subscribe([&](bool) { ++roundsOver; });
        GameRun::Current<StartScreen>()->StartGame();
        run.WaitForNetwork(false);
        ASSERT_TRUE(run.RunUntil([&] { return roundsOver > 0; }, 180.0));
        run.RunUntil([] { return false; }, 2.0);
        // Confirms that the kill comes in the gap between the end of the battle and the fight-over
        // screen, so no collect press can have moved the progress on.
        EXPECT_EQ(GameRun::Current<LevelCompleteScreen>(), nullptr);
        GameplayEvents::RoundOver.Unsubscribe(token);
        run.Kill();
    }
    // The first restart shows that the win was saved, the second that booting from that save
    // doesn't advance the level once more.
    for (int restart = 0; restart < 2; ++restart) {
        GameRun run(folder.Path(), nullptr);
        ASSERT_TRUE(BootToStartScreen(run));
        EXPECT_EQ(GameProgressManager::CurrentLevel(), 1) << "restart " << restart;
        EXPECT_EQ(GameProgressManager::CurrentStage(), 0);
        EXPECT_EQ(GameRun::Level()->ActiveLevel()->objectID, "level_02");
        run.Kill();
    }
    eng::Resources::Reset();
}

TEST_F(GameFlowTest, CavalryAndTheirDismountedRidersGoWithTheirStage) {
    eng::Resources::SetOverride(game::test::LEVELS_ASSET, WithFirstStage(R"([
        {"unit_template_id": "ut_rider", "health": 30, "strength": 4, "slot_1_weapon_id": "wt_club"},
        {"unit_template_id": "ut_rider", "health": 30, "strength": 4, "slot_1_weapon_id": "wt_club"},
        {"unit_template_id": "ut_archer", "health": 20, "strength": 4}])"));
    GameRun run(folder.Path(), nullptr);
    ASSERT_TRUE(BootToStartScreen(run));
    // Makes sure that both riders were really built; without them the leftovers check at the end
    // would pass without testing cavalry.
    EXPECT_EQ(eng::Object::FindAllOfType<Cavalry>(true).size(), 2u);
    LevelCompleteScreen* over = Fight(run);
    ASSERT_TRUE(over);
    // Taken after the battle, so riders who lost their mounts during it are recorded in the state
    // the fight left them in.
    const PhysicsSnapshot stageEnd = PhysicsSnapshot::Take(false);
    over->OnCollectPressed();
    ASSERT_TRUE(run.RunUntil([] { return GameRun::Current<StartScreen>() != nullptr; }));
    run.RunUntil([] { return false; }, 0.1);
    EXPECT_EQ(stageEnd.Leftovers(), "bodies 0, joints 0, triggers 0, riders 0");
    eng::Resources::Reset();
}

TEST_F(GameFlowTest, ABadLevelAnswerLeavesTheOfflineLevelsInPlay) {
    // The answer is well formed and its order names level x, but x has an empty list of stages, so
    // there is nothing to play.
    backend->Script("GET", "dravolk/levels",
                    eng::test::TestBackendReply::Resources(R"({"hits": {"x": {"object_type": "dravolk_level",
                        "object_id": "x", "chunks": []}}, "order": ["x"], "helper_objects": {}})"));
    // Starts before the boot, because the request and its error line can come while the game is
    // still starting.
    eng::LogCapture log;
    GameRun run(folder.Path(), backend.get());
    ASSERT_TRUE(BootToStartScreen(run));
    ASSERT_TRUE(run.RunUntil([&] { return !backend->Calls("GET", "dravolk/levels").empty(); }));
    run.RunUntil([] { return false; }, 1.0);
    EXPECT_TRUE(log.Contains("no playable level", eng::LogLevel::Error));
    EXPECT_EQ(GameRun::Level()->LevelCount(), 20);
    EXPECT_EQ(GameRun::Level()->ActiveLevel()->objectID, "level_01");

    // An empty level order names no level either; once the cached answer is stale the request goes out.
    log.Clear();
    backend->Script(
        "GET", "dravolk/levels",
        eng::test::TestBackendReply::Resources(R"({"hits": {}, "order": [], "helper_objects": {"o":
                        {"object_type": "level_order", "object_id": "o", "ordered_level_ids": []}}})"));
    run.RunUntil([] { return false; }, 6.0);
    GameRun::Level()->FetchLevels();
    // The backend still counts the call made at boot, so the second request is recognised by a
    // total of two.
    ASSERT_TRUE(run.RunUntil([&] { return backend->Calls("GET", "dravolk/levels").size() >= 2; }));
    run.RunUntil([] { return false; }, 1.0);
    // The log was cleared after the first answer, so this line can only come from the empty level
    // order.
    EXPECT_TRUE(log.Contains("no playable level", eng::LogLevel::Error));
    EXPECT_EQ(GameRun::Level()->LevelCount(), 20);
}

TEST_F(GameFlowTest, AnUnknownThemeUsesTheFirstThemeAndAMissingCastleIsLogged) {
    std::string text =
        WithFirstStage(R"([{"unit_template_id": "ut_swordsman", "health": 1, "strength": 1}])");
    // The 7 covers the five letters and both quotes. The search resumes at the replaced word,
    // which no longer matches, so the loop moves on and ends after the last one.
    for (std::size_t at = 0; (at = text.find("\"grass\"", at)) != std::string::npos;)
        text.replace(at, 7, "\"lava\"");
    eng::Resources::SetOverride(game::test::LEVELS_ASSET, text);
    eng::LogCapture log;
    GameRun run(folder.Path(), nullptr);
    ASSERT_TRUE(BootToStartScreen(run));
    EXPECT_TRUE(log.Contains("unknown theme lava", eng::LogLevel::Warning));
    EXPECT_TRUE(log.Contains("no castle for theme lava", eng::LogLevel::Error));
    // A missing castle leaves a null pointer but doesn't stop the level: all three stages are
    // still registered, so code that asks for the active castle has to expect null.
    EXPECT_EQ(GameRun::Level()->GetActiveCastle(), nullptr);
    EXPECT_EQ(GameRun::Level()->RegisteredBattleChunks(), 3);
    eng::Resources::Reset();
}

} // namespace

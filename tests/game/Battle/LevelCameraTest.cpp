// A whole level on virtual time: three stages and the castle, played through the camera's timelines the
// way the level flow plays them, with every camera checked for NaN in every frame.
#include "content/battle/BattleChunk.hpp"
#include "content/camera/CameraRig.hpp"
#include "content/units/CavalryTemplates.hpp"
#include "content/units/KingTemplates.hpp"
#include "content/units/SoldierTemplates.hpp"
#include "content/units/WeaponTemplates.hpp"
#include "engine/camera/CameraBrain.hpp"
#include "engine/camera/VirtualCamera.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/Object.hpp"
#include "engine/device/Random.hpp"
#include "engine/time/Time.hpp"
#include "engine/timeline/TimelinePlayer.hpp"
#include "game/Flocking/FlockAgentPawn.hpp"
#include "game/Flocking/FlockManager.hpp"
#include "game/Gameplay/CameraController.hpp"
#include "game/Gameplay/Castle.hpp"
#include "game/Gameplay/ChunkData.hpp"
#include "game/Gameplay/FormationManager.hpp"
#include "game/Gameplay/GameManager.hpp"
#include "game/Gameplay/GameplayEvents.hpp"
#include "game/Gameplay/LevelManager.hpp"
#include "game/Gameplay/LevelUnitManager.hpp"
#include "game/Gameplay/ProjectUpgradeManager.hpp"
#include "game/Gameplay/TeamsManager.hpp"
#include "game/Gameplay/TimelineEventHandler.hpp"
#include "game/Gameplay/WeaponManager.hpp"
#include "game/Server/LevelData.hpp"
#include "kit/ZVCore/Umbrella/Umbrella.hpp"
#include "kit/ZVGameCore/LocalBank.hpp"
#include "kit/ZVGameCore/ProgressManager.hpp"
#include "tests/support/CleanStatics.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Timeline = CameraDirector::Timeline;

// Real seconds per frame; the level advances by this fixed step, so the run doesn't depend on the
// speed of the machine.
constexpr double FRAME = 1.0 / 60.0;
constexpr int STAGES = 3;
// Distance along z between chunks: the stages stand at 0, 30 and 60, the end chunk at 90 and the
// castle container at 100.
constexpr float STAGE_SPACING = 30.0f;
constexpr int FRIENDLY_ARMY = 4;
constexpr int ENEMIES_PER_STAGE = 2;
// Counted on m_realTime, so slow motion around the final blow doesn't lengthen the wait.
constexpr double GAME_OVER_DELAY = 1.5;
// The end chunk's castle container, and the castle's centre and king above it.
constexpr glm::vec3 CASTLE_CONTAINER{0.0f, 0.0f, STAGES* STAGE_SPACING + 10.0f};

// Looks the prefab up through LevelUnitManager, so it may be called only after the battle managers
// have been built.
std::vector<UnitSpawnData> WeakEnemies(const std::shared_ptr<WeaponScriptable>& weapons) {
    std::vector<UnitSpawnData> units;
    for (int i = 0; i < ENEMIES_PER_STAGE; ++i) {
        UnitSpawnData unit;
        unit.UnitType = TeamsManager::SOLDIER_CLIENT_ID;
        // Taken by the unit type set just above, so the type has to be assigned first.
        unit.UnitPrefab = LevelUnitManager::Instance()->GetUnitPrefab(unit.UnitType);
        unit.m_enemyWeapon = weapons;
        unit.Health = 20.0f;
        unit.Strength = 1.0f;
        units.push_back(std::move(unit));
    }
    return units;
}

// The level flow as the level and game managers run it: the start button once the start screen shows,
// the next stage 1.5 s of real time after a win, and the castle-end timeline after the last.
class LevelCameraTest : public ::testing::Test {
protected:
    // Builds the level in order of dependence: the engine before any object, the umbrella and the
    // unit templates before the managers, and the managers before the chunks and the castle that
    // use them. Event subscriptions come last, just before the level is announced as initialised,
    // so nothing that follows the announcement is missed.
    LevelCameraTest() {
        // A fixed seed makes each run of the level draw the same random numbers.
        eng::Random::Seed(5);
        GameManager::SetLowEndMode(false);
        eng::EngineOptions options;
        // Physics steps at the game's own rate, which is read after low-end mode has been set
        // above.
        options.fixedDeltaTime = GameManager::FixedStep();
        options.epochMs = 0;
        m_engine = std::make_unique<eng::Engine>(std::move(options));
        // Registers the fixture's own progress and bank objects; the destructor has to take these
        // pointers out again.
        ZVCore::Umbrella::InitialiseGameCoreUmbrella(nullptr, &m_progress, &m_bank);
        content::RegisterWeaponTemplates();
        content::RegisterSoldierTemplates();
        content::RegisterCavalryTemplates();
        content::RegisterKingTemplate();
        content::BuildBattleManagers();
        const auto weapons = content::SwordSet();
        // One weapon tier with far better figures than the enemies' 20 health and 1 strength, so
        // the friendly army wins each stage and the level can go on to the castle.
        WeaponManager::Instance()->SetTiers({WeaponManager::Tier{weapons, 100.0f, 60.0f}});
        ProjectUpgradeManager::Instance()->SetArmyNumber(FRIENDLY_ARMY);
        FormationManager::Instance()->SetCurrentFormationClientID("box");

        for (int stage = 0; stage < STAGES; ++stage) {
            content::BattleChunkObjects chunk =
                content::BuildBattleChunk({0.0f, 0.0f, STAGE_SPACING * static_cast<float>(stage)});
            chunk.chunk->AssignUnits(WeakEnemies(weapons));
        }
        // The end chunk carries the castle: its centre, its king and its cut-scene.
        eng::Object& end = eng::Object::Create("EndChunk");
        // One spacing past the last stage: 3 * 30 = 90.
        end.GetTransform().SetPosition({0.0f, 0.0f, STAGES * STAGE_SPACING});
        eng::Object& endData = eng::Object::Create("ChunkData", &end);
        ChunkData& endChunk = endData.AddComponent<ChunkData>();
        eng::Object& container = eng::Object::Create("CastleContainer", &end);
        // Set as a world position, after the container was parented to the end chunk already
        // standing at z 90.
        container.GetTransform().SetPosition(CASTLE_CONTAINER);
        endChunk.SetCastleContainer(&container);
        eng::Object& castleObject = eng::Object::Create("Castle", &container);
        Castle& castle = castleObject.AddComponent<Castle>();
        eng::Object& centre = eng::Object::Create("CenterOfCastle", &castleObject);
        // The local offsets of centre and king are relative to the castle object under the
        // container, so they move along with the castle.
        centre.GetTransform().SetLocalPosition({0.0f, 0.0f, 8.0f});
        castle.SetCenterOfCastle(&centre);
        eng::Object* king = eng::Template::FromPath(content::KING_TEMPLATE).Instantiate(&castleObject);
        king->GetTransform().SetLocalPosition({0.0f, 4.0f, 6.0f});
        castle.SetActiveKing(king);
        CameraController& camera = *CameraController::Instance();
        TimelineEventHandler* events = eng::Object::FindFirstOfType<TimelineEventHandler>();
        // The timeline is built against the camera director that will play it, then handed to the
        // castle and added to that director, because the test later starts it by its CASTLE_END
        // key.
        castle.SetPlayableDirector(
            content::BuildCastleEndTimeline(castleObject, *camera.GetCameraDirector(), events));
        camera.AddCastleTimelineToDirector(castle.PlayableDirector());
        LevelManager::Instance()->SetActiveCastle(&castle);

        TimelineEventHandler::EventCalledFromTimeline.Subscribe([this](int order) {
            // Kept as text so that timeline orders and the run to the castle share one list, which
            // makes their relative order testable.
            m_events.push_back(std::to_string(order));
            // The level manager's respawn of the friendly army on a new stage.
            if (order == 4 && !TeamsManager::Instance()->DoesArmyExist(0))
                LevelManager::Instance()->GetChunkData(m_progress.CurrentStage())->SpawnArmy(0);
        });
        GameplayEvents::RunToCastle.Subscribe([this](glm::vec3) { m_events.push_back("run to castle"); });
        GameplayEvents::RoundOver.Subscribe([this](bool won) {
            m_results.push_back(won);
            // Only notes when the next step is due; the test loop acts on it, so the level isn't
            // changed from inside the event.
            m_nextStep = m_realTime + GAME_OVER_DELAY;
        });
        // Slot 1 counts enemy deaths, and any other team number falls into slot 0, so the index
        // stays in range.
        GameplayEvents::TeamMemberDied.Subscribe([this](int team) { ++m_deaths[team == 1 ? 1 : 0]; });
        GameplayEvents::ZoomSlowDownActivated.Subscribe([this] {
            // A zoom that begins while another is still running cuts that one short.
            if (CameraController::Instance()->IsZooming()) ++m_interruptedZooms;
        });
        // A zoom of our own just before each final blow's: the final blow's zoom cuts it short, and its
        // callback must still run.
        GameplayEvents::FinalBlow.Subscribe([this] {
            CameraController::Instance()->ZoomBattleCamOnTarget(nullptr, 5.0f,
                                                                [this] { ++m_cutShortCallbacks; });
        });

        // Two frames of zero length let the new objects start without moving virtual time before
        // the level is announced.
        m_engine->RunFrame(0.0);
        m_engine->RunFrame(0.0);
        LevelManager::SendLevelInitialised(GameRequests::Level{});
    }

    // The engine goes first, while the progress and bank objects are still registered; then the
    // umbrella is cleared, as those objects are members about to be destroyed.
    ~LevelCameraTest() override {
        m_engine.reset();
        ZVCore::Umbrella::InitialiseGameCoreUmbrella(nullptr, nullptr, nullptr);
    }

    // Advances one frame and checks the output pose and each camera type's pose. It returns void
    // because the ASSERT macros need that.
    void Frame() {
        m_engine->RunFrame(FRAME);
        // Grows by the full frame whatever the time scale is, unlike eng::Time::ScaledTime.
        m_realTime += FRAME;
        ASSERT_TRUE(eng::IsFinite(eng::CameraBrain::Main()->OutputPose()));
        const CameraDirector& director = *CameraController::Instance()->GetCameraDirector();
        for (int i = 0; i < CameraDirector::CAMERA_TYPE_COUNT; ++i)
            ASSERT_TRUE(
                eng::IsFinite(director.GetCamera(static_cast<CameraDirector::CameraType>(i))->Pose()));
    }

    // Declared first and therefore destroyed last, after the engine and the services below have
    // gone.
    eng::test::CleanStatics m_clean;
    ZVGameCore::ProgressManager m_progress;
    ZVGameCore::LocalBank m_bank;
    std::unique_ptr<eng::Engine> m_engine;
    std::vector<std::string> m_events;
    std::vector<bool> m_results;
    int m_deaths[2] = {0, 0};
    int m_interruptedZooms = 0;
    int m_cutShortCallbacks = 0;
    double m_realTime = 0.0;
    // Real time at which the next step is due; a negative value means that none is pending.
    double m_nextStep = -1.0;
};

// Plays the level flow by hand, one frame at a time: each start screen is answered with a battle
// start, each win leads to the next stage, and the win on the last stage starts the castle
// cut-scene. Totals are compared only after the level has ended.
TEST_F(LevelCameraTest, EveryTimelineEventFiresOnceInOrderAndTheTimeScaleEndsAtOne) {
    GameManager& game = *GameManager::Instance();
    CameraController& camera = *CameraController::Instance();
    CameraDirector& director = *camera.GetCameraDirector();
    int startScreensSeen = 0;
    int battles = 0;
    bool levelDone = false;
    // Negative until the castle timeline starts, then the scaled time at which it should end.
    double castleEndUntil = -1.0;
    double castleEndStart = 0.0;
    // The cap of 300 s at 60 frames a second turns a level that hangs into a failure at the
    // levelDone check.
    for (int frame = 0; frame < 60 * 300 && !levelDone; ++frame) {
        Frame();
        if (game.StartScreenShowCount() > startScreensSeen) {
            // Storing the count makes each showing of the start screen start just one battle,
            // though it is polled every frame.
            startScreensSeen = game.StartScreenShowCount();
            ++battles;
            GameplayEvents::SendBattleStart();
        }
        if (m_nextStep >= 0.0 && m_realTime >= m_nextStep) {
            // Cleared before acting, so one round's end can't trigger the step again in the next
            // frame.
            m_nextStep = -1.0;
            ASSERT_TRUE(m_results.back()) << "stage " << m_progress.CurrentStage() << " lost";
            // With three stages, wins on stages 0 and 1 move on, and the win on stage 2 goes to
            // the castle.
            if (m_progress.CurrentStage() + 1 < STAGES) {
                // The stage changes first, because both the enemy spawn below and the respawn on
                // timeline event 4 look up their chunk by the current stage.
                m_progress.OverrideStage(m_progress.CurrentStage() + 1);
                TeamsManager::Instance()->GetRefernceToLastChunkPawns();
                camera.StartRoutine(camera.TransitionCoroutine(false, false));
                // Only the enemy army is spawned here; the friendly one comes back through the
                // fixture's handler for event 4 if it no longer exists.
                LevelManager::Instance()->GetChunkData(m_progress.CurrentStage())->SpawnArmy(1);
            } else {
                director.StopAllTimelines();
                castleEndStart = eng::Time::ScaledTime();
                // PlayTimeLine returns the length to wait, which is added to scaled time because
                // the end check below reads the same clock.
                castleEndUntil = castleEndStart + director.PlayTimeLine(Timeline::CASTLE_END, 0.0f, nullptr);
            }
        }
        // Half a second of margin lets the timeline's last events and the final camera change
        // happen before the checks.
        if (castleEndUntil >= 0.0 && eng::Time::ScaledTime() >= castleEndUntil + 0.5) levelDone = true;
    }
    ASSERT_TRUE(levelDone);
    EXPECT_EQ(battles, STAGES);
    EXPECT_EQ(m_results, std::vector<bool>(STAGES, true));
    // The two moves between stages give 3 and 4 each; the castle end then gives the run and 1. An
    // event fired twice, lost or out of order changes the list.
    EXPECT_EQ(m_events, (std::vector<std::string>{"3", "4", "3", "4", "run to castle", "1"}));
    // Every death was reported, also those whose zoom was cut short by another.
    EXPECT_EQ(m_deaths[1], STAGES * ENEMIES_PER_STAGE);
    // Each final blow interrupts the zoom the fixture started just before it, which makes at least
    // three; other zooms in a fight may overlap as well, so there is no upper bound.
    EXPECT_GE(m_interruptedZooms, STAGES);
    // One callback for each stage's final blow: being cut short must neither drop the callback nor
    // run it twice.
    EXPECT_EQ(m_cutShortCallbacks, STAGES);
    EXPECT_FLOAT_EQ(eng::Time::TimeScale(), 1.0f);
    EXPECT_FALSE(camera.IsZooming());
    // The castle-end cut-scene ends on the king's camera.
    EXPECT_EQ(eng::CameraBrain::Main()->LiveCamera(),
              director.GetCamera(CameraDirector::CameraType::CASTLE_KING_CAMERA));
    RecordProperty("interruptedZooms", m_interruptedZooms);
}

} // namespace

/*
 * Builds a horse and rider by hand in a live engine, steps frames and reads back what the charge
 * did to the horse, its rider and the soldiers in its way. MakeHorse seats a unit from MakeUnit in
 * the saddle, StartCharge begins the battle with a known top speed, and RunUntil steps frames
 * until a condition holds. Control reaches the horse through the static GameplayEvents, while its
 * damage bonus comes from a settings document that the fixture owns. The last test puts the
 * registered template through the same charge instead of the hand-built horse.
 */
#include "game/Flocking/Cavalry.hpp"

#include "content/units/CavalryTemplates.hpp"
#include "engine/scenes/Templates.hpp"
#include "game/Flocking/Arrow.hpp"
#include "game/Misc/MeshLook.hpp"

#include "engine/animation/Animator.hpp"
#include "engine/audio/AudioSource.hpp"
#include "engine/audio/ClipSynth.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/Object.hpp"
#include "engine/device/Random.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/physics/Puppet.hpp"
#include "engine/physics/RigidBody.hpp"
#include "game/Flocking/FlockAIController.hpp"
#include "game/Flocking/FlockAgentPawn.hpp"
#include "game/Gameplay/GameplayEvents.hpp"
#include "game/UI/UnitHUD.hpp"
#include "kit/ZVCore/Umbrella/GameSettingsAccess.hpp"
#include "kit/ZVGameSettings/GameSettingsManager.hpp"
#include "kit/ZVGameSettings/Gameplay/GameplaySettings.hpp"
#include "tests/support/CleanStatics.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

namespace {

using GameSettingsDocument = ZVGameSettings::GameSettings::GameSettings;
using State = Cavalry::BehaviourState;

constexpr double DT = 1.0 / 60.0;
constexpr float ATTACK_POWER = 10.0f;
// With an attack power of 10 this makes a charge hit cost 10 x 250 / 100 = 25 health, which leaves
// a fresh soldier at 75.
constexpr std::int64_t DAMAGE_PERCENT = 250;

// Handles rather than pointers, because the tests ask whether an object still exists after the
// engine has destroyed it.
struct Unit {
    eng::Handle<eng::Object> root;
    eng::Handle<FlockAgentPawn> pawn;
    eng::Handle<FlockAIController> controller;
};

// A soldier as the battle sees it: a unit root holding the body object (kinematic capsule, body and
// behaviour). No ragdoll: the cavalry only talks to the body and the behaviour.
Unit MakeUnit(const char* name, int team, const glm::vec3& position, eng::Object* parent = nullptr) {
    eng::CreationBatch batch;
    eng::Object& root = eng::Object::Create(name, parent);
    // The position is local: for the rider it is an offset from the horse, for a unit without a
    // parent it is the world position.
    root.GetTransform().SetLocalPosition(position);
    eng::Object& pawnObject = eng::Object::Create("Pawn", &root);
    auto& body = pawnObject.AddComponent<eng::RigidBody>(10.0f);
    body.SetKinematic(true);
    // The centre sits at half of the 1.8 height, so the capsule's foot is at the object's origin
    // and a unit placed at y 0 stands on y 0.
    pawnObject.AddComponent<eng::CapsuleCollider>(0.3f, 1.8f, 1).SetCentre({0.0f, 0.9f, 0.0f});
    auto& pawn = pawnObject.AddComponent<FlockAgentPawn>();
    pawn.SetRigidbody(&body);
    pawn.SetTeam(team);
    pawn.SetDamagePower(ATTACK_POWER);
    auto& controller = pawnObject.AddComponent<FlockAIController>();
    controller.SetPawn(&pawn);
    return {root, pawn, controller};
}

struct Horse {
    eng::Handle<eng::Object> root;
    eng::Handle<Cavalry> cavalry;
    Unit rider;
};

// A horse at `position` facing its team's enemy (+z for team 0, -z for team 1), rider in the saddle.
Horse MakeHorse(int team, const glm::vec3& position) {
    eng::CreationBatch batch;
    eng::Object& root = eng::Object::Create("Cavalry");
    root.GetTransform().SetPosition(position);
    root.GetTransform().SetEulerAngles({0.0f, team == 0 ? 0.0f : 180.0f, 0.0f});
    eng::Object& horse = eng::Object::Create("Horse", &root);
    auto& trigger = horse.AddComponent<eng::BoxCollider>(glm::vec3(1.2f, 1.2f, 2.6f));
    trigger.SetTrigger(true);
    // The box sits 0.3 ahead of the horse's origin. It hangs under the root, whose yaw turns it
    // too, so it leads the horse for either team.
    trigger.SetCentre({0.0f, 1.0f, 0.3f});
    auto& audio = horse.AddComponent<eng::AudioSource>();
    audio.SetLoop(true);
    audio.SetClip(eng::GenerateTone("gallop"));
    // The rider has to exist before the Cavalry component is wired, since the setters below take
    // its pawn, controller and root. Being a child of the horse, it is carried along until it
    // dismounts.
    Unit rider = MakeUnit("Rider", team, {0.0f, 1.1f, 0.0f}, &horse);
    rider.controller->SetAiType(AiType::CAVALRY);
    auto& cavalry = horse.AddComponent<Cavalry>();
    cavalry.SetRiderPawn(rider.pawn.Get());
    cavalry.SetRiderAiController(rider.controller.Get());
    cavalry.SetRiderObject(rider.root.Get());
    cavalry.SetUnitRoot(&root);
    cavalry.SetAudioSource(&audio);
    return {root, cavalry, rider};
}

class CavalryTest : public ::testing::Test {
protected:
    // The document is filled before Initialise gets the delegate, and the manager is ready before
    // the umbrella gets it. Both are passed by address, so they are members that live as long as
    // the test.
    CavalryTest() {
        m_remote.document = std::make_shared<GameSettingsDocument>();
        m_remote.document->gameplaySettings = std::make_shared<GameSettingsDocument::GameplaySettings>();
        m_remote.document->gameplaySettings->cavalryDamagePercentIncrease = DAMAGE_PERCENT;
        m_settings.Initialise(&m_remote);
        ZVCore::Umbrella::InitialiseGameSettingsUmbrella(&m_settings);
    }

    // Frames of `dt` until `done` or `maxSeconds`; true when `done` held.
    bool RunUntil(const std::function<bool()>& done, double maxSeconds, double dt = DT) {
        for (double t = 0.0; t < maxSeconds; t += dt) {
            if (done()) return true;
            m_engine.RunFrame(dt);
        }
        // One more look after the last frame, or a condition met by that very frame would be
        // reported as a failure.
        return done();
    }

    // First frames of everything built so far, then the battle starts with the horse's top speed drawn
    // as `topSpeed`.
    void StartCharge(float topSpeed) {
        m_engine.RunFrame(DT);
        eng::Random::Script({topSpeed});
        GameplayEvents::SendBattleStart();
    }

    static float HorseZ(const Horse& horse) { return horse.cavalry->GetTransform().Position().z; }

    // Declared first, so it is constructed before the settings and the engine and destroyed after
    // them.
    eng::test::CleanStatics m_clean;
    struct RemoteDocument final : ZVGameSettings::GameSettingsManager::IDelegate {
        std::shared_ptr<GameSettingsDocument> document;
        std::shared_ptr<GameSettingsDocument> GetGameSettings() override { return document; }
    } m_remote;
    ZVGameSettings::GameSettingsManager m_settings;
    eng::Engine m_engine;
};

// Each team is tried from a near and a far start. From z -3 the horse has 13 units to run and
// arrives while still gaining speed; from z -40 it has 50 and arrives at full speed. Both must
// stop at the same line, 10 past the centre on the enemy's side.
TEST_F(CavalryTest, StopsAtItsTeamsLineWhereverItStartsThenFleesAndIsGone) {
    // The stage centre is the origin here (no level built).
    const struct {
        int team;
        float startZ;
        float stopLine;
    } cases[] = {{0, -3.0f, 10.0f}, {0, -40.0f, 10.0f}, {1, 3.0f, -10.0f}, {1, 40.0f, -10.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "team " << c.team << " from z " << c.startZ);
        Horse horse = MakeHorse(c.team, {0.0f, 0.0f, c.startZ});
        StartCharge(Cavalry::HORSE_SPEED_MAX);

        ASSERT_TRUE(RunUntil([&] { return !horse.cavalry->IsRiderMounted(); }, 30.0));
        EXPECT_LT(std::abs(HorseZ(horse) - c.stopLine), Cavalry::STOP_LINE_WINDOW);
        EXPECT_FLOAT_EQ(horse.cavalry->MaxZCharge(), c.stopLine);
        eng::Object* rider = horse.rider.root.Get();
        ASSERT_NE(rider, nullptr);
        // The rider must be out of the horse's hierarchy by now, because the horse's root is
        // destroyed once it has fled and would take its children with it.
        EXPECT_EQ(rider->Parent(), nullptr);
        // Mounting made the rider invincible and kinematic; as a foot soldier it has to be open to
        // hits and moved by physics again.
        EXPECT_FALSE(horse.rider.pawn->IsInvincible());
        EXPECT_FALSE(horse.rider.pawn->GetRigidbody()->IsKinematic());

        // The dismount is seen in one frame and the state FLEE in the next.
        m_engine.RunFrame(DT);
        EXPECT_EQ(horse.cavalry->GetState(), State::FLEE);
        EXPECT_FLOAT_EQ(horse.cavalry->OffScreenEndPos().x, Cavalry::OFF_SCREEN_X);
        ASSERT_TRUE(RunUntil([&] { return !horse.root; }, 3.5));
        EXPECT_TRUE(horse.rider.root) << "the dismounted rider stays in the battle";
        // The horse has removed itself but its rider has not. It is cleared away here so that it
        // cannot stand in the path of the next case's horse.
        eng::Destroy(horse.rider.root.Get());
        m_engine.RunFrame(DT);
    }
}

// Guards against a stop test that only looks for the horse inside the window. Speed grows by 1 a
// frame (4 x 0.25), so 15 frames cover 0.25 x (1 + 2 + ... + 15) = 30 units, up to z 0; from there
// the horse moves 3.75 a frame.
TEST_F(CavalryTest, ChargeEndsWhenAFrameStepJumpsOverTheStopWindow) {
    // At 0.25 s frames and top speed 15 the horse passes z 7.5 and then 11.25: never within 1 of 10.
    Horse horse = MakeHorse(0, {0.0f, 0.0f, -30.0f});
    StartCharge(Cavalry::HORSE_SPEED_MAX);

    ASSERT_TRUE(RunUntil([&] { return !horse.cavalry->IsRiderMounted(); }, 10.0, 0.25));
    EXPECT_GE(HorseZ(horse), 10.0f + Cavalry::STOP_LINE_WINDOW) << "it stopped past the window, not in it";
    // The upper bound is one full frame step past the line, 10 + 15 x 0.25 = 13.75, so the charge
    // has to end on the first frame that lands beyond it.
    EXPECT_LT(HorseZ(horse), 10.0f + Cavalry::HORSE_SPEED_MAX * 0.25f);
}

TEST_F(CavalryTest, ReachesTopSpeedAfterAQuarterOfItInSeconds) {
    for (const float topSpeed : {Cavalry::HORSE_SPEED_MIN, Cavalry::HORSE_SPEED_MAX}) {
        SCOPED_TRACE(topSpeed);
        // Starting 210 units short of the stop line keeps the charge going for the whole
        // measurement.
        Horse horse = MakeHorse(0, {0.0f, 0.0f, -200.0f});
        StartCharge(topSpeed);
        const double dt = 0.05;
        // For a top speed of 15 this is 15 / 4 / 0.05 = 75 frames, at 0.2 more speed a frame. One
        // frame early the speed is 14.8, below the 14.9 that the check allows.
        const int framesToTop = static_cast<int>(std::lround(topSpeed / Cavalry::ACCELERATION_RATE / dt));
        m_engine.RunFrames(framesToTop - 1, dt);
        EXPECT_FLOAT_EQ(horse.cavalry->DesiredHorseSpeed(), topSpeed);
        EXPECT_LT(horse.cavalry->HorseSpeed(), topSpeed - 0.1f);
        // Two frames instead of one leave room for rounding in the summed speed, and the five
        // after them show that it stays capped.
        m_engine.RunFrames(2, dt);
        EXPECT_FLOAT_EQ(horse.cavalry->HorseSpeed(), topSpeed);
        m_engine.RunFrames(5, dt);
        EXPECT_FLOAT_EQ(horse.cavalry->HorseSpeed(), topSpeed);
        eng::Destroy(horse.root.Get());
        m_engine.RunFrame(dt);
    }
}

// Both soldiers stand on the horse's line, the friend at z 3 and the enemy at z 6, well before the
// stop line at 10, so one charge meets them in a known order.
TEST_F(CavalryTest, RunsThroughFriendsHarmlesslyAndKnocksDownEnemiesAfterAShortDelay) {
    Horse horse = MakeHorse(0, {0.0f, 0.0f, 0.0f});
    const Unit friendly = MakeUnit("Friend", 0, {0.0f, 0.0f, 3.0f});
    const Unit enemy = MakeUnit("Enemy", 1, {0.0f, 0.0f, 6.0f});
    StartCharge(Cavalry::HORSE_SPEED_MAX);

    // The first contact of any kind swings the rider's weapon: here the friend, before the enemy.
    ASSERT_TRUE(RunUntil([&] { return horse.cavalry->HasSwung(); }, 5.0));
    EXPECT_FLOAT_EQ(enemy.pawn->Health(), 100.0f);

    ASSERT_TRUE(RunUntil([&] { return enemy.pawn->Health() < 100.0f; }, 5.0));
    EXPECT_FLOAT_EQ(enemy.pawn->Health(), 100.0f - ATTACK_POWER * DAMAGE_PERCENT / 100.0f);
    EXPECT_FLOAT_EQ(horse.cavalry->CavalryDamage(), ATTACK_POWER * DAMAGE_PERCENT / 100.0f);
    // Damage lands at once but the fall is delayed, so in the frame of the hit the enemy must
    // still be on its feet.
    EXPECT_NE(enemy.controller->GetState(), FlockAIController::BehaviourState::KNOCKED_DOWN);
    // Knocked down 0.05 to 0.125 s of game time later.
    ASSERT_TRUE(RunUntil(
        [&] { return enemy.controller->GetState() == FlockAIController::BehaviourState::KNOCKED_DOWN; },
        Cavalry::MAX_KNOCKDOWN_DELAY + 2 * DT));

    ASSERT_TRUE(RunUntil([&] { return !horse.cavalry->IsRiderMounted(); }, 5.0));
    // Half a second is longer than the longest knock-down delay, so a fall wrongly scheduled for
    // the friend would have happened by now.
    m_engine.RunFor(0.5, DT);
    EXPECT_FLOAT_EQ(friendly.pawn->Health(), 100.0f);
    EXPECT_NE(friendly.controller->GetState(), FlockAIController::BehaviourState::KNOCKED_DOWN);
    // The previous state is checked as well, since a friend that fell and moved on would pass a
    // check of the current state alone.
    EXPECT_NE(friendly.controller->GetLastState(), FlockAIController::BehaviourState::KNOCKED_DOWN);
}

TEST_F(CavalryTest, MountedRiderKnockedDownIsEjectedAndTheHorseFlees) {
    Horse horse = MakeHorse(1, {0.0f, 0.0f, 5.0f});
    m_engine.RunFrame(DT);
    EXPECT_TRUE(horse.rider.pawn->IsInvincible());
    EXPECT_EQ(horse.rider.controller->GetState(), FlockAIController::BehaviourState::ON_HORSE);

    // No battle has started, so the ejection does not depend on a charge. The knock-down works on
    // the behaviour even though the mounted pawn is invincible.
    horse.rider.controller->KnockDown();
    m_engine.RunFrames(3, DT);
    EXPECT_FALSE(horse.cavalry->IsRiderMounted());
    EXPECT_EQ(horse.cavalry->GetState(), State::FLEE);
    EXPECT_EQ(horse.rider.controller->GetState(), FlockAIController::BehaviourState::KNOCKED_DOWN);
    // A later knock-down of the rider finds the horse done with it.
    horse.rider.controller->KnockDown();
    m_engine.RunFrames(2, DT);
    EXPECT_EQ(horse.cavalry->GetState(), State::FLEE);
}

// No frame runs between an event and its check, so the sound has to stop and resume inside the
// event call itself.
TEST_F(CavalryTest, GallopStopsForTheSlowMotionZoomAndResumesAfter) {
    Horse horse = MakeHorse(0, {0.0f, 0.0f, -100.0f});
    StartCharge(Cavalry::HORSE_SPEED_MIN);
    m_engine.RunFrame(DT);
    eng::AudioSource* audio = horse.cavalry->GetAudioSource();
    ASSERT_TRUE(audio->IsPlaying());
    GameplayEvents::SendZoomSlowDownActivatedEvent();
    EXPECT_FALSE(audio->IsPlaying());
    GameplayEvents::SendZoomSlowDownFinishedEvent();
    EXPECT_TRUE(audio->IsPlaying());
}

// A theme may be listed twice, and then the later entry wins: "snow" gives snowB, not snowA. A
// theme that is not listed gives null rather than some default clip.
TEST_F(CavalryTest, GallopClipIsTheLastOneOfTheLevelTheme) {
    Horse horse = MakeHorse(0, {0.0f, 0.0f, 0.0f});
    const eng::AudioClipPtr grass = eng::GenerateTone("grass");
    const eng::AudioClipPtr snowA = eng::GenerateTone("snowA");
    const eng::AudioClipPtr snowB = eng::GenerateTone("snowB");
    horse.cavalry->SetAudioClips({{"grass", grass}, {"snow", snowA}, {"snow", snowB}});
    EXPECT_EQ(horse.cavalry->GallopClipFor("grass"), grass);
    EXPECT_EQ(horse.cavalry->GallopClipFor("snow"), snowB);
    EXPECT_EQ(horse.cavalry->GallopClipFor("sand"), nullptr);
}

TEST_F(CavalryTest, HorseDestroyedMidChargeIsNeverTouchedAgain) {
    Horse horse = MakeHorse(0, {0.0f, 0.0f, 0.0f});
    const Unit enemy = MakeUnit("Enemy", 1, {0.0f, 0.0f, 3.0f});
    StartCharge(Cavalry::HORSE_SPEED_MAX);
    ASSERT_TRUE(RunUntil([&] { return enemy.pawn->Health() < 100.0f; }, 5.0));
    // The enemy has just been hit and its delayed knock-down is still pending. The 20 frames,
    // about 0.33 s, run past the longest delay while the horse no longer exists.
    eng::Destroy(horse.root.Get());
    m_engine.RunFrames(20, DT);
    EXPECT_FALSE(horse.cavalry);
    // The events the horse listened to are sent again after its death, so a subscription left
    // behind would call into a destroyed object here.
    GameplayEvents::SendBattleStart();
    GameplayEvents::SendZoomSlowDownActivatedEvent();
    m_engine.RunFrames(2, DT);
    EXPECT_TRUE(enemy.pawn);
}

TEST_F(CavalryTest, TemplateCarriesAMountedRiderAndGallopsOnTheCharge) {
    content::RegisterCavalryTemplates();
    eng::Object* root = eng::Templates::Instantiate(content::CAVALRY_TEMPLATE);
    ASSERT_NE(root, nullptr);
    auto* cavalry = root->GetComponentInChildren<Cavalry>();
    ASSERT_NE(cavalry, nullptr);
    FlockAgentPawn* rider = cavalry->RiderPawn();
    ASSERT_NE(rider, nullptr);
    // Set before StartCharge runs the first frame, so the horse already has its team when it
    // starts up and takes its colour.
    rider->SetTeam(1);
    ASSERT_NE(cavalry->RiderObject(), nullptr);
    EXPECT_TRUE(cavalry->RiderObject()->IsChildOf(cavalry->Owner()));
    StartCharge(Cavalry::HORSE_SPEED_MIN);
    EXPECT_TRUE(rider->IsInvincible());
    EXPECT_TRUE(rider->GetRigidbody()->IsKinematic());
    ASSERT_NE(cavalry->HorseMeshRenderer(), nullptr);
    // Copied by value, to be compared later with the colour of a second horse whose rider stays on
    // the template's own team.
    const eng::Colour horseColour = cavalry->HorseMeshRenderer()->SharedMaterial().colour;
    m_engine.RunFrames(10, DT);
    EXPECT_EQ(cavalry->GetState(), State::CHARGE);
    auto* animator = cavalry->Owner().GetComponent<eng::Animator>();
    ASSERT_NE(animator, nullptr);
    const auto current = animator->CurrentState();
    ASSERT_TRUE(current.has_value());
    EXPECT_FALSE(current->Is("Horse-Idle"));

    // The other team's horse wears the other colour.
    eng::Object* friendly = eng::Templates::Instantiate(content::CAVALRY_TEMPLATE);
    auto* friendlyCavalry = friendly->GetComponentInChildren<Cavalry>();
    m_engine.RunFrame(DT);
    EXPECT_NE(friendlyCavalry->HorseMeshRenderer()->SharedMaterial().colour, horseColour);

    content::RegisterArrowTemplate();
    eng::Object* arrow = eng::Templates::Instantiate(content::ARROW_TEMPLATE);
    ASSERT_NE(arrow, nullptr);
    auto* collider = arrow->GetComponent<eng::CapsuleCollider>();
    ASSERT_NE(collider, nullptr);
    EXPECT_TRUE(collider->IsTrigger());
    EXPECT_NE(arrow->GetComponent<Arrow>(), nullptr);
}

} // namespace

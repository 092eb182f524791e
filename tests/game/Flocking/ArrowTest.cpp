/*
 * Shoots arrows between two minimal units and checks flight, hits and lifetime. MakeUnit builds a
 * root with a body object carrying the pawn, MakeArrow places an arrow at the bow, and Shoot runs
 * one frame before sending it off; RunUntil then steps the engine until a condition holds or time
 * runs out. Units and arrows are held through handles, which turn false once their object is
 * destroyed, so tests can watch for the end of an arrow. Colliders are left out or disabled where
 * only the flight path matters.
 */
#include "game/Flocking/Arrow.hpp"

#include "engine/animation/Animator.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/Layers.hpp"
#include "engine/core/Object.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/physics/Puppet.hpp"
#include "engine/physics/RigidBody.hpp"
#include "game/Flocking/FlockAIController.hpp"
#include "game/Flocking/FlockAgentPawn.hpp"
#include "game/Gameplay/GameplayEvents.hpp"
#include "game/UI/UnitHUD.hpp"
#include "tests/support/CleanStatics.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

constexpr double DT = 1.0 / 60.0;
constexpr float SPEED = 20.0f;
// Above the archer's origin, so a target at ground height lies lower than the start of the flight.
const glm::vec3 BOW{0.0f, 1.5f, 0.0f};

// Handles and not pointers, because some tests destroy a unit while an arrow is still flying at
// it.
struct Unit {
    eng::Handle<eng::Object> root;
    eng::Handle<FlockAgentPawn> pawn;
};

// A unit root with its body object; `solid` gives the body its capsule (the arrow's hit volume).
Unit MakeUnit(const char* name, int team, const glm::vec3& position, bool solid) {
    // Stays open until the function returns, so it spans the wiring of body, team and damage as
    // well as the creation.
    eng::CreationBatch batch;
    eng::Object& root = eng::Object::Create(name);
    root.GetTransform().SetPosition(position);
    eng::Object& pawnObject = eng::Object::Create("Pawn", &root);
    auto& body = pawnObject.AddComponent<eng::RigidBody>(10.0f);
    // Kinematic, so gravity and contacts don't move the unit and the target stays where the test
    // puts it.
    body.SetKinematic(true);
    if (solid) pawnObject.AddComponent<eng::CapsuleCollider>(0.3f, 1.8f, 1).SetCentre({0.0f, 0.9f, 0.0f});
    auto& pawn = pawnObject.AddComponent<FlockAgentPawn>();
    pawn.SetRigidbody(&body);
    pawn.SetTeam(team);
    // The damage a hit by this unit's arrow takes off: 100 health becomes 90 in the strike test.
    pawn.SetDamagePower(10.0f);
    return {root, pawn};
}

class ArrowTest : public ::testing::Test {
protected:
    // An arrow at the bow; without `solid` it touches nothing, so only its flight is seen.
    eng::Handle<Arrow> MakeArrow(bool solid) {
        eng::CreationBatch batch;
        eng::Object& object = eng::Object::Create("Arrow");
        object.GetTransform().SetPosition(BOW);
        auto& collider = object.AddComponent<eng::CapsuleCollider>(0.05f, 0.8f, 1);
        // A trigger reports what it touches without pushing it, so the arrow can't shove bodies
        // aside.
        collider.SetTrigger(true);
        collider.SetEnabled(solid);
        auto& arrow = object.AddComponent<Arrow>();
        arrow.SetArrowSpeed(SPEED);
        arrow.SetCollider(&collider);
        return arrow;
    }

    void Shoot(const eng::Handle<Arrow>& arrow, const Unit& archer, const Unit& target, bool willHit) {
        // The new objects get a frame to start before the arrow is given its archer and target.
        m_engine.RunFrame(DT); // first frames
        arrow->MoveToTarget(archer.pawn.Get(), target.pawn.Get(), willHit);
    }

    // Checks the condition before each frame and once more after the last, so a condition that
    // already holds runs no frame, and one met by the very last frame still counts.
    bool RunUntil(const std::function<bool()>& done, double maxSeconds) {
        for (double t = 0.0; t < maxSeconds; t += DT) {
            if (done()) return true;
            m_engine.RunFrame(DT);
        }
        return done();
    }

    static glm::vec3 PositionOf(const eng::Handle<Arrow>& arrow) { return arrow->GetTransform().Position(); }

    eng::test::CleanStatics m_clean;
    eng::Engine m_engine;
    // Declared after the engine, since building a unit creates engine objects.
    Unit m_archer = MakeUnit("Archer", 0, {0.0f, 0.0f, 0.0f}, true);
};

TEST_F(ArrowTest, FlightEndsAtTheEndPointOverAHeightPointOfClampedHeight) {
    // The height follows the distance only within limits: scaling the middle case, 2 for a
    // distance of 4, would give 0.5 for 1 and 5 for 10, but 1 and 3 are expected.
    const struct {
        float distance;
        float height;
    } cases[] = {{1.0f, 1.0f}, {4.0f, 2.0f}, {10.0f, 3.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.distance);
        const Unit target = MakeUnit("Target", 1, {0.0f, 0.0f, c.distance}, false);
        const eng::Handle<Arrow> arrow = MakeArrow(false);
        Shoot(arrow, m_archer, target, true);
        EXPECT_FLOAT_EQ(arrow->HeightPoint().y, c.height);
        EXPECT_EQ(arrow->StartPoint(), BOW);

        float highest = BOW.y;
        ASSERT_TRUE(RunUntil(
            [&] {
                // The condition runs before each frame, which makes it a convenient place to
                // sample the height along the whole flight.
                highest = std::max(highest, PositionOf(arrow).y);
                return !arrow->IsFlying();
            },
            5.0));
        const glm::vec3 end = target.root->GetTransform().Position();
        EXPECT_EQ(arrow->EndPoint(), end);
        // The last step may carry it a little past the end.
        EXPECT_LT(glm::distance(PositionOf(arrow), end), SPEED * static_cast<float>(DT));
        // Only the highest arc is checked for rising above the bow; a height point of 1 lies below
        // the bow's 1.5.
        if (c.height == Arrow::ARROW_MAX_HEIGHT) {
            EXPECT_GT(highest, BOW.y);
        }

        // Destroyed 5 s after its flight.
        m_engine.RunFor(Arrow::DESTROY_TIME - 0.1, DT);
        EXPECT_TRUE(arrow);
        m_engine.RunFor(0.2, DT);
        EXPECT_FALSE(arrow);
        // Clears this round's target, so that the next distance starts with the archer alone.
        eng::Destroy(target.root.Get());
    }
}

TEST_F(ArrowTest, FollowsAMovingTargetUntilItDiesThenKeepsTheLastAimedPoint) {
    const Unit target = MakeUnit("Target", 1, {0.0f, 0.0f, 12.0f}, false);
    const eng::Handle<Arrow> arrow = MakeArrow(false);
    Shoot(arrow, m_archer, target, true);
    const auto step = [&] {
        // The root moves before the frame runs, so the arrow aims at the new position within that
        // same frame.
        target.root->GetTransform().Translate({0.1f, 0.0f, 0.0f});
        m_engine.RunFrame(DT);
    };
    for (int i = 0; i < 10; ++i)
        step();
    EXPECT_FLOAT_EQ(arrow->EndPoint().x, target.root->GetTransform().Position().x) << "it follows the body";

    target.pawn->Die();
    // One more step after the death lets the arrow notice it; the aim read next is the one it must
    // keep.
    step();
    const glm::vec3 lastAim = arrow->EndPoint();
    EXPECT_FALSE(arrow->WillHit());
    ASSERT_TRUE(RunUntil(
        [&] {
            // The body keeps moving sideways after the death, so an arrow still following it would
            // show a changed end point.
            step();
            return !arrow->IsFlying();
        },
        5.0));
    EXPECT_EQ(arrow->EndPoint(), lastAim);
    EXPECT_LT(glm::distance(PositionOf(arrow), lastAim), SPEED * static_cast<float>(DT));
}

TEST_F(ArrowTest, TargetAndArcherDestroyedMidFlightAreNeverTouched) {
    Unit target = MakeUnit("Target", 1, {0.0f, 0.0f, 12.0f}, true);
    const eng::Handle<Arrow> arrow = MakeArrow(true);
    Shoot(arrow, m_archer, target, true);
    m_engine.RunFrames(5, DT);
    // Read while the target still exists; once both units are gone, the arrow has only this stored
    // point to fly to.
    const glm::vec3 lastAim = arrow->EndPoint();
    eng::Destroy(target.root.Get());
    eng::Destroy(m_archer.root.Get());
    ASSERT_TRUE(RunUntil([&] { return !arrow->IsFlying(); }, 5.0));
    EXPECT_EQ(arrow->EndPoint(), lastAim);
    // Both references must read as null and not as pointers to destroyed pawns.
    EXPECT_EQ(arrow->Target(), nullptr);
    EXPECT_EQ(arrow->Archer(), nullptr);
    m_engine.RunFor(Arrow::DESTROY_TIME + 0.1, DT);
    EXPECT_FALSE(arrow);
}

TEST_F(ArrowTest, StrikingTheTargetsOwnBodyDamagesIt) {
    const Unit target = MakeUnit("Target", 1, {0.0f, 0.0f, 6.0f}, true);
    const eng::Handle<Arrow> arrow = MakeArrow(true);
    Shoot(arrow, m_archer, target, true);
    ASSERT_TRUE(RunUntil([&] { return target.pawn->Health() < 100.0f; }, 2.0));
    // Exactly one hit of 10: an arrow that struck again while passing through the body would leave
    // less.
    EXPECT_FLOAT_EQ(target.pawn->Health(), 90.0f);
    EXPECT_EQ(arrow->Owner().Layer(), eng::Layers::DEFAULT);
    EXPECT_FLOAT_EQ(m_archer.pawn->Health(), 100.0f) << "the arrow leaves its own archer alone";
}

TEST_F(ArrowTest, FloorLandingStaysUntilTheNextBattleStart) {
    eng::Object& floor = eng::Object::Create("Floor");
    floor.SetLayer(eng::Layers::NameToLayer(Arrow::FLOOR_LAYER));
    floor.GetTransform().SetPosition({0.0f, 0.1f, 0.0f}); // top at 0.6, above the miss point
    floor.AddComponent<eng::BoxCollider>(glm::vec3(40.0f, 1.0f, 40.0f));
    const Unit target = MakeUnit("Target", 1, {0.0f, 0.0f, 10.0f}, false);
    const eng::Handle<Arrow> arrow = MakeArrow(true);
    // Shot as a miss, so it comes down to a point below the floor's top and meets the floor on the
    // way.
    Shoot(arrow, m_archer, target, false);

    ASSERT_TRUE(RunUntil([&] { return !arrow->CanMove(); }, 3.0));
    EXPECT_FALSE(arrow->IsFlying());
    EXPECT_FALSE(arrow->TrailEmitting());
    // Longer than the usual delay after a flight; the arrow must still be there, waiting for the
    // battle start.
    m_engine.RunFor(Arrow::DESTROY_TIME + 1.0, DT);
    ASSERT_TRUE(arrow) << "a stopped flight never reaches its destruction";
    GameplayEvents::SendBattleStart();
    m_engine.RunFrame(DT);
    EXPECT_FALSE(arrow);
}

TEST_F(ArrowTest, SticksInARagdollBodyAndGoesOnceTheFlightCarriesItAway) {
    eng::Object& limb = eng::Object::Create("Limb");
    limb.SetLayer(eng::Layers::NameToLayer(Arrow::RAGDOLL_LAYER));
    // In the line of flight, 4 of the 12 units towards the target. The box is 3 high and centred
    // at y 2, so it covers heights from 0.5 to 3.5.
    limb.GetTransform().SetPosition({0.0f, 2.0f, 4.0f});
    limb.AddComponent<eng::RigidBody>().SetKinematic(true);
    limb.AddComponent<eng::BoxCollider>(glm::vec3(2.0f, 3.0f, 0.3f));
    const Unit target = MakeUnit("Target", 1, {0.0f, 0.0f, 12.0f}, false);
    const eng::Handle<Arrow> arrow = MakeArrow(true);
    Shoot(arrow, m_archer, target, false);

    ASSERT_TRUE(RunUntil([&] { return arrow->IsAttached(); }, 2.0));
    EXPECT_EQ(arrow->AttachTransform(), &limb);
    // Parented to the limb, so the arrow moves along with the body it sticks in.
    EXPECT_EQ(arrow->Owner().Parent(), &limb);
    EXPECT_FALSE(arrow->TrailEmitting());
    // Sticking doesn't end the flight, unlike landing on the floor, and the removal below depends
    // on that.
    EXPECT_TRUE(arrow->IsFlying());
    // The 2 s limit is shorter than DESTROY_TIME, so this is not the usual delayed removal after a
    // flight.
    ASSERT_TRUE(RunUntil([&] { return !arrow; }, 2.0));
    EXPECT_TRUE(target.pawn);
}

} // namespace

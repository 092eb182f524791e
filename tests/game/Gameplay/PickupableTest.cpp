/*
 * Tests how a carried item is joined to a soldier's hands, with joints on the item acting as its
 * grips. Two tests start at the pawn: it receives a weapon set, the weapons appear in its hands,
 * and Held leads from a hand back to the weapon so that joint, parent and grip state can be read.
 * The last test builds a pole with two grips and drives Pickupable directly. Replaced or dropped
 * weapons are destroyed, so the replacement test watches them through handles instead of keeping
 * plain pointers.
 */
#include "game/Gameplay/Pickupable.hpp"
#include "../SoldierTestSupport.hpp"

#include "content/units/SoldierTemplates.hpp"
#include "content/units/WeaponTemplates.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/Layers.hpp"
#include "engine/core/Object.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/physics/ConfigurableJoint.hpp"
#include "engine/physics/RigidBody.hpp"
#include "engine/scenes/Templates.hpp"
#include "game/Flocking/FlockAgentPawn.hpp"
#include "game/Flocking/FlockManager.hpp"
#include "game/Gameplay/Weapon.hpp"
#include "game/Misc/MeshLook.hpp"
#include "tests/support/CleanStatics.hpp"

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

namespace {

using gametest::FRAME;

class PickupableTest : public ::testing::Test {
protected:
    PickupableTest() { gametest::AddSoldierGround(); }

    // Away from the origin on purpose: the template must hold together wherever it is placed.
    FlockAgentPawn& SpawnSoldier(int team) {
        eng::Object* root = eng::Templates::Instantiate(
            content::SOLDIER_TEMPLATE, nullptr, {3.0f, 0.0f, 5.0f}, glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
        // The pawn is looked up through the children because Instantiate hands back the template's
        // root, not the object the pawn sits on.
        auto* pawn = root->GetComponentInChildren<FlockAgentPawn>();
        pawn->SetTeam(team);
        return *pawn;
    }

    // Gives null for an empty hand, so a test can assert on the result before following it.
    static Weapon* Held(const FlockAgentPawn& pawn, int hand) {
        Pickupable* pickup = pawn.CarriedPickup(hand);
        return pickup ? pickup->Owner().GetComponent<Weapon>() : nullptr;
    }

    // Declared before the engine, so it is constructed first and destroyed last; the ground is
    // added in the constructor body, when both exist.
    eng::test::CleanStatics m_clean;
    eng::Engine m_engine;
};

TEST_F(PickupableTest, AWeaponSetIsMadeInTheHandsAndHeldByJoints) {
    FlockAgentPawn& pawn = SpawnSoldier(0);
    m_engine.RunFrame(FRAME);
    pawn.AttachWeaponSet(content::SwordAndShieldSet());
    ASSERT_TRUE(pawn.HandIsOccupied(FlockAgentPawn::LEFT_HAND));
    ASSERT_TRUE(pawn.HandIsOccupied(FlockAgentPawn::RIGHT_HAND));
    EXPECT_EQ(pawn.WeaponBlendInt(), 0);
    // Each hand must hold a weapon of its own, joined at grip 0 with linear motion locked and
    // parented to the hand's object. With that grip taken, the weapon can't be picked up again.
    for (int hand = 0; hand < FlockAgentPawn::NUM_HANDS; ++hand) {
        Weapon* weapon = Held(pawn, hand);
        ASSERT_NE(weapon, nullptr);
        eng::ConfigurableJoint* grip = weapon->AttachPointAt(0);
        EXPECT_EQ(grip->ConnectedBody(), pawn.GetHand(hand));
        EXPECT_EQ(grip->LinearMotion(0), eng::AxisMotion::Locked);
        EXPECT_FALSE(weapon->CanBePickedUp());
        EXPECT_EQ(weapon->AttachedPawnAt(0), &pawn);
        EXPECT_EQ(weapon->Owner().Parent(), &pawn.GetHand(hand)->Owner());
        const MeshLook* look = weapon->Owner().GetChild(0)->GetComponent<MeshLook>();
        EXPECT_EQ(look->SharedMaterial().colour, pawn.WeaponMaterial(0).colour);
    }

    // A second of physics under this pin weight shows that the joint really carries the sword: it
    // may end no more than 0.05 from the hand.
    pawn.SetPinWeight(FlockAgentPawn::STANDAR_WEIGHT);
    m_engine.RunFor(1.0, FRAME);
    const Weapon* sword = Held(pawn, FlockAgentPawn::LEFT_HAND);
    EXPECT_LT(glm::distance(sword->GetTransform().Position(), pawn.GetHand(0)->Position()), 0.05f);
}

TEST_F(PickupableTest, ANewSetReplacesTheOldWeaponsAndDroppingDestroysThem) {
    FlockAgentPawn& pawn = SpawnSoldier(1);
    m_engine.RunFrame(FRAME);
    pawn.AttachWeaponSet(content::SwordAndShieldSet());
    // Handles turn false once their weapon is destroyed, so they can still be asked after the
    // swap, when a raw pointer would dangle.
    const eng::Handle<Weapon> oldSword(Held(pawn, 0));
    const eng::Handle<Weapon> oldShield(Held(pawn, 1));
    const float attack = pawn.AttackPower();

    pawn.AttachWeaponSet(content::TwoHandedSet());
    // No frame has run since the swap, so the old weapons have to be gone by the time
    // AttachWeaponSet returns.
    EXPECT_FALSE(oldSword);
    EXPECT_FALSE(oldShield);
    EXPECT_EQ(pawn.WeaponBlendInt(), 1);
    EXPECT_EQ(pawn.GetWeaponHandedInt(), 1);
    EXPECT_FALSE(pawn.HandIsOccupied(FlockAgentPawn::RIGHT_HAND));
    // Enemies keep their own strength; only the friendly army takes the weapon tier's.
    EXPECT_FLOAT_EQ(pawn.AttackPower(), attack);
    Weapon* axe = Held(pawn, FlockAgentPawn::LEFT_HAND);
    ASSERT_NE(axe, nullptr);
    // One hand uses one grip and another stays free, which is why this weapon can still be picked
    // up while carried. Its held grip is Limited, where the one-handed weapons have theirs Locked.
    EXPECT_EQ(axe->NumOfUtilizedAttachPoints(), 1);
    EXPECT_TRUE(axe->CanBePickedUp());
    EXPECT_EQ(axe->AttachPointAt(0)->LinearMotion(0), eng::AxisMotion::Limited);
    EXPECT_EQ(axe->Owner().GetChild(0)->GetComponent<MeshLook>()->SharedMaterial().colour,
              pawn.WeaponMaterial(1).colour);

    const eng::Handle<Weapon> held(axe);
    pawn.DropAllWeapons();
    EXPECT_FALSE(pawn.HandIsOccupied(FlockAgentPawn::LEFT_HAND));
    EXPECT_EQ(pawn.CarriedPickup(FlockAgentPawn::LEFT_HAND), nullptr);
    EXPECT_FALSE(held);
    m_engine.RunFrame(FRAME);
    // A null set is accepted and leaves the hand empty.
    pawn.AttachWeaponSet(nullptr);
    EXPECT_FALSE(pawn.HandIsOccupied(FlockAgentPawn::LEFT_HAND));
}

// No frame runs in this test, so every state checked is one that the calls produce at once.
TEST_F(PickupableTest, AttachesTheFreeGripNearestToTheHand) {
    eng::Object& object = eng::Object::Create("Pole");
    object.AddComponent<eng::RigidBody>(0.5f).SetUseGravity(false);
    auto& pole = object.AddComponent<Pickupable>();
    auto& near = object.AddComponent<eng::ConfigurableJoint>();
    auto& far = object.AddComponent<eng::ConfigurableJoint>();
    auto& nearGrab = object.AddComponent<eng::BoxCollider>();
    // The far grip is added first, so taking grips in the order they were added would fail. From
    // the hand at z 0.6 the near grip is 0.1 away and the far one 1.4.
    pole.AddAttachPoint(far, {0.0f, 0.0f, 2.0f}, nullptr);
    pole.AddAttachPoint(near, {0.0f, 0.0f, 0.5f}, &nearGrab);
    eng::Object& handObject = eng::Object::Create("Hand");
    handObject.GetTransform().SetPosition({0.0f, 0.0f, 0.6f});
    auto& hand = handObject.AddComponent<eng::RigidBody>(0.5f);
    pole.Init();

    EXPECT_EQ(pole.GetAttachPoint(hand.GetTransform().Position()), &near);
    // A null hand takes no grip and leaves the count at 0.
    pole.AttachTo(nullptr, nullptr);
    EXPECT_EQ(pole.NumOfUtilizedAttachPoints(), 0);
    pole.AttachTo(&hand, nullptr);
    EXPECT_EQ(near.ConnectedBody(), &hand);
    // The collider registered with a grip is switched off when that grip is taken.
    EXPECT_FALSE(nearGrab.Enabled());
    EXPECT_TRUE(pole.IsBeingCarried());
    // The far grip is all that is left, wherever the next hand is.
    EXPECT_EQ(pole.GetAttachPoint(hand.GetTransform().Position()), &far);
    pole.AttachTo(&hand, nullptr);
    EXPECT_FALSE(pole.CanBePickedUp());
    // With both grips in use a further attach changes nothing; the count stays at 2.
    pole.AttachTo(&hand, nullptr);
    EXPECT_EQ(pole.NumOfUtilizedAttachPoints(), 2);

    // Dropping frees both grips, not just the last one taken, and destroys the object that carries
    // them.
    pole.Drop();
    EXPECT_FALSE(near.IsConnected());
    EXPECT_FALSE(far.IsConnected());
    EXPECT_FALSE(pole.IsBeingCarried());
    EXPECT_TRUE(object.IsDestroyed());
}

} // namespace

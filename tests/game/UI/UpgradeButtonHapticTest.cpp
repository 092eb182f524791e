/*
 * Drives the upgrade button's haptic component through hand-stepped frames: a press asks a
 * replaceable hook for an effect object, switches it on and lets it expire, while the zoom-in
 * event hides the button's children. The engine advances only in explicit RunFrame calls, so an
 * effect's age is the sum of the steps given.
 */
#include "game/UI/UpgradeButtonHaptic.hpp"

#include "engine/core/Engine.hpp"
#include "engine/core/Object.hpp"
#include "game/Gameplay/GameplayEvents.hpp"
#include "tests/support/CleanStatics.hpp"

#include <gtest/gtest.h>

namespace {

class UpgradeButtonHapticTest : public ::testing::Test {
protected:
    eng::test::CleanStaticsOnReferencePhone clean;
    eng::Engine engine;
};

TEST_F(UpgradeButtonHapticTest, APressMakesAnEffectThatLivesOneSecondAndZoomInHidesTheChildren) {
    eng::Object& object = eng::Object::Create("UpgradeButton");
    eng::Object& label = eng::Object::Create("Label", &object);
    auto& haptic = object.AddComponent<UpgradeButtonHaptic>();
    int made = 0;
    haptic.m_vfx = [&made](eng::Object& parent) -> eng::Object& {
        ++made;
        eng::Object& effect = eng::Object::Create("Burst", &parent);
        // Handed over inactive, so the ActiveSelf check after the press proves that the press
        // itself switched it on.
        effect.SetActive(false);
        return effect;
    };
    engine.RunFrame(0.01);
    // Pressed with no haptics service: the effect still shows, nothing crashes.
    haptic.OnPress();
    ASSERT_EQ(made, 1);
    ASSERT_EQ(object.ChildCount(), 2);
    eng::Object* effect = object.GetChild(1);
    EXPECT_TRUE(effect->ActiveSelf());
    engine.RunFrame(0.5);
    EXPECT_EQ(object.ChildCount(), 2);
    // 0.5 + 0.6 = 1.1 s since the press, past the one-second life, which leaves the label as the
    // sole child.
    engine.RunFrame(0.6);
    EXPECT_EQ(object.ChildCount(), 1);

    haptic.OnPress();
    GameplayEvents::SendUpgradeZoomInStart();
    EXPECT_FALSE(label.ActiveSelf());
    EXPECT_FALSE(object.GetChild(1)->ActiveSelf());
    EXPECT_TRUE(object.ActiveSelf());

    eng::DestroyImmediate(&object);
    // Destroying the button has to drop its subscription, or the send below would call into a
    // destroyed component.
    EXPECT_TRUE(GameplayEvents::UpgradeZoomInStart.Empty());
    GameplayEvents::SendUpgradeZoomInStart();
}

TEST_F(UpgradeButtonHapticTest, WithoutAnEffectTemplateAPressOnlyBuzzes) {
    eng::Object& object = eng::Object::Create("UpgradeButton");
    auto& haptic = object.AddComponent<UpgradeButtonHaptic>();
    haptic.OnPress();
    EXPECT_EQ(object.ChildCount(), 0);
}

} // namespace

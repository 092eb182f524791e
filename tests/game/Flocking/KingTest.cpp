/*
 * Builds the king from his template and follows him from standing, through panic, to the launch
 * and the fall. Timeline events and the run to the castle are sent through static calls, and the
 * king reacts without being addressed. Until the launch his root body is kinematic; the launch
 * frees it, kills the puppet and turns the particles on.
 */
#include "game/Flocking/King.hpp"

#include "content/units/KingTemplates.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/Object.hpp"
#include "engine/physics/Puppet.hpp"
#include "engine/physics/RigidBody.hpp"
#include "game/Gameplay/GameplayEvents.hpp"
#include "game/Gameplay/TimelineEventHandler.hpp"
#include "tests/support/CleanStatics.hpp"

#include <gtest/gtest.h>

namespace {

TEST(KingTest, PanicsAtTheRunToTheCastleAndIsLaunchedOnlyByEventOne) {
    eng::test::CleanStatics clean;
    eng::Engine engine;
    eng::Object& root = content::BuildKing();
    root.GetTransform().SetPosition({0.0f, 6.0f, 0.0f});
    King* king = root.GetComponent<King>();
    ASSERT_TRUE(king);
    const content::KingParts parts = content::FindKingParts(root);
    engine.RunFrames(3, 1.0 / 60.0);

    // Timeline events with other orders must leave him standing and kinematic.
    for (int order : {0, 2, 3, 4})
        TimelineEventHandler::CallEventFromTimeline(order);
    EXPECT_FALSE(king->IsLaunched());
    EXPECT_TRUE(parts.rootBody->IsKinematic());

    GameplayEvents::SendRunToCastle(glm::vec3(0.0f));
    EXPECT_TRUE(king->IsPanicking());

    TimelineEventHandler::CallEventFromTimeline(King::LAUNCH_EXECUTION_ORDER);
    EXPECT_TRUE(king->IsLaunched());
    EXPECT_FALSE(parts.rootBody->IsKinematic());
    EXPECT_TRUE(parts.puppet->IsDead());
    EXPECT_TRUE(parts.particleObject->ActiveSelf());
    // He falls from the castle top: the splat plays once he is low enough.
    engine.RunFrames(180, 1.0 / 60.0);
    EXPECT_TRUE(king->SplatPlayed());
}

} // namespace

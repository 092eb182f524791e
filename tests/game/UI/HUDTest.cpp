/*
 * Builds single HUD parts by hand, with no manager behind them, and checks what they show. Child
 * objects stand in for the template's parts, and gameplay events or direct calls drive the
 * components. Where a part listens to events, its object is destroyed at the end and the event
 * lists must then be empty, since a leftover handler would point at a destroyed component.
 */
#include "game/UI/HUD.hpp"

#include "engine/core/Engine.hpp"
#include "engine/core/Object.hpp"
#include "engine/ui/UIText.hpp"
#include "game/Gameplay/GameplayEvents.hpp"
#include "tests/support/CleanStatics.hpp"

#include <gtest/gtest.h>

namespace {

class HUDTest : public ::testing::Test {
protected:
    eng::test::CleanStaticsOnReferencePhone clean;
    eng::Engine engine;
};

TEST_F(HUDTest, TeamCounterCountsDownToZeroPulsesNotBelowAndLetsGoOfItsEvents) {
    eng::Object& object = eng::Object::Create("Counter");
    auto& counter = object.AddComponent<TeamCounter>();
    eng::Object& active = eng::Object::Create("Active", &object);
    counter.m_activeObject = &active;
    counter.m_blueTeamCounter = &eng::Object::Create("Blue", &object).AddComponent<eng::UIText>();
    counter.m_redTeamCounter = &eng::Object::Create("Red", &object).AddComponent<eng::UIText>();
    // The child parts are assigned before the first frame, so start-up work that touches them
    // finds them set.
    engine.RunFrame(0.01);
    // No teams manager: both teams read 0, and deaths keep them there; a team outside the two is ignored.
    for (const int team : {0, 1, 1, 7, -1})
        GameplayEvents::SendTeamMemberDied(team);
    EXPECT_EQ(counter.Counts()[0], 0);
    EXPECT_EQ(counter.Counts()[1], 0);
    EXPECT_EQ(counter.m_redTeamCounter.Get()->Text(), "0");
    GameplayEvents::SendFinalBlow();
    EXPECT_FALSE(active.ActiveSelf());
    // Destroyed immediately rather than at a later point in the frame, so the event lists can be
    // checked on the next lines.
    eng::DestroyImmediate(&object);
    EXPECT_TRUE(GameplayEvents::TeamMemberDied.Empty());
    EXPECT_TRUE(GameplayEvents::FinalBlow.Empty());
    // Sending with nobody subscribed must do no harm.
    GameplayEvents::SendTeamMemberDied(0);
}

TEST_F(HUDTest, APipShowsOnlyThePartOfItsStatus) {
    eng::Object& object = eng::Object::Create("Pip");
    auto& pip = object.AddComponent<PipUI>();
    eng::Object& complete = eng::Object::Create("Complete", &object);
    eng::Object& incomplete = eng::Object::Create("Incomplete", &object);
    eng::Object& active = eng::Object::Create("Active", &object);
    pip.m_completePip = &complete;
    pip.m_incompletePip = &incomplete;
    pip.m_activePip = &active;
    struct Case {
        PipUI::PipStatus status;
        bool complete, active;
    };
    for (const Case& c :
         {Case{PipUI::PipStatus::COMPLETE, true, false}, Case{PipUI::PipStatus::ACTIVE, false, true},
          Case{PipUI::PipStatus::INCOMPLETE, false, false}}) {
        // The same pip is configured three times in a row, so each status must also switch off
        // what the one before it switched on: ACTIVE has to hide the complete part again.
        pip.Config(c.status);
        EXPECT_EQ(complete.ActiveSelf(), c.complete);
        EXPECT_EQ(active.ActiveSelf(), c.active);
        // Expected off in all three cases, so INCOMPLETE leaves none of the three parts showing.
        EXPECT_FALSE(incomplete.ActiveSelf());
    }
}

TEST_F(HUDTest, WithoutAFormationManagerTheButtonAndTipStayQuietAndUnsubscribe) {
    eng::Object& object = eng::Object::Create("Formation");
    auto& button = object.AddComponent<FormationButton>();
    auto& tip = object.AddComponent<FormationFTUE>();
    eng::Object& visuals = eng::Object::Create("Visuals", &object);
    tip.m_visuals = &visuals;
    engine.RunFrame(0.01);
    GameplayEvents::SendFormationPopUpClosed();
    // Pressed with no manager to act on, the button must simply return.
    button.OnPressed();
    EXPECT_FALSE(visuals.ActiveSelf());
    eng::DestroyImmediate(&object);
    EXPECT_TRUE(GameplayEvents::FormationPopUpClosed.Empty());
    EXPECT_TRUE(GameplayEvents::FormationChanged.Empty());
}

} // namespace

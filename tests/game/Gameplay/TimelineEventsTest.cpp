/*
 * Plays timelines whose clips send numbered orders and checks what reaches the game's events.
 * Player builds an asset with a ScriptControlTrack and binds it to an object; as the engine runs,
 * the clips act through the TimelineEventHandler on that object. Order 0 comes out as a run to the
 * castle, the other numbers through EventCalledFromTimeline, and the fixture records both kinds.
 */
#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"
#include "engine/timeline/TimelineAsset.hpp"
#include "engine/timeline/TimelinePlayer.hpp"
#include "game/Gameplay/GameplayEvents.hpp"
#include "game/Gameplay/ScriptControlTrack.hpp"
#include "game/Gameplay/TimelineEventHandler.hpp"
#include "tests/support/CleanStatics.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr double FRAME = 1.0 / 60.0;

class TimelineEventsTest : public ::testing::Test {
protected:
    TimelineEventsTest() {
        m_handler = &eng::Object::Create("TimelineEvents").AddComponent<TimelineEventHandler>();
        m_runToken = GameplayEvents::RunToCastle.Subscribe([this](glm::vec3 p) { m_runs.push_back(p); });
        m_orderToken =
            TimelineEventHandler::EventCalledFromTimeline.Subscribe([this](int o) { m_orders.push_back(o); });
    }

    // The clip length applies to the first and last event only; the other two keep lengths of 0
    // and 0.5, so each play mixes clip lengths.
    eng::TimelinePlayer& Player(double clipLength, eng::Object* bound) {
        auto asset = std::make_shared<eng::TimelineAsset>("Events");
        asset->AddTrack<ScriptControlTrack>("Events")
            .AddEvent(0.1, clipLength, 3)
            .AddEvent(0.2, 0.0, 4)
            .AddEvent(0.3, 0.5, 1)
            .AddEvent(0.4, clipLength, 0);
        // Tests run 1.5 s per play, which leaves time for the whole timeline to finish. Even the
        // longest clip, 0.6 from 0.4, ends by 1.0.
        asset->SetDuration(1.0);
        eng::TimelinePlayer& player = eng::Object::Create("Player").AddComponent<eng::TimelinePlayer>();
        player.SetAsset(asset);
        player.SetBinding(0, bound);
        return player;
    }

    eng::test::CleanStatics m_clean;
    eng::Engine m_engine;
    TimelineEventHandler* m_handler = nullptr;
    std::vector<glm::vec3> m_runs;
    std::vector<int> m_orders;
    eng::EventToken m_runToken;
    eng::EventToken m_orderToken;
};

// (The run to the castle, order 0, is played by a whole level in the flow tests.)
TEST_F(TimelineEventsTest, EachClipFiresOncePerPlayWhateverItsLength) {
    // The lengths cover an empty clip, one barely longer than a frame of about 0.0167 s, and one
    // that overlaps the clips after it.
    for (const double length : {0.0, 0.02, 0.6}) {
        SCOPED_TRACE(length);
        m_orders.clear();
        eng::TimelinePlayer& player = Player(length, &m_handler->Owner());
        player.Play();
        m_engine.RunFor(1.5, FRAME);
        // Order 0 is absent because it doesn't travel through this event.
        EXPECT_EQ(m_orders, (std::vector<int>{3, 4, 1}));
        // A second play fires them all again, once.
        player.Play();
        m_engine.RunFor(1.5, FRAME);
        EXPECT_EQ(m_orders, (std::vector<int>{3, 4, 1, 3, 4, 1}));
        // Removes the finished player so that the next length starts with only its own.
        eng::Destroy(&player.Owner());
    }
}

TEST_F(TimelineEventsTest, NoHandlerBoundOrNoCastleFiresNothingAndBreaksNothing) {
    eng::TimelinePlayer& unbound = Player(0.2, nullptr);
    unbound.Play();
    // Bound to a real object that has no handler, as opposed to no object at all.
    eng::TimelinePlayer& wrong = Player(0.2, &eng::Object::Create("NotAHandler"));
    wrong.Play();
    m_engine.RunFor(1.5, FRAME);
    EXPECT_TRUE(m_runs.empty());
    EXPECT_TRUE(m_orders.empty());

    // With no castle the run to it is dropped (and logged); the numbered events still go out.
    eng::LogCapture log;
    eng::TimelinePlayer& player = Player(0.2, &m_handler->Owner());
    player.Play();
    m_engine.RunFor(1.5, FRAME);
    EXPECT_TRUE(m_runs.empty());
    EXPECT_EQ(m_orders, (std::vector<int>{3, 4, 1}));
    EXPECT_TRUE(log.Contains("no castle", eng::LogLevel::Warning));
}

} // namespace

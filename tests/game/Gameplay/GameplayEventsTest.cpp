/*
 * Checks that the game-wide events reach the right subscribers with the right argument, and what
 * happens when the list of subscribers changes during a raise. A subscriber is either a plain
 * callable or an owner with a member function, and only the second form is removed with
 * Unsubscribe here. The events are shared statics, so a subscription outlives the test that made
 * it unless the statics are reset.
 */
#include "game/Gameplay/GameplayEvents.hpp"

#include "engine/core/Engine.hpp"
#include "engine/core/Object.hpp"
#include "tests/support/CleanStatics.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using ::testing::ElementsAre;

class GameplayEventsTest : public ::testing::Test {
protected:
    // Keeps one test's subscriptions out of the next, which matters because many callbacks here
    // capture local variables by reference.
    eng::test::CleanStatics m_clean;
};

// A listener named by owner + operation, as the game's components subscribe.
struct Listener {
    // Borrowed from the test, so the vector must outlive the subscription.
    std::vector<std::string>* log;
    std::string name;
    void OnRoundOver(bool win) { log->push_back(name + (win ? ":win" : ":lose")); }
};

// Destroys itself on battle start, like an arrow left in flight.
struct SelfDestroyingListener : eng::Component {
    // Must be set before BattleStart is raised, because OnBattleStart writes through it unchecked.
    // It is still null while OnCreate runs.
    int* calls = nullptr;
    void OnCreate() override {
        GameplayEvents::BattleStart.Subscribe(this, &SelfDestroyingListener::OnBattleStart);
    }
    void OnDestroy() override {
        GameplayEvents::BattleStart.Unsubscribe(this, &SelfDestroyingListener::OnBattleStart);
    }
    void OnBattleStart() {
        ++*calls;
        // Asks for its own removal in the middle of the raise that called it. The call is counted
        // first, so the test can tell that the listener was reached.
        eng::Destroy(&Owner());
    }
};

TEST_F(GameplayEventsTest, RaisingWithoutSubscribersDoesNothing) {
    GameplayEvents::SendDummyEvent();
    GameplayEvents::SendTransitionComplete();
    GameplayEvents::SendWeaponPurchased(3);
    GameplayEvents::SendWeaponSwapped();
    GameplayEvents::SendRunToCastle({1.0f, 2.0f, 3.0f});
    EXPECT_TRUE(GameplayEvents::PawnDied.Empty());
}

TEST_F(GameplayEventsTest, EachSendRaisesItsOwnEventWithItsArgument) {
    std::vector<std::string> heard;
    // The returned lambda copies the text, because the parameter is gone by the time the event is
    // raised. The heard list is captured by reference and shared by all the callbacks.
    const auto note = [&heard](std::string what) { return [&heard, what] { heard.push_back(what); }; };
    GameplayEvents::DummyEvent.Subscribe(note("dummy"));
    GameplayEvents::FormationChanged.Subscribe(
        [&](const std::string& id) { heard.push_back("formation " + id); });
    GameplayEvents::WeaponPurchased.Subscribe(
        [&](std::int32_t level) { heard.push_back("weapon " + std::to_string(level)); });
    GameplayEvents::PipReset.Subscribe(note("pip reset"));
    GameplayEvents::RoundOver.Subscribe([&](bool win) { heard.push_back(win ? "won" : "lost"); });
    GameplayEvents::BattleStart.Subscribe(note("battle start"));
    GameplayEvents::TransitionComplete.Subscribe(note("transition"));
    GameplayEvents::WeaponSwapped.Subscribe(note("swapped"));
    // Only z is written down, cut to a whole number, so a target at z 42 reads "castle 42".
    GameplayEvents::RunToCastle.Subscribe(
        [&](glm::vec3 p) { heard.push_back("castle " + std::to_string(int(p.z))); });
    GameplayEvents::TeamMemberDied.Subscribe(
        [&](std::int32_t team) { heard.push_back("died " + std::to_string(team)); });
    GameplayEvents::FormationPopUpClosed.Subscribe(note("popup closed"));
    GameplayEvents::UpgradeZoomInStart.Subscribe(note("zoom in start"));
    GameplayEvents::UpgradeZoomInFinished.Subscribe(note("zoom in finished"));
    GameplayEvents::FinalBlow.Subscribe(note("final blow"));
    GameplayEvents::ZoomSlowDownActivated.Subscribe(note("slow on"));
    GameplayEvents::ZoomSlowDownFinished.Subscribe(note("slow off"));

    GameplayEvents::SendDummyEvent();
    GameplayEvents::SendFormationChanged("wedge");
    GameplayEvents::SendWeaponPurchased(4);
    GameplayEvents::SendPipReset();
    GameplayEvents::SendRoundOver(false);
    GameplayEvents::SendBattleStart();
    GameplayEvents::SendTransitionComplete();
    GameplayEvents::SendWeaponSwapped();
    GameplayEvents::SendRunToCastle({0.0f, 0.0f, 42.0f});
    GameplayEvents::SendTeamMemberDied(1);
    GameplayEvents::SendFormationPopUpClosed();
    GameplayEvents::SendUpgradeZoomInStart();
    GameplayEvents::SendUpgradeZoomInFinished();
    GameplayEvents::SendFinalBlow();
    GameplayEvents::SendZoomSlowDownActivatedEvent();
    GameplayEvents::SendZoomSlowDownFinishedEvent();

    // All callbacks write to one list, so the exact match also fails if a send raises a second
    // event, raises the wrong one or loses its argument.
    EXPECT_THAT(heard,
                ElementsAre("dummy", "formation wedge", "weapon 4", "pip reset", "lost", "battle start",
                            "transition", "swapped", "castle 42", "died 1", "popup closed", "zoom in start",
                            "zoom in finished", "final blow", "slow on", "slow off"));
}

// The order of the log shows which copy went. The list is a, b, a, and removing the last copy
// leaves a, b, while removing the first would have left b, a.
TEST_F(GameplayEventsTest, UnsubscribeRemovesTheLastEqualSubscriptionOnly) {
    std::vector<std::string> log;
    Listener a{&log, "a"};
    Listener b{&log, "b"};
    GameplayEvents::RoundOver.Subscribe(&a, &Listener::OnRoundOver);
    GameplayEvents::RoundOver.Subscribe(&b, &Listener::OnRoundOver);
    GameplayEvents::RoundOver.Subscribe(&a, &Listener::OnRoundOver);

    EXPECT_TRUE(GameplayEvents::RoundOver.Unsubscribe(&a, &Listener::OnRoundOver));
    GameplayEvents::SendRoundOver(true);
    EXPECT_THAT(log, ElementsAre("a:win", "b:win"));

    log.clear();
    EXPECT_TRUE(GameplayEvents::RoundOver.Unsubscribe(&a, &Listener::OnRoundOver));
    // Both copies are gone by now, so the call reports false and leaves b subscribed.
    EXPECT_FALSE(GameplayEvents::RoundOver.Unsubscribe(&a, &Listener::OnRoundOver));
    GameplayEvents::SendRoundOver(false);
    EXPECT_THAT(log, ElementsAre("b:lose"));
}

// A raise calls the subscribers that were there when it began: one removed on the way is still
// called and one added waits for the next raise. An owner that unsubscribes must therefore stay
// alive until the raise has ended.
TEST_F(GameplayEventsTest, ASubscriberRemovedDuringARaiseIsStillCalledInIt) {
    std::vector<std::string> log;
    Listener late{&log, "late"};
    GameplayEvents::RoundOver.Subscribe([&](bool) {
        log.push_back("first");
        GameplayEvents::RoundOver.Unsubscribe(&late, &Listener::OnRoundOver);
        // Joins from the next raise on.
        GameplayEvents::RoundOver.Subscribe([&](bool) { log.push_back("added"); });
    });
    GameplayEvents::RoundOver.Subscribe(&late, &Listener::OnRoundOver);

    GameplayEvents::SendRoundOver(true);
    EXPECT_THAT(log, ElementsAre("first", "late:win"));
}

TEST_F(GameplayEventsTest, ASubscriberThatDestroysItselfDoesNotStopTheOthers) {
    eng::Engine engine;
    int selfCalls = 0;
    int otherCalls = 0;
    // The counter is set on the component that AddComponent returns, before any raise. Two arrows
    // are used so that one removal could upset the call to the next.
    for (int i = 0; i < 2; ++i)
        eng::Object::Create("arrow").AddComponent<SelfDestroyingListener>().calls = &selfCalls;
    // Subscribed last, so it is reached only if the raise survives both arrows destroying
    // themselves.
    GameplayEvents::BattleStart.Subscribe([&] { ++otherCalls; });

    GameplayEvents::SendBattleStart();
    EXPECT_EQ(selfCalls, 2);
    EXPECT_EQ(otherCalls, 1);

    // Running a frame lets the requested destruction finish, and OnDestroy then unsubscribes the
    // arrows. The second raise therefore leaves their count at 2.
    engine.RunFrame(1.0 / 60.0);
    GameplayEvents::SendBattleStart();
    EXPECT_EQ(selfCalls, 2);
    EXPECT_EQ(otherCalls, 2);
}

// The callback has no owner that could unsubscribe it, so the reset is what removes it.
TEST_F(GameplayEventsTest, ResettingStaticsClearsEverySubscription) {
    int calls = 0;
    GameplayEvents::FinalBlow.Subscribe([&] { ++calls; });
    eng::ResetAllStatics();
    GameplayEvents::SendFinalBlow();
    EXPECT_EQ(calls, 0);
}

} // namespace

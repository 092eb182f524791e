/*
 * Checks a queue that runs one event at a time, lowest priority number first, and holds everything
 * back until the splash screen is reported complete. Subscribe queues an event and says whether it
 * was accepted. Unsubscribe has two roles: for the running event it means "done" and starts the
 * next, and for a queued one it takes it out. The tests drive both and compare the order in which
 * events logged their names.
 */
#include "kit/ZVCore/Events/EventsQueue.hpp"
#include "kit/ZVCore/Events/CoreEvents.hpp"

#include "engine/events/StaticRegistry.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace ZVCore {
namespace {

using Result = EventsQueue::SubscribeResult;

class EventsQueueTest : public ::testing::Test {
protected:
    void SetUp() override { eng::ResetAllStatics(); }
    void TearDown() override { eng::ResetAllStatics(); }

    // An event that records its name each time it runs.
    EventsQueue::Event Recording(const std::string& name) {
        // The owner and the name form the identity, not the lambda. Two calls of Recording("a")
        // therefore give equal events, and tests can build a new one to unsubscribe or query an
        // event queued earlier.
        return EventsQueue::Event(this, name, [this, name] { runs.push_back(name); });
    }

    std::vector<std::string> runs;
};

TEST_F(EventsQueueTest, WaitsForTheSplashThenRunsLowestFirstOneAtATime) {
    EventsQueue queue;
    const auto interstitial = Recording("interstitial");
    const auto consent = Recording("consent");
    const auto notifications = Recording("notifications");
    EXPECT_EQ(queue.Subscribe(interstitial, EventsQueue::PRIORITY_SPLASH_INTERSTITIAL), Result::Queued);
    EXPECT_EQ(queue.Subscribe(consent, EventsQueue::PRIORITY_PRIVACY_CONSENT), Result::Queued);
    EXPECT_EQ(queue.Subscribe(notifications, EventsQueue::PRIORITY_NOTIFICATION_PERMISSION), Result::Queued);
    EXPECT_TRUE(runs.empty());

    // The flag is false here and true in other tests, and the queue becomes active either way.
    CoreEvents::SendOnSplashScreenCompleted(false);
    EXPECT_TRUE(queue.IsQueueActive());
    EXPECT_EQ(runs, (std::vector<std::string>{"consent"}));

    // Nothing else starts until the running event says it is done.
    CoreEvents::SendOnSplashScreenCompleted(true);
    queue.Unsubscribe(interstitial); // still queued: leaves the queue without running
    EXPECT_EQ(runs, (std::vector<std::string>{"consent"}));
    // Consent was the running event, so unsubscribing it reports it finished. Notifications starts
    // inside this call, as the interstitial has already left the queue.
    queue.Unsubscribe(consent);
    EXPECT_EQ(runs, (std::vector<std::string>{"consent", "notifications"}));
    queue.Unsubscribe(notifications);
    EXPECT_EQ(runs, (std::vector<std::string>{"consent", "notifications"}));
    EXPECT_EQ(queue.QueuedCount(), 0u);

    // Once active, an event queued into an idle queue runs at once.
    const auto late = Recording("late");
    // The result is still Queued, although the event has already been started by the time the call
    // returns.
    EXPECT_EQ(queue.Subscribe(late, 7), Result::Queued);
    EXPECT_TRUE(queue.IsRunning(late));
    EXPECT_EQ(runs.back(), "late");
}

struct SubscribeCase {
    std::string name;
    // Subscriptions in order: event name and priority.
    std::vector<std::pair<std::string, int>> subscribe;
    // One result per subscription, in the same order.
    std::vector<Result> results;
    // What runs after the splash when every event unsubscribes once it ran.
    std::vector<std::string> runs;
};

void PrintTo(const SubscribeCase& c, std::ostream* os) {
    *os << c.name;
}

class EventsQueueSubscribeTable : public EventsQueueTest,
                                  public ::testing::WithParamInterface<SubscribeCase> {};

TEST_P(EventsQueueSubscribeTable, PriorityRules) {
    const SubscribeCase& c = GetParam();
    EventsQueue queue;
    std::vector<Result> results;
    for (const auto& [name, priority] : c.subscribe)
        results.push_back(queue.Subscribe(Recording(name), priority));
    EXPECT_EQ(results, c.results);

    CoreEvents::SendOnSplashScreenCompleted(true);
    // Finishes whichever event ran last until nothing is running. The empty check must come before
    // runs.back(), and the limit of ten ends the loop if a faulty queue keeps starting events.
    // Recording copies the name before Unsubscribe can start another event, so growth of the runs
    // vector does not disturb it.
    for (std::size_t guard = 0; guard < 10 && !runs.empty() && queue.IsRunning(Recording(runs.back()));
         ++guard)
        queue.Unsubscribe(Recording(runs.back()));
    EXPECT_EQ(runs, c.runs);
}

// A priority holds one event: with a at 2, b at 2 is refused, and c at 1 still goes ahead of a,
// giving c, a. The same event may wait at two priorities. Finishing its run at 2 then leaves the
// entry at 5 in place, so it runs twice.
INSTANTIATE_TEST_SUITE_P(Rules, EventsQueueSubscribeTable,
                         ::testing::Values(SubscribeCase{"SameEventSamePriorityQueuedOnce",
                                                         {{"a", 2}, {"a", 2}},
                                                         {Result::Queued, Result::AlreadyQueued},
                                                         {"a"}},
                                           SubscribeCase{"SameEventTwoPrioritiesQueuedTwice",
                                                         {{"a", 2}, {"a", 5}},
                                                         {Result::Queued, Result::Queued},
                                                         {"a", "a"}},
                                           SubscribeCase{
                                               "OtherEventAtTakenPriorityRefused",
                                               {{"a", 2}, {"b", 2}, {"c", 1}},
                                               {Result::Queued, Result::PriorityTaken, Result::Queued},
                                               {"c", "a"}},
                                           SubscribeCase{"NegativeAndLargePrioritiesOrderNumerically",
                                                         {{"a", 100}, {"b", -3}, {"c", 0}},
                                                         {Result::Queued, Result::Queued, Result::Queued},
                                                         {"b", "c", "a"}}),
                         [](const auto& info) { return info.param.name; });

TEST_F(EventsQueueTest, AnEventThatFinishesInsideItsOwnCallStartsTheNext) {
    EventsQueue queue;
    // Declared empty and assigned afterwards, because the lambda refers to the event by reference
    // and needs the finished value when it runs.
    EventsQueue::Event first;
    first = EventsQueue::Event(this, "first", [&] {
        runs.push_back("first");
        // The queue must already regard this event as running when it calls it. Otherwise this
        // would not count as finishing, and the second event would never start.
        queue.Unsubscribe(first); // the owner is done at once
    });
    (void)queue.Subscribe(first, 1);
    (void)queue.Subscribe(Recording("second"), 2);
    CoreEvents::SendOnSplashScreenCompleted(true);
    EXPECT_EQ(runs, (std::vector<std::string>{"first", "second"}));
    EXPECT_TRUE(queue.IsRunning(Recording("second")));
}

TEST_F(EventsQueueTest, UnsubscribeRemovesTheFirstQueuedEntryAndIgnoresStrangers) {
    EventsQueue queue;
    (void)queue.Subscribe(Recording("a"), 5);
    (void)queue.Subscribe(Recording("a"), 2);
    (void)queue.Subscribe(Recording("b"), 3);
    // First means lowest priority number, not earliest subscription. The entry at 5 was added
    // earlier but stays, so b at 3 runs before a. Had the entry at 5 gone instead, a would have
    // run first.
    queue.Unsubscribe(Recording("a"));        // the entry at 2
    queue.Unsubscribe(Recording("stranger")); // nothing
    EXPECT_EQ(queue.QueuedCount(), 2u);
    CoreEvents::SendOnSplashScreenCompleted(true);
    EXPECT_EQ(runs, (std::vector<std::string>{"b"}));
    queue.Unsubscribe(Recording("b"));
    EXPECT_EQ(runs, (std::vector<std::string>{"b", "a"}));
}

TEST_F(EventsQueueTest, EmptyEventsAreRefusedAndIdentitiesCompareAsDocumented) {
    EventsQueue queue;
    // An event without a callable is turned away before it takes a place in the queue.
    EXPECT_EQ(queue.Subscribe(EventsQueue::Event(this, "nothing", nullptr), 1), Result::EmptyEvent);
    EXPECT_EQ(queue.QueuedCount(), 0u);

    struct Owner {
        void Run() { ++count; }
        void Other() {}
        int count = 0;
    } owner, otherOwner;
    using E = EventsQueue::Event;
    // For a method, identity is the object together with the method. Changing either one gives a
    // different event.
    EXPECT_EQ(E::ForMethod(&owner, &Owner::Run), E::ForMethod(&owner, &Owner::Run));
    EXPECT_NE(E::ForMethod(&owner, &Owner::Run), E::ForMethod(&owner, &Owner::Other));
    EXPECT_NE(E::ForMethod(&owner, &Owner::Run), E::ForMethod(&otherOwner, &Owner::Run));
    // An event built from a bare lambda has no owner or name to compare. It equals its own copies,
    // but not another event built from a separate lambda, even one with the same body. Keep a copy
    // if it has to be unsubscribed later.
    const E lambda([] {});
    const E copy = lambda;
    EXPECT_EQ(copy, lambda);
    EXPECT_NE(E([] {}), lambda);

    (void)queue.Subscribe(E::ForMethod(&owner, &Owner::Run), 1);
    // The event calls the method on the original owner and not on a copy, so the count can be read
    // from the local object.
    CoreEvents::SendOnSplashScreenCompleted(true);
    EXPECT_EQ(owner.count, 1);
}

TEST_F(EventsQueueTest, ADestroyedQueueNoLongerListensForTheSplash) {
    { EventsQueue queue; }
    // The event is static and outlives the queue. A subscription left behind would make the next
    // splash call into a destroyed object.
    EXPECT_TRUE(CoreEvents::OnSplashScreenCompleted.Empty());
    CoreEvents::SendOnSplashScreenCompleted(true);
}

} // namespace
} // namespace ZVCore

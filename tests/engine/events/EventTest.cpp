/*
 * Covers Event: subscribing, removing by token, raising, and surviving handlers that throw. A
 * subscription is identified by a token, either built from an owner address and an operation name
 * or handed back for a lambda, and equal tokens are interchangeable. Raise works on the list as it
 * stood when it began, so handlers and other threads may change subscriptions meanwhile. It
 * reports a throwing handler to the log and goes on, whereas RaiseUnguarded lets the exception
 * out.
 */
#include "engine/events/Event.hpp"
#include "engine/core/Log.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

class EventTest : public ::testing::Test {
protected:
    // Collects log entries while the test runs. Some tests declare a local vector also called log,
    // which hides this member.
    eng::LogCapture log;
};

// One subscription in a table case: owner index, operation name, and the label its handler logs.
struct Named {
    int owner;
    std::string operation;
    // Defaulted so that the unsubscribe lists, which need no label, can leave it out.
    std::string label = {};
};

// Subscribes, then unsubscribes, then raises once. The removed list holds one result per
// unsubscribe in order, and calls holds the labels logged by the raise.
struct TokenCase {
    std::string name;
    std::vector<Named> subscribe;
    std::vector<Named> unsubscribe;
    std::vector<bool> removed;
    std::vector<std::string> calls;
};

class EventTokenTable : public EventTest, public ::testing::WithParamInterface<TokenCase> {};

TEST_P(EventTokenTable, UnsubscribingAnEqualSubscriptionRemovesTheRightOne) {
    const TokenCase& c = GetParam();
    // Only the addresses matter: they serve as three distinct owner identities and the values are
    // never read.
    const int owners[3] = {};
    std::vector<std::string> log;
    eng::Event<> event;
    for (const auto& s : c.subscribe)
        event.Subscribe(&owners[s.owner], s.operation, [&log, label = s.label] { log.push_back(label); });

    std::vector<bool> removed;
    // The token is built afresh instead of being kept from Subscribe, so removal has to work by
    // equality.
    for (const auto& u : c.unsubscribe)
        removed.push_back(event.Unsubscribe(eng::EventToken(&owners[u.owner], u.operation)));

    event.Raise();
    EXPECT_EQ(removed, c.removed);
    EXPECT_EQ(log, c.calls);
    // Each remaining handler logs exactly one label, so the list size must equal the number of
    // calls.
    EXPECT_EQ(event.Count(), c.calls.size());
}

// Among equal subscriptions the most recent one goes: with a, b, c where a and c share a token,
// one removal takes c and leaves a and b. Removing something unknown, or once too often, returns
// false and changes nothing.
INSTANTIATE_TEST_SUITE_P(
    Tokens, EventTokenTable,
    ::testing::Values(
        TokenCase{"TwiceThenOnceLeavesOne", {{0, "op", "a"}, {0, "op", "b"}}, {{0, "op"}}, {true}, {"a"}},
        TokenCase{"LastEqualOneGoes",
                  {{0, "op", "a"}, {1, "op", "b"}, {0, "op", "c"}},
                  {{0, "op"}},
                  {true},
                  {"a", "b"}},
        TokenCase{"OtherOwnerUntouched", {{0, "op", "a"}, {1, "op", "b"}}, {{1, "op"}}, {true}, {"a"}},
        TokenCase{
            "OtherOperationUntouched", {{0, "op", "a"}, {0, "other", "b"}}, {{0, "other"}}, {true}, {"a"}},
        TokenCase{"UnknownChangesNothing", {{0, "op", "a"}}, {{2, "op"}, {0, "nope"}}, {false, false}, {"a"}},
        TokenCase{
            "MoreRemovesThanAddsStopAtEmpty", {{0, "op", "a"}}, {{0, "op"}, {0, "op"}}, {true, false}, {}}),
    [](const auto& info) { return info.param.name; });

struct Listener {
    int hits = 0;
    void OnHit(int amount) { hits += amount; }
};

// A free function has no object to count in, so it adds to a global, which the test zeroes before
// use.
int g_freeHits = 0;
void FreeHit(int amount) {
    g_freeHits += amount;
}

TEST_F(EventTest, MethodsAndFunctionsAreNamedByThemselves) {
    eng::Event<int> event;
    Listener first, second;
    g_freeHits = 0;
    event.Subscribe(&first, &Listener::OnHit);
    // The same method subscribed twice gives two entries. One is removed below, so Raise(2) adds 2
    // to first.hits and not 4.
    event.Subscribe(&first, &Listener::OnHit);
    event.Subscribe(&second, &Listener::OnHit);
    event.Subscribe(&FreeHit);

    EXPECT_TRUE(event.Unsubscribe(&first, &Listener::OnHit));
    EXPECT_TRUE(event.Unsubscribe(&FreeHit));
    EXPECT_FALSE(event.Unsubscribe(&FreeHit));
    event.Raise(2);

    EXPECT_EQ(first.hits, 2);
    EXPECT_EQ(second.hits, 2);
    EXPECT_EQ(g_freeHits, 0);
}

TEST_F(EventTest, LambdaTokensAreDistinctAndRemoveOnlyTheirOwn) {
    eng::Event<> event;
    int a = 0, b = 0;
    // A lambda has no name or comparable identity, so the returned token is the means to remove it
    // later.
    const eng::EventToken ta = event.Subscribe([&a] { ++a; });
    const eng::EventToken tb = event.Subscribe([&b] { ++b; });
    EXPECT_NE(ta, tb);
    EXPECT_TRUE(event.Unsubscribe(ta));
    event.Raise();
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 1);

    // An empty handler subscribes nothing and hands back an empty token.
    EXPECT_TRUE(event.Subscribe(eng::Event<>::Handler{}).Empty());
    EXPECT_EQ(event.Count(), 1u);
}

TEST_F(EventTest, RaiseWalksTheListItStartedWith) {
    eng::Event<> event;
    std::vector<std::string> log;
    const int owner = 0;
    // While running, this handler removes the next one and itself and adds a third. None of that
    // affects the raise in progress: "second" is still called and "late" is not. The following
    // raise sees only "late".
    event.Subscribe(&owner, "first", [&] {
        log.push_back("first");
        event.Unsubscribe(eng::EventToken(&owner, "second"));
        event.Unsubscribe(eng::EventToken(&owner, "first"));
        event.Subscribe(&owner, "late", [&] { log.push_back("late"); });
    });
    event.Subscribe(&owner, "second", [&] { log.push_back("second"); });

    event.Raise();
    EXPECT_EQ(log, (std::vector<std::string>{"first", "second"}));
    log.clear();
    event.Raise();
    EXPECT_EQ(log, (std::vector<std::string>{"late"}));
}

TEST_F(EventTest, GuardedRaiseReportsAThrowAndGoesOn) {
    eng::Event<int> event("Hub.OnScore");
    std::vector<int> seen;
    event.Subscribe([&](int v) { seen.push_back(v); });
    // The two throwing handlers sit between two normal ones, so the last value, 3 * 10 = 30, shows
    // up only if the raise continues past both.
    event.Subscribe([](int) { throw std::runtime_error("bad score"); });
    event.Subscribe([](int) { throw 42; });
    event.Subscribe([&](int v) { seen.push_back(v * 10); });

    event.Raise(3);
    EXPECT_EQ(seen, (std::vector<int>{3, 30}));
    std::vector<std::string> errors;
    for (const auto& entry : log.Entries())
        if (entry.level == eng::LogLevel::Error) errors.push_back(entry.message);
    // The event's name leads each message. The thrown int is not a std::exception and has no text,
    // hence "unknown exception".
    EXPECT_EQ(errors, (std::vector<std::string>{"Hub.OnScore: subscriber threw: bad score",
                                                "Hub.OnScore: subscriber threw: unknown exception"}));

    seen.clear();
    // Unguarded, the first throw ends the raise, so the last handler never adds 40.
    EXPECT_THROW(event.RaiseUnguarded(4), std::runtime_error);
    EXPECT_EQ(seen, (std::vector<int>{4}));
}

TEST_F(EventTest, ThrowingLogSinkDoesNotEscapeTheRaise) {
    // Reporting the handler's exception now throws as well, and Raise has to contain that second
    // exception too.
    auto previous = eng::SetLogSink(
        [](eng::LogLevel, std::string_view, std::string_view) { throw std::logic_error("sink"); });
    eng::Event<> event("Hub.OnBroken");
    int after = 0;
    event.Subscribe([] { throw std::runtime_error("x"); });
    event.Subscribe([&] { ++after; });
    EXPECT_NO_THROW(event.Raise());
    EXPECT_EQ(after, 1);
    // The sink is global, so leaving the throwing one in place would affect later tests.
    eng::SetLogSink(std::move(previous));
}

// Three threads add and remove while two others raise without pause. Which handlers each raise
// sees is left open; what is checked is the final list once all threads are done.
TEST_F(EventTest, ConcurrentAddRemoveAndRaiseKeepTheList) {
    eng::Event<> event;
    std::atomic<int> stayingCalls{0};
    constexpr int STAYING = 4;
    for (int i = 0; i < STAYING; ++i)
        event.Subscribe([&] { stayingCalls.fetch_add(1); });

    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < 3; ++t) {
        threads.emplace_back([&event, t] {
            // The address of this local is the thread's own owner identity, so its "churn" token
            // cannot match that of another running thread.
            const int owner = t;
            for (int i = 0; i < 300; ++i) {
                event.Subscribe(&owner, "churn", [] {});
                const eng::EventToken kept = event.Subscribe([] {});
                event.Unsubscribe(eng::EventToken(&owner, "churn"));
                // Keeps the subscription when i is a multiple of 3, which is 100 of the 300 rounds
                // per thread.
                if (i % 3 != 0) event.Unsubscribe(kept);
            }
        });
    }
    for (int t = 0; t < 2; ++t) {
        threads.emplace_back([&] {
            while (!stop.load())
                event.Raise();
        });
    }
    // The first three threads are the ones changing the list. They are joined before stop is set,
    // so the raising threads stay active during all the changes.
    for (int t = 0; t < 3; ++t)
        threads[t].join();
    stop = true;
    for (std::size_t t = 3; t < threads.size(); ++t)
        threads[t].join();

    // 4 permanent handlers plus 3 * 100 kept ones gives 304; a lost or doubled update would change
    // the count.
    EXPECT_EQ(event.Count(), static_cast<std::size_t>(STAYING + 3 * 100));
    // The concurrent raises have already bumped the counter an unknown number of times, so it is
    // cleared before one last raise with no other thread running.
    stayingCalls = 0;
    event.Raise();
    EXPECT_EQ(stayingCalls.load(), STAYING);
}

} // namespace

/*
 * Checks the registry of reset hooks that ResetAllStatics runs in registration order. An event
 * built with the STATIC_HUB tag gets a hook that clears it, and other code can register its own,
 * named or unnamed. Hooks outlive the test unless removed, so tests whose hooks capture locals
 * unregister them before returning.
 */
#include "engine/events/StaticRegistry.hpp"
#include "engine/core/Log.hpp"
#include "engine/events/Event.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// The static member stands for a typical global hub: it registers itself on construction, and no
// test code mentions it to the registry.
struct Hub {
    inline static eng::Event<int> OnChanged{eng::STATIC_HUB, "Hub.OnChanged"};
};

TEST(StaticRegistryTest, ResetClearsStaticHubs) {
    Hub::OnChanged.Subscribe([](int) {});
    eng::ResetAllStatics();
    EXPECT_TRUE(Hub::OnChanged.Empty());
}

TEST(StaticRegistryTest, NamedHookRegistersOnceAndRunsInOrder) {
    std::vector<std::string> log;
    const auto first = eng::StaticRegistry::Register("test.first", [&] { log.push_back("first"); });
    // A name already taken returns the existing registration and drops the new callback, so
    // "again" never reaches the log.
    const auto again = eng::StaticRegistry::Register("test.first", [&] { log.push_back("again"); });
    const auto second = eng::StaticRegistry::Register("test.second", [&] { log.push_back("second"); });
    EXPECT_EQ(first, again);

    eng::ResetAllStatics();
    EXPECT_EQ(log, (std::vector<std::string>{"first", "second"}));

    eng::StaticRegistry::Unregister(first);
    eng::StaticRegistry::Unregister(second);
    log.clear();
    eng::ResetAllStatics();
    EXPECT_TRUE(log.empty());
}

TEST(StaticRegistryTest, HookMayDestroyAHubWhoseHookComesLater) {
    // An optional lets the hub be destroyed in the middle of a reset, by the hook below.
    std::optional<eng::Event<>> owned;
    // Registered before the hub exists, so its hook runs first and the hub's own hook is still
    // pending when the hub dies.
    const auto killer = eng::StaticRegistry::Register([&] { owned.reset(); });
    owned.emplace(eng::STATIC_HUB, "Owned.OnThing");
    owned->Subscribe([] {});

    // The dead hub's hook must be skipped, not called on freed memory (ASan would catch it).
    eng::ResetAllStatics();
    EXPECT_FALSE(owned.has_value());
    eng::StaticRegistry::Unregister(killer);
}

TEST(StaticRegistryTest, ThrowingHookIsReportedAndTheRestRun) {
    eng::LogCapture log;
    bool ranAfter = false;
    // Registered ahead of the good hook, so ranAfter becomes true only if the reset carries on
    // past the exception.
    const auto bad = eng::StaticRegistry::Register("test.bad", [] { throw std::runtime_error("boom"); });
    const auto good = eng::StaticRegistry::Register("test.good", [&] { ranAfter = true; });

    eng::ResetAllStatics();
    EXPECT_TRUE(ranAfter);
    EXPECT_TRUE(log.Contains("reset hook test.bad threw: boom", eng::LogLevel::Error));

    eng::StaticRegistry::Unregister(bad);
    eng::StaticRegistry::Unregister(good);
}

} // namespace

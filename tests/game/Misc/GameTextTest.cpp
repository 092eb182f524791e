#include "game/Misc/GameText.hpp"

#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"
#include "tests/support/CleanStatics.hpp"

#include <gtest/gtest.h>

namespace {

// Without a text (here: no language at all) a key shows as itself, filled in like a text, and is
// reported once however often it is asked for.
TEST(GameText, AKeyWithoutATextShowsAsItselfAndIsLoggedOnce) {
    const eng::test::CleanStatics clean;
    eng::Engine engine;
    eng::LogCapture log;
    EXPECT_EQ(GameText("HomeMenu.Castle"), "HomeMenu.Castle");
    EXPECT_EQ(GameText("HomeMenu.Castle", {3}), "HomeMenu.Castle");
    EXPECT_EQ(GameText(""), "");
    int reports = 0;
    for (const auto& entry : log.Entries())
        if (entry.message.find("no text for HomeMenu.Castle") != std::string::npos) ++reports;
    EXPECT_EQ(reports, 1);
}

} // namespace

/*
 * Drives the screen stack through pushes, pops and replacements and checks which screen is
 * current, which are visible and how deep the stack is. The fixture registers three templates with
 * a Screen component and one without, then gives the manager a canvas to put screens under.
 * Removed screens go away with the next frame, so the tests run one before they look.
 */
#include "kit/ZVUserInterface/ScreenManager.hpp"

#include "engine/core/Engine.hpp"
#include "engine/core/Object.hpp"
#include "engine/scenes/Templates.hpp"
#include "engine/ui/Canvas.hpp"
#include "tests/support/CleanStatics.hpp"

#include <gtest/gtest.h>

namespace {

using ZVUserInterface::Screen;
using ZVUserInterface::ScreenManager;

// Statics are cleaned by the first member, which is built before the engine and destroyed after
// it.
class ScreenManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"Screens/A", "Screens/B", "Screens/C"})
            eng::Templates::Register(name, [name]() -> eng::Object& {
                eng::Object& root = eng::Object::Create(name);
                root.AddComponent<Screen>();
                return root;
            });
        // Builds an object without a Screen component, which a push must refuse.
        eng::Templates::Register("Screens/NotAScreen",
                                 []() -> eng::Object& { return eng::Object::Create("Plain"); });
        screens = ScreenManager::Instance();
        screens->SetRootCanvas(&eng::Object::Create("Root").AddComponent<eng::Canvas>());
    }

    eng::test::CleanStatics clean;
    eng::Engine engine;
    ScreenManager* screens = nullptr;
};

TEST_F(ScreenManagerTest, PopDestroysTheTopAndShowsTheOneBelow) {
    Screen* a = screens->PushScreen("Screens/A");
    Screen* b = screens->PushScreen("Screens/B");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_FALSE(a->Owner().ActiveSelf());
    EXPECT_EQ(&a->Owner().Root(), &screens->GetCanvas()->Owner());
    // A handle turns empty once its screen is destroyed, whereas the plain pointer b could no
    // longer be used to find out.
    eng::Handle<Screen> top(b);
    screens->PopScreen();
    engine.RunFrame(0.1);
    EXPECT_FALSE(top.Get());
    EXPECT_TRUE(a->Owner().ActiveSelf());
    EXPECT_EQ(screens->GetCurrentScreen(), a);
}

TEST_F(ScreenManagerTest, ReplacingKeepsTheStackDepthAndReplaceAllEmptiesIt) {
    Screen* a = screens->PushScreen("Screens/A");
    // The extra argument places the new screen behind the current one, hence B's lower sibling
    // index.
    Screen* b = screens->PushScreen("Screens/B", true);
    EXPECT_LT(b->Owner().SiblingIndex(), a->Owner().SiblingIndex());
    // C takes B's place, so the stack goes from A, B to A, C and its depth stays 2.
    Screen* c = screens->ReplaceScreen("Screens/C");
    engine.RunFrame(0.1);
    EXPECT_EQ(screens->GetScreenStackCount(), 2);
    EXPECT_EQ(screens->GetCurrentScreen(), c);
    screens->ReplaceAllScreens("Screens/B");
    engine.RunFrame(0.1);
    EXPECT_EQ(screens->GetScreenStackCount(), 1);
}

// Bad requests are logged and leave the stack as it was.
TEST_F(ScreenManagerTest, MissingTemplatesAndEmptyStacksChangeNothing) {
    // The stack is still empty here, so neither a pop nor a replacement has anything to work on.
    screens->PopScreen();
    EXPECT_EQ(screens->ReplaceScreen("Screens/A"), nullptr);
    EXPECT_EQ(screens->PushScreen("Screens/Nowhere"), nullptr);
    EXPECT_EQ(screens->PushScreen("Screens/NotAScreen"), nullptr);
    EXPECT_EQ(screens->GetScreenStackCount(), 0);
    Screen* a = screens->PushScreen("Screens/A");
    // The back button pops the screen even when it is the last one, leaving a depth of 0.
    a->OnBackPressed();
    engine.RunFrame(0.1);
    EXPECT_EQ(screens->GetScreenStackCount(), 0);
}

} // namespace

#include "kit/ZVGameplay/Utils/Pool.hpp"

#include "engine/core/Engine.hpp"
#include "engine/core/Object.hpp"
#include "engine/scenes/Templates.hpp"
#include "tests/support/CleanStatics.hpp"

#include <gtest/gtest.h>

namespace {

TEST(PoolTest, IdleCopiesComeOutOldestFirstAndNeverDestroyedOrTwice) {
    eng::test::CleanStatics clean;
    eng::Engine engine;
    eng::Templates::Register("Test/Dust", []() -> eng::Object& { return eng::Object::Create("Dust"); });
    eng::Object& parent = eng::Object::Create("Parent");
    ZVGameplay::Pool pool(false, eng::Template::FromPath("Test/Dust"), 2, &parent);
    EXPECT_EQ(pool.IdleCount(), 2);
    EXPECT_EQ(parent.ChildCount(), 2);

    eng::Object* first = pool.GetElementObject(nullptr, true);
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->ActiveSelf());
    EXPECT_EQ(first->Name(), "Dust");
    // An idle copy destroyed by someone else is skipped, and a fixed pool then has none.
    eng::Object* second = pool.GetElementObject(nullptr, true);
    pool.ReturnElement(second);
    eng::Destroy(second);
    EXPECT_EQ(pool.GetElementObject(nullptr, true), nullptr);

    // Returned twice, queued once: the next two requests cannot both get it.
    pool.ReturnElement(first);
    pool.ReturnElement(first);
    EXPECT_FALSE(first->ActiveSelf());
    EXPECT_EQ(pool.IdleCount(), 1);
    EXPECT_EQ(pool.GetElementObject(nullptr, true), first);
    EXPECT_EQ(pool.GetElementObject(nullptr, true), nullptr);

    // A dynamic pool makes a copy when none is idle.
    ZVGameplay::Pool dynamic(true, eng::Template::FromPath("Test/Dust"), 0, &parent);
    EXPECT_TRUE(dynamic.GetElementObject(nullptr, true));
    dynamic.Clear();
    EXPECT_EQ(dynamic.IdleCount(), 0);
}

} // namespace

/*
 * Checks where a pool puts its copies and which ones it gives up. The fixture supplies an engine,
 * a default parent and a template, and each test builds a pool on them, takes a copy and looks at
 * its parent, position or lifetime. A taken copy belongs to its user until ReturnElement makes it
 * idle again, and Clear reaches idle copies alone.
 */
#include "kit/ZVGameplay/Utils/Pool.hpp"

#include "engine/core/Engine.hpp"
#include "engine/core/Object.hpp"
#include "tests/support/CleanStatics.hpp"

#include <gtest/gtest.h>

namespace {

using ZVGameplay::Pool;

class PoolParentingTest : public ::testing::Test {
protected:
    eng::test::CleanStatics clean;
    eng::Engine engine;
    eng::Object& home = eng::Object::Create("Home");
    eng::Template dust{"Dust", []() -> eng::Object& { return eng::Object::Create("Dust"); }};
};

TEST_F(PoolParentingTest, DynamicPoolMakesANamedActiveCopyUnderTheGivenParent) {
    Pool pool(true, dust, 0, &home);
    eng::Object& soldier = eng::Object::Create("Soldier");
    eng::Object* element = pool.GetElementObject(&soldier, true);
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->Name(), "Dust");
    EXPECT_EQ(element->Parent(), &soldier);
    EXPECT_TRUE(element->ActiveInHierarchy());
}

TEST_F(PoolParentingTest, NoParentMeansTheDefaultParentKeepingTheWorldPosition) {
    home.GetTransform().SetPosition({10.0f, 0.0f, 0.0f});
    Pool pool(true, dust, 0, &home);
    eng::Object* element = pool.GetElementObject(nullptr, true);
    ASSERT_NE(element, nullptr);
    element->GetTransform().SetPosition({3.0f, 2.0f, 1.0f});
    // The position is world space: with the parent at x = 10, a copy whose local position was kept
    // instead would end up at 13, not 3.
    pool.ReturnElement(element);
    EXPECT_EQ(element->Parent(), &home);
    EXPECT_EQ(element->GetTransform().Position(), glm::vec3(3.0f, 2.0f, 1.0f));
    EXPECT_EQ(pool.GetElementObject(nullptr, true), element);
    EXPECT_EQ(element->GetTransform().Position(), glm::vec3(3.0f, 2.0f, 1.0f));
}

TEST_F(PoolParentingTest, ClearDestroysOnlyTheIdleCopies) {
    Pool pool(true, dust, 3, &home);
    // Taking one of the three copies to another parent leaves two idle ones under home, so the
    // child count below covers just the copies that Clear should remove.
    eng::Object& out = *pool.GetElementObject(&eng::Object::Create("Elsewhere"), true);
    pool.Clear();
    engine.RunFrame(0.1);
    EXPECT_EQ(home.ChildCount(), 0);
    EXPECT_FALSE(out.IsDestroyed());
    pool.ReturnElement(&out);
    EXPECT_EQ(pool.IdleCount(), 1);
}

} // namespace

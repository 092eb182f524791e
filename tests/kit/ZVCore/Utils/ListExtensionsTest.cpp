/*
 * Checks the list helpers for random picks, shuffling, index and membership tests, and emptying a
 * list of shared pointers. The draws come from eng::Random, whose script is shared static state,
 * so the fixture resets it before and after a test to keep leftover draws from leaking into the
 * next one. Tests that depend on a particular draw script it first, then read ScriptedLeft to see
 * how many draws the helper consumed.
 */
#include "kit/ZVCore/Utils/ListExtensions.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace ZVCore {
namespace {

class ListExtensionsTest : public testing::Test {
protected:
    void SetUp() override { eng::Random::Reset(); }
    void TearDown() override { eng::Random::Reset(); }
};

TEST_F(ListExtensionsTest, GetRandomUsesTheDrawAsIndex) {
    const std::vector<std::string> names = {"a", "b", "c"};
    eng::Random::Script({2, 0, 1});
    EXPECT_EQ(ListExtensions::GetRandom(names), "c");
    EXPECT_EQ(ListExtensions::GetRandom(names), "a");
    EXPECT_EQ(ListExtensions::GetRandom(names), "b");

    // An empty list gives back a default value, null for a pointer and 0 for an int, without
    // drawing, so the scripted 5 is still waiting at the end.
    eng::Random::Script({5});
    EXPECT_EQ(ListExtensions::GetRandom(std::vector<std::shared_ptr<int>>{}), nullptr);
    EXPECT_EQ(ListExtensions::GetRandom(std::vector<int>{}), 0);
    EXPECT_EQ(eng::Random::ScriptedLeft(), 1u);
}

TEST_F(ListExtensionsTest, ShuffleSwapsFromTheBackWithScriptedDraws) {
    std::vector<int> list = {0, 1, 2, 3};
    // i = 3 swaps with 0, i = 2 with 2, i = 1 with 0.
    eng::Random::Script({0, 2, 0});
    ListExtensions::Shuffle(list);
    // Traced: {0,1,2,3} becomes {3,1,2,0}, stays so when 2 swaps with itself, then becomes
    // {1,3,2,0}.
    EXPECT_EQ(list, (std::vector<int>{1, 3, 2, 0}));
    EXPECT_EQ(eng::Random::ScriptedLeft(), 0u);

    std::vector<int> single = {7};
    // A one-element list needs no swap and must not use up a draw, or later scripted picks would
    // shift.
    eng::Random::Script({0});
    ListExtensions::Shuffle(single);
    EXPECT_EQ(single, std::vector<int>{7});
    EXPECT_EQ(eng::Random::ScriptedLeft(), 1u);
}

TEST_F(ListExtensionsTest, ShuffleKeepsEveryElement) {
    std::vector<int> list(50);
    for (int i = 0; i < 50; ++i)
        list[static_cast<size_t>(i)] = i;
    // Nothing is scripted here, so the order is unknown; sorting a copy shows that no value was
    // lost or doubled.
    ListExtensions::Shuffle(list);
    std::vector<int> sorted = list;
    std::sort(sorted.begin(), sorted.end());
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(sorted[static_cast<size_t>(i)], i);
}

TEST_F(ListExtensionsTest, IndexChecksAndContains) {
    const std::vector<std::string> list = {"Alpha", "beta"};
    const std::vector<std::string>* none = nullptr;
    EXPECT_TRUE(ListExtensions::IsValidIndex(list, 0));
    EXPECT_TRUE(ListExtensions::IsValidIndex(list, 1));
    EXPECT_FALSE(ListExtensions::IsValidIndex(list, 2));
    EXPECT_FALSE(ListExtensions::IsValidIndex(list, -1));
    EXPECT_FALSE(ListExtensions::IsValidIndex(none, 0));
    EXPECT_TRUE(ListExtensions::Contains(list, "Alpha"));
    EXPECT_FALSE(ListExtensions::Contains(list, "alpha"));
    EXPECT_FALSE(ListExtensions::Contains(none, "Alpha"));
}

TEST_F(ListExtensionsTest, DestroyAllAndClearGoesBackToFrontSkippingEmpties) {
    std::vector<std::shared_ptr<int>> list = {std::make_shared<int>(1), nullptr, std::make_shared<int>(3)};
    std::vector<int> destroyed;
    ListExtensions::DestroyAllAndClear(list,
                                       [&](const std::shared_ptr<int>& item) { destroyed.push_back(*item); });
    // The callback dereferences its item, so the null slot must be skipped before the call; 3
    // comes before 1 because the walk starts at the back.
    EXPECT_EQ(destroyed, (std::vector<int>{3, 1}));
    EXPECT_TRUE(list.empty());
}

} // namespace
} // namespace ZVCore

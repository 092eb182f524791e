/*
 * Pins the order CompareText gives by walking a sorted table and comparing neighbours in both
 * directions, so a sign error on either side shows up.
 */
#include "kit/ZVCore/Utils/TextOrder.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace ZVCore {
namespace {

// Case only breaks ties: "AB" precedes "b", yet "aB" precedes "Ab" because the first differing
// letter decides.
TEST(TextOrder, CaseFoldsFirstThenLowerBeforeUpper) {
    // Each entry sorts strictly before the next.
    const char* ordered[] = {"",   "-x", "_id", "1",  "10", "9a", "a", "A",
                             "ab", "aB", "Ab",  "AB", "b",  "B1", "Z", "\xC3\xA9"};
    for (size_t i = 0; i + 1 < std::size(ordered); ++i) {
        EXPECT_LT(CompareText(ordered[i], ordered[i + 1]), 0) << ordered[i] << " < " << ordered[i + 1];
        EXPECT_GT(CompareText(ordered[i + 1], ordered[i]), 0) << ordered[i + 1] << " > " << ordered[i];
    }
    EXPECT_EQ(CompareText("same", "same"), 0);
}

} // namespace
} // namespace ZVCore

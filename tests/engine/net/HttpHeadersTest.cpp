/*
 * Checks that HttpHeaders ignores case in names while keeping repeated entries in the order they
 * were added.
 */
#include "engine/net/HttpHeaders.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace eng::net {
namespace {

using ::testing::ElementsAre;

TEST(HttpHeadersTest, LooksUpRepeatedNamesIgnoringCase) {
    HttpHeaders headers{{"Set-Token", "one"}, {"Content-Length", "12"}, {"set-token", "two"}};

    EXPECT_EQ(headers.Find("CONTENT-LENGTH"), "12");
    // With two entries of the name, the first one wins.
    EXPECT_EQ(headers.Find("set-TOKEN"), "one");
    EXPECT_THAT(headers.FindAll("Set-Token"), ElementsAre("one", "two"));
    EXPECT_FALSE(headers.Find("Content-Type").has_value());
    EXPECT_TRUE(headers.FindAll("Content-Type").empty());
}

TEST(HttpHeadersTest, SetReplacesEveryValueOfTheName) {
    // Accept and accept are one name with two values; X-Id between them must survive Set.
    HttpHeaders headers{{"Accept", "a"}, {"X-Id", "1"}, {"accept", "b"}};

    headers.Set("ACCEPT", "c");

    EXPECT_THAT(headers.FindAll("accept"), ElementsAre("c"));
    EXPECT_EQ(headers.Find("X-Id"), "1");
    headers.Remove("x-id");
    EXPECT_FALSE(headers.Has("X-Id"));
}

} // namespace
} // namespace eng::net

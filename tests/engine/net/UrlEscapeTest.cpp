/*
 * Checks URL escaping in two styles, form and path, in both directions. They differ in the space:
 * a form writes it as + and a path as %20, so only the form reader turns + back into a space. One
 * table is run through both styles and back, and a second covers malformed input, which is passed
 * through and not rejected.
 */
#include "engine/net/UrlEscape.hpp"

#include <gtest/gtest.h>

#include <string>

namespace eng::net {
namespace {

// Strings that know their length, because one row has a zero byte inside.
struct EscapeCase {
    std::string text;
    std::string form;
    std::string path;
};

class UrlEscapeTest : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(UrlEscapeTest, EscapesAndReadsBack) {
    const EscapeCase& c = GetParam();
    EXPECT_EQ(EscapeUrl(c.text), c.form);
    EXPECT_EQ(EscapeUrlPath(c.text), c.path);
    EXPECT_EQ(UnescapeUrl(c.form), c.text);
    EXPECT_EQ(UnescapeUrlPath(c.path), c.text);
}

// Escaping works byte by byte: the two UTF-8 bytes C3 A9 become %C3%A9.
INSTANTIATE_TEST_SUITE_P(
    Table, UrlEscapeTest,
    ::testing::Values(EscapeCase{"", "", ""}, EscapeCase{"AZaz09", "AZaz09", "AZaz09"},
                      EscapeCase{"-._~", "-._~", "-._~"}, EscapeCase{"a b", "a+b", "a%20b"},
                      EscapeCase{"1+1=2", "1%2B1%3D2", "1%2B1%3D2"},
                      EscapeCase{"a/b?c&d#e", "a%2Fb%3Fc%26d%23e", "a%2Fb%3Fc%26d%23e"},
                      EscapeCase{"100%", "100%25", "100%25"}, EscapeCase{"\n\t", "%0A%09", "%0A%09"},
                      EscapeCase{"caf\xC3\xA9", "caf%C3%A9", "caf%C3%A9"},
                      EscapeCase{"\xE6\x97\xA5\xE6\x9C\xAC", "%E6%97%A5%E6%9C%AC", "%E6%97%A5%E6%9C%AC"},
                      EscapeCase{"\xF0\x9F\x98\x80!", "%F0%9F%98%80%21", "%F0%9F%98%80%21"},
                      EscapeCase{std::string("a\0b", 3), "a%00b", "a%00b"}));

TEST(UrlUnescapeTest, ToleratesLooseInput) {
    struct Case {
        const char* text;
        const char* form;
        const char* path;
    };
    // A percent sign without two hex digits after it stays as it is, and reading goes on with the
    // next character: in %%41 the first sign is kept and %41 becomes A.
    const Case cases[] = {
        {"%c3%a9", "\xC3\xA9", "\xC3\xA9"}, // lower-case hex
        {"a+b", "a b", "a+b"},
        {"%", "%", "%"},
        {"%4", "%4", "%4"},
        {"%G1x", "%G1x", "%G1x"},
        {"50%+", "50% ", "50%+"},
        {"%%41", "%A", "%A"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(UnescapeUrl(c.text), c.form) << c.text;
        EXPECT_EQ(UnescapeUrlPath(c.text), c.path) << c.text;
    }
}

} // namespace
} // namespace eng::net

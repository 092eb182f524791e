/*
 * Checks two static helpers: one cuts or pads the built-in version to a number of parts, the other
 * orders two version texts part by part as numbers.
 */
#include "kit/ZVCore/Utils/Application.hpp"
#include "kit/ZVCore/Utils/EmbededVersion.hpp"

#include <gtest/gtest.h>

namespace ZVCore {
namespace {

// A depth below 1 acts as 1, and parts past the four of the built-in version are filled with 0, so
// depth 6 ends in ".0.0".
TEST(Application, VersionAtDepth) {
    EXPECT_EQ(Application::GetApplicationVersion(), EmbededVersion::Version);
    const struct {
        int depth;
        const char* expected;
    } cases[] = {
        {-3, "1"}, {0, "1"}, {1, "1"}, {2, "1.3"}, {4, "1.3.7.1805"}, {6, "1.3.7.1805.0.0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Application::GetApplicationVersion(c.depth), c.expected) << c.depth;
}

// As text "1.10.0" would sort before "1.2.3"; as integers 2 < 10 reverses that. Equal versions do
// not precede each other.
TEST(Application, PrecedesVersionComparesPartsAsIntegers) {
    const struct {
        const char* version;
        const char* versionToCompare;
        bool precedes;
    } cases[] = {
        {"1.2.3", "1.10.0", true},
        {"1.10.0", "1.2.3", false},
        {"1.3.7.1805", "1.3.7.1805", false},
        {"1.3.7", "1.3.8", true},
        {"2.0", "1.9.9", false},
        // Parts past the end of `version` count as 0.
        {"1.2", "1.2.1", true},
        {"1.2", "1.2.0", false},
        // Only the parts of versionToCompare are compared.
        {"1.2.0.5", "1.2", false},
        {"1.x", "1.1", true},
        {"", "0.0.1", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Application::PrecedesVersion(c.version, c.versionToCompare), c.precedes)
            << c.version << " vs " << c.versionToCompare;
    }
}

} // namespace
} // namespace ZVCore

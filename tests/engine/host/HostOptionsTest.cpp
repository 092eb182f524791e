/*
 * Checks how ParseHostArgs turns a command line into HostOptions, or into an error text followed
 * by the usage. A table of command lines feeds one parameterized test, which puts a program name
 * before the row's arguments, parses them, and compares either the options field by field or a
 * part of the error. Help is tested apart, since it gives no options yet is no failure: the help
 * flag is set and the usage arrives in the error field.
 */
#include "engine/host/HostOptions.hpp"

#include <gtest/gtest.h>

#include <ostream>

#include <string>
#include <vector>

namespace eng {
namespace {

struct ArgsCase {
    const char* name;
    std::vector<const char*> args; // after the program name
    // Decides which of the two fields below is read: errorPart when false, expected when true.
    bool ok;
    const char* errorPart; // for bad command lines
    HostOptions expected;  // for good ones
};

// Edits a default HostOptions, so a row names just the fields that differ and the test also checks
// that the others kept their defaults.
HostOptions With(auto&& edit) {
    HostOptions options;
    edit(options);
    return options;
}

// GoogleTest finds this overload by argument-dependent lookup when it prints a parameter; without
// it a failing row would show up as raw bytes.
void PrintTo(const ArgsCase& row, std::ostream* os) {
    *os << row.name;
}

const ArgsCase ARGS_CASES[] = {
    {"Nothing", {}, true, "", {}},
    {"Everything",
     {"--headless", "--frames", "120", "--data-dir", "/tmp/d", "--device", "phone.json", "--screenshot",
      "shot.png", "--seed", "42", "--verbose"},
     true,
     "",
     With([](HostOptions& o) {
         o.headless = true;
         o.frames = 120;
         o.dataDir = "/tmp/d";
         o.deviceFile = "phone.json";
         o.screenshotPath = "shot.png";
         o.seed = 42u;
         o.verbose = true;
     })},
    {"ValuesAfterEquals", {"--frames=7", "--seed=4294967295"}, true, "", With([](HostOptions& o) {
         o.frames = 7;
         // The largest 32-bit unsigned value, 2^32 - 1. SeedTooBig goes one higher and must be
         // refused, not wrapped to 0.
         o.seed = 4294967295u;
     })},
    {"FastRunsHeadless", {"--fast"}, true, "", With([](HostOptions& o) {
         o.headless = true;
         o.fast = true;
     })},
    {"UnknownFlag", {"--fullscreen"}, false, "unknown option '--fullscreen'", {}},
    {"StrayWord", {"level3"}, false, "unknown option 'level3'", {}},
    {"MissingValue", {"--frames"}, false, "--frames needs a value", {}},
    {"EmptyValue", {"--device="}, false, "--device needs a value", {}},
    {"NegativeFrames", {"--frames", "-1"}, false, "--frames needs a whole number", {}},
    {"NotANumber", {"--frames", "ten"}, false, "--frames needs a whole number", {}},
    {"SeedTooBig", {"--seed", "4294967296"}, false, "--seed needs a whole number", {}},
    {"ValueOnASwitch", {"--headless=yes"}, false, "--headless takes no value", {}},
};

class ParseHostArgsCase : public testing::TestWithParam<ArgsCase> {};

TEST_P(ParseHostArgsCase, Parses) {
    const ArgsCase& row = GetParam();
    std::vector<const char*> argv{"dravolk"};
    argv.insert(argv.end(), row.args.begin(), row.args.end());
    // Unlike main's argv, this array has no null pointer at the end, so the parser must go by the
    // count. The Nothing row passes a count of 1.
    const HostArgsResult result = ParseHostArgs(static_cast<int>(argv.size()), argv.data());
    EXPECT_FALSE(result.help);
    if (!row.ok) {
        EXPECT_FALSE(result.options.has_value());
        EXPECT_NE(result.error.find(row.errorPart), std::string::npos) << result.error;
        EXPECT_NE(result.error.find("usage: dravolk"), std::string::npos) << "the usage follows the error";
        return;
    }
    // Stops the test here on failure, because dereferencing an empty optional below would be
    // undefined.
    ASSERT_TRUE(result.options.has_value()) << result.error;
    const HostOptions& options = *result.options;
    EXPECT_EQ(options.headless, row.expected.headless);
    EXPECT_EQ(options.fast, row.expected.fast);
    EXPECT_EQ(options.frames, row.expected.frames);
    EXPECT_EQ(options.screenshotPath, row.expected.screenshotPath);
    EXPECT_EQ(options.seed, row.expected.seed);
    EXPECT_EQ(options.dataDir, row.expected.dataDir);
    EXPECT_EQ(options.deviceFile, row.expected.deviceFile);
    EXPECT_EQ(options.verbose, row.expected.verbose);
}

INSTANTIATE_TEST_SUITE_P(CommandLines, ParseHostArgsCase, testing::ValuesIn(ARGS_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// A valid option before --help must not bring options back.
TEST(ParseHostArgs, HelpGivesTheUsageAndNoOptions) {
    const char* argv[] = {"dravolk", "--frames", "3", "--help"};
    const HostArgsResult result = ParseHostArgs(4, argv);
    EXPECT_TRUE(result.help);
    EXPECT_FALSE(result.options.has_value());
    for (const char* flag : {"--headless", "--fast", "--frames", "--data-dir", "--device", "--screenshot",
                             "--seed", "--verbose"})
        EXPECT_NE(result.error.find(flag), std::string::npos) << flag;
}

} // namespace
} // namespace eng

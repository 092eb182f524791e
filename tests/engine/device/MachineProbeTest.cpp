/*
 * Tests the parsing and hashing helpers behind the machine's profile: locale names, meminfo text
 * and the device id. Each takes plain text and returns a value, so the tests feed in literal
 * strings and need no fixture, no reset and no particular machine.
 */
#include "engine/device/MachineProbe.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

// A locale name and its expected parts; nullopt means the name does not supply that part.
struct LocaleCase {
    const char* name;
    std::optional<std::string> language;
    std::optional<std::string> country;
};

class LocaleTable : public ::testing::TestWithParam<LocaleCase> {};

TEST_P(LocaleTable, SplitsLanguageAndCountry) {
    const eng::LocaleParts parts = eng::ParseLocale(GetParam().name);
    EXPECT_EQ(parts.language, GetParam().language);
    EXPECT_EQ(parts.country, GetParam().country);
}

// Either separator works and case is normalised, so "FR-ca" gives fr and CA. Encoding and modifier
// suffixes are dropped, a numeric region such as 001 is not a country, and C, POSIX and an empty
// name give neither part.
INSTANTIATE_TEST_SUITE_P(
    Locales, LocaleTable,
    ::testing::Values(LocaleCase{"en_US.UTF-8", "en", "US"}, LocaleCase{"pt_BR", "pt", "BR"},
                      LocaleCase{"de_AT.ISO-8859-1@euro", "de", "AT"}, LocaleCase{"FR-ca", "fr", "CA"},
                      LocaleCase{"ja", "ja", std::nullopt}, LocaleCase{"fil_PH", "fil", "PH"},
                      LocaleCase{"en_001", "en", std::nullopt}, LocaleCase{"C", std::nullopt, std::nullopt},
                      LocaleCase{"POSIX", std::nullopt, std::nullopt},
                      LocaleCase{"C.UTF-8", std::nullopt, std::nullopt},
                      LocaleCase{"", std::nullopt, std::nullopt}));

TEST(MachineProbeTest, MeminfoReadsTotalFreeAndCached) {
    // The input also has near misses: SwapCached must not be taken for Cached, nor MemAvailable
    // for MemFree, and malformed lines must not stop the parse.
    const eng::MemoryInfo info = eng::ParseMeminfo("MemTotal:       16318412 kB\n"
                                                   "MemFree:         2097152 kB\n"
                                                   "MemAvailable:    9000000 kB\n"
                                                   "Buffers:          100000 kB\n"
                                                   "Cached:          1048576 kB\n"
                                                   "SwapCached:        99999 kB\n"
                                                   "garbage line\n"
                                                   "Broken: x kB");
    // Kilobytes are divided by 1024 and rounded down: 16318412 / 1024 is about 15935.95.
    EXPECT_EQ(info.totalMB, 15935);
    EXPECT_EQ(info.freeMB, 2048);
    EXPECT_EQ(info.cachedMB, 1024);
    // A missing entry stays unset, which callers can tell from a real zero.
    EXPECT_FALSE(eng::ParseMeminfo("nothing useful").totalMB.has_value());
}

TEST(MachineProbeTest, DeviceIdIsStableAndHidesTheMachineId) {
    const std::string id = eng::HashDeviceId("0123456789abcdef0123456789abcdef\n");
    // The trailing newline, which a file read leaves behind, must not affect the id.
    EXPECT_EQ(id, eng::HashDeviceId("0123456789abcdef0123456789abcdef"));
    // One changed final digit has to give another id.
    EXPECT_NE(id, eng::HashDeviceId("0123456789abcdef0123456789abcdee"));
    EXPECT_EQ(id.size(), 32u);
    EXPECT_EQ(id.find("0123456789abcdef"), std::string::npos);
    // Pinned: a player's id must not change between builds.
    EXPECT_EQ(eng::HashDeviceId("machine"), "c607da7332f456d54807bd2d35d77bd3");
    // Input that is blank after trimming has no id to hash and gets a fixed placeholder.
    EXPECT_EQ(eng::HashDeviceId(" \n"), "n/a");
}

} // namespace

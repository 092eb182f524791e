/*
 * Checks the date and time helpers against tables of inputs with known answers. The fixture starts
 * the engine at a fixed instant with a UTC offset of zero, and tests move the engine's device
 * clock or offset before they ask TimeUtils, so results do not depend on the machine. The tables
 * dwell on the edges: instants before 1970, invalid dates, the limits of the 64-bit range and
 * exact halves. Network time is the exception, as it follows the engine's elapsed real time.
 */
#include "kit/ZVCore/Time/TimeUtils.hpp"
#include "tests/support/CleanStatics.hpp"

#include "engine/core/Engine.hpp"
#include "engine/events/StaticRegistry.hpp"
#include "engine/time/Time.hpp"
#include "kit/ZVCore/Time/NTPServerTimeManager.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace ZVCore {
namespace {

constexpr std::int64_t JAN_1_2024_MS = 1'704'067'200'000; // a Monday

using CleanStatics = eng::test::CleanStatics;

eng::EngineOptions FixedClock() {
    eng::EngineOptions options;
    options.epochMs = JAN_1_2024_MS + 12 * TimeUtils::HOUR;
    options.utcOffsetSeconds = 0;
    return options;
}

class TimeUtilsTest : public ::testing::Test {
protected:
    CleanStatics clean;
    eng::Engine engine{FixedClock()};
};

TEST_F(TimeUtilsTest, DeviceClockComesFromTheEngine) {
    EXPECT_EQ(TimeUtils::GetEpochTimeMills(), JAN_1_2024_MS + 12 * TimeUtils::HOUR);
    // -1500 ms is -1.5 s; rounding down would give -2.
    eng::Time::SetEpochMs(-1500);
    EXPECT_EQ(TimeUtils::GetEpochTimeSeconds(), -1); // truncated toward zero
    EXPECT_FALSE(TimeUtils::GetEpochTimeMillsNTP());
    EXPECT_FALSE(TimeUtils::GetDateTimeNTP());
}

// Days count from 0 for Sunday to 6 for Saturday. Monday with offset -2 gives 1 - 2 = -1, which
// must wrap to 6, and offset 15 gives 16, which leaves 2. At -1 ms the day must be rounded down,
// or the result would be that of 1 January 1970, a Thursday.
TEST_F(TimeUtilsTest, DayOfTheWeekWrapsAround) {
    const struct {
        std::int64_t today;
        int offset;
        int expected;
    } cases[] = {
        {JAN_1_2024_MS + 6 * TimeUtils::MS_IN_DAYS, -1, 6}, // Sunday, one back: Saturday
        {JAN_1_2024_MS + 5 * TimeUtils::MS_IN_DAYS, 1, 0},  // Saturday, one on: Sunday
        {JAN_1_2024_MS, 0, 1},
        {JAN_1_2024_MS, -7, 1},
        {JAN_1_2024_MS, 7, 1},
        {JAN_1_2024_MS, 6, 0},
        {JAN_1_2024_MS, -2, 6},
        {JAN_1_2024_MS, 15, 2},                     // beyond a week still gives a weekday
        {JAN_1_2024_MS + TimeUtils::DAY - 1, 0, 1}, // the UTC date, to the last millisecond
        {-1, 0, 3},                                 // 1969-12-31, a Wednesday
    };
    for (const auto& c : cases) {
        eng::Time::SetEpochMs(c.today);
        EXPECT_EQ(TimeUtils::GetDayOfTheWeek(c.offset), c.expected) << c.today << " " << c.offset;
    }
}

// Zero stands both for a date before the epoch and for one that does not exist. 31 December 1969
// would come to -86,399,000 ms and is raised to 0; 29 February 2024 is 31 + 28 = 59 days after 1
// January.
TEST_F(TimeUtilsTest, TimeMillsIsOneSecondPastMidnightAndNeverBeforeTheEpoch) {
    const struct {
        int year, month, day;
        std::int64_t expected;
    } cases[] = {
        {1970, 1, 1, 1000},
        {2024, 1, 1, JAN_1_2024_MS + 1000},
        {2024, 2, 29, JAN_1_2024_MS + 59 * TimeUtils::MS_IN_DAYS + 1000},
        {1969, 12, 31, 0},
        {1900, 1, 1, 0},
        {2023, 2, 29, 0}, // no such day
        {2024, 13, 1, 0},
        {2024, 1, 0, 0},
        {0, 1, 1, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TimeUtils::GetTimeMills(c.year, c.month, c.day), c.expected)
            << c.year << "-" << c.month << "-" << c.day;
}

// The text pads the year to four digits; the number form pads month and year to two and leaves the
// day bare. One millisecond before midnight has to give the previous day, also for negative input.
TEST_F(TimeUtilsTest, DateStringsAreUtcWithEnglishMonthNames) {
    const struct {
        std::int64_t ms;
        const char* text;
        const char* number;
    } cases[] = {
        {JAN_1_2024_MS, "1 January 2024", "1.01.24"},
        {JAN_1_2024_MS - 1, "31 December 2023", "31.12.23"},
        {0, "1 January 1970", "1.01.70"},
        {-1, "31 December 1969", "31.12.69"},
        {JAN_1_2024_MS + 312 * TimeUtils::MS_IN_DAYS, "8 November 2024", "8.11.24"},
        {-30'610'224'000'000, "1 January 1000", "1.01.00"},
        {-30'610'224'000'001, "31 December 0999", "31.12.99"},
        {std::numeric_limits<std::int64_t>::max(), "31 December 9999", "31.12.99"}, // clamped
        {std::numeric_limits<std::int64_t>::min(), "1 January 0001", "1.01.01"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TimeUtils::GetDateStringFromEpochTime(c.ms), c.text) << c.ms;
        EXPECT_EQ(TimeUtils::GetDateStringAsNumberFormatFromEpochTime(c.ms), c.number) << c.ms;
    }
}

TEST_F(TimeUtilsTest, UtcOffsetHoursAreTruncatedTowardZero) {
    const struct {
        int seconds;
        int hours;
    } cases[] = {{0, 0}, {3600, 1}, {19800, 5}, {-19800, -5}, {-3599, 0}, {50400, 14}, {-43200, -12}};
    for (const auto& c : cases) {
        eng::Time::SetUtcOffsetSeconds(c.seconds);
        EXPECT_EQ(TimeUtils::GetUTCOffsetHours(), c.hours) << c.seconds;
    }
}

// A millisecond is 10,000 ticks, so 15000 is 1.5 and 25000 is 2.5; both go to the even 2, and 5000
// goes to 0. One tick past the half decides it: 5001 gives 1.
TEST_F(TimeUtilsTest, DateTimeToEpochRoundsHalvesToEven) {
    const struct {
        std::int64_t ticks;
        std::int64_t ms;
    } cases[] = {
        {0, 0},
        {4999, 0},
        {5000, 0},
        {5001, 1},
        {15000, 2},
        {25000, 2},
        {-5000, 0},
        {-15000, -2},
        {-15001, -2},
        {-14999, -1},
        {JAN_1_2024_MS * TICKS_PER_MILLISECOND + 5000, JAN_1_2024_MS},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TimeUtils::ConvertDateTimeToEpochTime(DateTime{Ticks{c.ticks}}), c.ms) << c.ticks;
    EXPECT_EQ(TimeUtils::ConvertDateTimeToEpochTime(TimeUtils::GetDateTimeFromEpochTime(-123456)), -123456);
}

TEST_F(TimeUtilsTest, NetworkTimeAdvancesWithRealTimeNotTheDeviceClock) {
    // Real time is moved off zero first, so the result shows that the network time counts from the
    // moment of SetTime: 1250 ms, not 1750.
    engine.RunFrame(0.5);
    NTPServerTimeManager manager;
    manager.SetTime(TimeUtils::GetDateTimeFromEpochTime(JAN_1_2024_MS));
    eng::Time::SetEpochMs(0);
    engine.RunFrame(1.25);

    EXPECT_EQ(TimeUtils::GetEpochTimeMillsNTP(), JAN_1_2024_MS + 1250);
    EXPECT_EQ(TimeUtils::GetDateTimeNTP(), TimeUtils::GetDateTimeFromEpochTime(JAN_1_2024_MS + 1250));
    NTPServerTimeManager::SetIsTimeInitialized(false);
    EXPECT_FALSE(TimeUtils::GetEpochTimeMillsNTP());
}

} // namespace
} // namespace ZVCore

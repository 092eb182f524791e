// Epoch times from the device clock and, once the network time is known, network-corrected ones; date
// texts and conversions. Needs eng_core (the engine's injectable epoch clock and UTC offset).
#pragma once

#include "kit/ZVCore/Time/DateTime.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace ZVCore {

class TimeUtils {
public:
    TimeUtils() = delete;

    // Milliseconds.
    static constexpr std::int32_t SECOND = 1000;
    static constexpr std::int32_t MINUTE = 60000;
    static constexpr std::int32_t HOUR = 3600000;
    static constexpr std::int32_t DAY = 86400000;
    static constexpr std::int64_t MS_IN_DAYS = 86400000;

    // Device clock, never network-corrected.
    [[nodiscard]] static std::int64_t GetEpochTimeMills();
    [[nodiscard]] static std::int64_t GetEpochTimeSeconds();
    // The network time; no value before one was received.
    [[nodiscard]] static std::optional<std::int64_t> GetEpochTimeMillsNTP();
    [[nodiscard]] static std::optional<DateTime> GetDateTimeNTP();

    // Milliseconds from the epoch to year-month-day 00:00:01 UTC; 0 for that instant at or before the
    // epoch and for a day that does not exist.
    [[nodiscard]] static std::int64_t GetTimeMills(int year, int month, int day);
    // Whole hours of local time minus UTC, truncated toward zero (+5:30 gives 5).
    [[nodiscard]] static std::int32_t GetUTCOffsetHours();

    // Epoch milliseconds outside the years 1 to 9999 are clamped to that range.
    // "1 January 2024": day, English month name, four-digit year (whatever the process locale).
    [[nodiscard]] static std::string GetDateStringFromEpochTime(std::int64_t ms);
    // "1.01.24": day, two-digit month, last two digits of the year.
    [[nodiscard]] static std::string GetDateStringAsNumberFormatFromEpochTime(std::int64_t ms);
    [[nodiscard]] static DateTime GetDateTimeFromEpochTime(std::int64_t ms);

    // Day of the week (0 Sunday to 6 Saturday) of today's UTC date shifted by `offset` days.
    [[nodiscard]] static int GetDayOfTheWeek(int offset);

    // Milliseconds from the epoch, rounded to the nearest, halves to even.
    [[nodiscard]] static std::int64_t ConvertDateTimeToEpochTime(DateTime dateTime);
    [[nodiscard]] static double MillisecondsToSeconds(std::int64_t ms);
};

} // namespace ZVCore

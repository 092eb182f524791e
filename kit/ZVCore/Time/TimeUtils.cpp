/*
 * Converts between epoch milliseconds, DateTime ticks and UTC calendar dates. Device readings come
 * from the engine clock, while the two NTP getters first ask NTPServerTimeManager whether it has a
 * time and give no value until it does. Both date texts go through UtcDate, which keeps the year
 * within four digits. The class holds no state of its own.
 */
#include "kit/ZVCore/Time/TimeUtils.hpp"

#include "engine/time/Time.hpp"
#include "kit/ZVCore/Time/NTPServerTimeManager.hpp"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <string_view>

namespace ZVCore {
namespace {

using std::chrono::days;
using std::chrono::milliseconds;
using std::chrono::sys_days;
using std::chrono::year_month_day;

constexpr int MIN_YEAR = 1;
constexpr int MAX_YEAR = 9999;
// 0001-01-01 00:00:00.000 and 9999-12-31 23:59:59.999, as epoch milliseconds.
constexpr std::int64_t MIN_EPOCH_MS = -62'135'596'800'000;
constexpr std::int64_t MAX_EPOCH_MS = 253'402'300'799'999;

// Fixed English names: the texts must not change with the process locale.
constexpr std::array<std::string_view, 12> MONTH_NAMES{"January",   "February", "March",    "April",
                                                       "May",       "June",     "July",     "August",
                                                       "September", "October",  "November", "December"};

year_month_day UtcDate(std::int64_t ms) {
    const std::int64_t clamped = std::clamp(ms, MIN_EPOCH_MS, MAX_EPOCH_MS);
    // Floor, not truncation, so instants before 1970 land on the right day: -1 ms is 31 December
    // 1969, where truncating would give 1 January 1970.
    return year_month_day{
        std::chrono::floor<days>(std::chrono::sys_time<milliseconds>{milliseconds{clamped}})};
}

} // namespace

std::int64_t TimeUtils::GetEpochTimeMills() {
    return eng::Time::EpochMs();
}

std::int64_t TimeUtils::GetEpochTimeSeconds() {
    return GetEpochTimeMills() / 1000;
}

std::optional<std::int64_t> TimeUtils::GetEpochTimeMillsNTP() {
    if (!NTPServerTimeManager::IsTimeInitialized()) return std::nullopt;
    // The division drops any part of a millisecond, whereas ConvertDateTimeToEpochTime rounds it.
    return NTPServerTimeManager::NTPDate().time_since_epoch().count() / TICKS_PER_MILLISECOND;
}

std::optional<DateTime> TimeUtils::GetDateTimeNTP() {
    if (!NTPServerTimeManager::IsTimeInitialized()) return std::nullopt;
    return NTPServerTimeManager::NTPDate();
}

std::int64_t TimeUtils::GetTimeMills(int year, int month, int day) {
    // Checked before the casts below, since chrono's month and day store small unsigned values and
    // an out-of-range int would not survive. Days such as 31 April pass here and are caught by
    // ok().
    if (year < MIN_YEAR || year > MAX_YEAR || month < 1 || month > 12 || day < 1 || day > 31) return 0;
    const year_month_day date{std::chrono::year{year}, std::chrono::month{static_cast<unsigned>(month)},
                              std::chrono::day{static_cast<unsigned>(day)}};
    if (!date.ok()) return 0;
    // The added second makes 1 January 1970 give 1000, which stays distinct from the 0 used for
    // failure.
    const auto instant = std::chrono::time_point_cast<milliseconds>(sys_days{date}) + std::chrono::seconds{1};
    const std::int64_t ms = instant.time_since_epoch().count();
    return ms > 0 ? ms : 0;
}

std::int32_t TimeUtils::GetUTCOffsetHours() {
    // One reading of the offset, so no clock tick between two readings can shift the hour.
    return eng::Time::UtcOffsetSeconds() / 3600;
}

std::string TimeUtils::GetDateStringFromEpochTime(std::int64_t ms) {
    const year_month_day date = UtcDate(ms);
    // Room enough because UtcDate limits the year to 1..9999; year 1 prints as "0001".
    char year[8];
    std::snprintf(year, sizeof year, "%04d", static_cast<int>(date.year()));
    std::string text = std::to_string(static_cast<unsigned>(date.day()));
    text += ' ';
    text += MONTH_NAMES[static_cast<unsigned>(date.month()) - 1];
    text += ' ';
    text += year;
    return text;
}

std::string TimeUtils::GetDateStringAsNumberFormatFromEpochTime(std::int64_t ms) {
    const year_month_day date = UtcDate(ms);
    char text[16];
    std::snprintf(text, sizeof text, "%u.%02u.%02d", static_cast<unsigned>(date.day()),
                  static_cast<unsigned>(date.month()), static_cast<int>(date.year()) % 100);
    return text;
}

DateTime TimeUtils::GetDateTimeFromEpochTime(std::int64_t ms) {
    // Clamping before multiplying bounds the product as well as the date.
    return DateTime{Ticks{std::clamp(ms, MIN_EPOCH_MS, MAX_EPOCH_MS) * TICKS_PER_MILLISECOND}};
}

int TimeUtils::GetDayOfTheWeek(int offset) {
    const auto today =
        std::chrono::floor<days>(std::chrono::sys_time<milliseconds>{milliseconds{GetEpochTimeMills()}});
    // Summed in 64 bits so that an offset near the int limits cannot overflow.
    const std::int64_t sum = std::int64_t(std::chrono::weekday{today}.c_encoding()) + offset;
    // % keeps the sign of the dividend, hence the second step: Monday (1) with offset -3 sums to
    // -2, and -2 + 7 gives 5, Friday.
    return static_cast<int>(((sum % 7) + 7) % 7);
}

std::int64_t TimeUtils::ConvertDateTimeToEpochTime(DateTime dateTime) {
    const std::int64_t ticks = dateTime.time_since_epoch().count();
    std::int64_t ms = ticks / TICKS_PER_MILLISECOND;
    std::int64_t rest = ticks % TICKS_PER_MILLISECOND;
    if (rest < 0) { // floor, so the rest lies in [0, 1 ms)
        rest += TICKS_PER_MILLISECOND;
        --ms;
    }
    const std::int64_t half = TICKS_PER_MILLISECOND / 2;
    // An exact half moves up only from an odd ms: 2.5 stays 2 and 3.5 becomes 4. Below zero, -1.5
    // is first floored to -2 with half a millisecond left, and stays -2.
    if (rest > half || (rest == half && (ms & 1) != 0)) ++ms;
    return ms;
}

double TimeUtils::MillisecondsToSeconds(std::int64_t ms) {
    return static_cast<double>(ms) / 1000.0;
}

} // namespace ZVCore

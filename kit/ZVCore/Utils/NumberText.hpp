// Locale-free "general" number text as the kit's JSON writer needs it: a given count of significant
// digits, fixed notation for decimal exponents from -4 up to digits - 1, else d.dddE+XX.
#pragma once

#include <optional>
#include <string>

namespace ZVCore::NumberText {

inline constexpr int JSON_SIGNIFICANT_DIGITS = 15;

// Appends the text and returns true; NaN and infinities have no such text and append nothing.
// significantDigits is clamped to 1..17.
[[nodiscard]] bool AppendGeneral(std::string& out, double value,
                                 int significantDigits = JSON_SIGNIFICANT_DIGITS);

// The longest text AppendGeneral writes.
inline constexpr int MAX_GENERAL_LENGTH = 32;

// The same text written at `out`, which has room for MAX_GENERAL_LENGTH characters; returns its end, or
// null for NaN and infinities.
[[nodiscard]] char* WriteGeneral(char* out, double value, int significantDigits = JSON_SIGNIFICANT_DIGITS);

[[nodiscard]] std::optional<std::string> FormatGeneral(double value,
                                                       int significantDigits = JSON_SIGNIFICANT_DIGITS);

} // namespace ZVCore::NumberText

// Whole numbers in the editor's number formats: "#,##0" groups thousands with commas, any other format
// (or none) writes the plain number. Standard library only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ZVGameplay {

[[nodiscard]] inline std::string FormatWholeNumber(std::int64_t value, std::string_view format) {
    std::string digits = std::to_string(value);
    if (format.find(',') == std::string_view::npos) return digits;
    const bool negative = !digits.empty() && digits.front() == '-';
    if (negative) digits.erase(0, 1);
    std::string grouped;
    const std::size_t lead = digits.size() % 3;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i != 0 && (i % 3) == lead % 3 && (lead != 0 || i >= 3)) grouped.push_back(',');
        grouped.push_back(digits[i]);
    }
    return negative ? "-" + grouped : grouped;
}

} // namespace ZVGameplay

#include "kit/ZVCore/Utils/NumberText.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>

namespace ZVCore::NumberText {

bool AppendGeneral(std::string& out, double value, int significantDigits) {
    if (!std::isfinite(value)) return false;
    if (value == 0.0) {
        out.push_back('0');
        return true;
    }
    significantDigits = std::clamp(significantDigits, 1, 17);

    // Scientific form rounds to the digit count for us: [-]d[.ddd]e(+|-)dd
    char buffer[48];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific,
                                      significantDigits - 1);
    const std::string_view scientific(buffer, static_cast<size_t>(result.ptr - buffer));
    const size_t e = scientific.find('e');
    int exponent = 0;
    std::from_chars(scientific.data() + e + (scientific[e + 1] == '+' ? 2 : 1),
                    scientific.data() + scientific.size(), exponent);

    std::string digits;
    for (const char c : scientific.substr(0, e)) {
        if (c >= '0' && c <= '9') digits.push_back(c);
    }
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();

    if (value < 0) out.push_back('-');
    if (exponent >= -4 && exponent < significantDigits) {
        if (exponent < 0) {
            out.append("0.");
            out.append(static_cast<size_t>(-exponent - 1), '0');
            out.append(digits);
        } else {
            const size_t integerDigits = static_cast<size_t>(exponent) + 1;
            if (digits.size() <= integerDigits) {
                out.append(digits);
                out.append(integerDigits - digits.size(), '0');
            } else {
                out.append(digits, 0, integerDigits);
                out.push_back('.');
                out.append(digits, integerDigits);
            }
        }
        return true;
    }
    out.push_back(digits[0]);
    if (digits.size() > 1) {
        out.push_back('.');
        out.append(digits, 1);
    }
    out.push_back('E');
    out.push_back(exponent < 0 ? '-' : '+');
    const int magnitude = std::abs(exponent);
    if (magnitude < 10) out.push_back('0');
    out.append(std::to_string(magnitude));
    return true;
}

std::optional<std::string> FormatGeneral(double value, int significantDigits) {
    std::string out;
    if (!AppendGeneral(out, value, significantDigits)) return std::nullopt;
    return out;
}

} // namespace ZVCore::NumberText

#include "kit/ZVCore/Utils/NumberText.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace ZVCore::NumberText {

namespace {

// Up to 17 significant digits (no leading or trailing zeros) and the decimal exponent of the first one.
struct Decimal {
    char digits[24];
    int count = 0;
    int exponent = 0;
};

// Splits to_chars' scientific text ([-]d[.ddd]e(+|-)dd) into digits and exponent.
void ReadScientific(const char* first, const char* last, Decimal& decimal) {
    decimal.count = 0;
    const char* p = first;
    for (; p < last && *p != 'e'; ++p) {
        if (*p >= '0' && *p <= '9') decimal.digits[decimal.count++] = *p;
    }
    if (p + 1 < last && p[1] == '+') ++p;
    std::from_chars(p + 1, last, decimal.exponent);
    while (decimal.count > 1 && decimal.digits[decimal.count - 1] == '0')
        --decimal.count;
}

using Wide = unsigned __int128;

// 5^k for the exact path below; 5^54 still fits 128 bits.
constexpr int MAX_FIVE_POWER = 54;
constexpr std::array<Wide, MAX_FIVE_POWER + 1> FIVE_POWERS = [] {
    std::array<Wide, MAX_FIVE_POWER + 1> powers{};
    powers[0] = 1;
    for (int i = 1; i <= MAX_FIVE_POWER; ++i)
        powers[static_cast<size_t>(i)] = powers[static_cast<size_t>(i) - 1] * 5;
    return powers;
}();

constexpr std::uint64_t TEN_POWER_14 = 100'000'000'000'000ULL;
constexpr std::uint64_t TEN_POWER_15 = 1'000'000'000'000'000ULL;

constexpr std::array<std::uint64_t, 20> TEN_POWERS = [] {
    std::array<std::uint64_t, 20> powers{};
    powers[0] = 1;
    for (size_t i = 1; i < powers.size(); ++i)
        powers[i] = powers[i - 1] * 10;
    return powers;
}();

// "00" to "99": digits go out two at a time.
constexpr std::array<char, 200> DIGIT_PAIRS = [] {
    std::array<char, 200> pairs{};
    for (int i = 0; i < 100; ++i) {
        pairs[static_cast<size_t>(2 * i)] = static_cast<char>('0' + i / 10);
        pairs[static_cast<size_t>(2 * i + 1)] = static_cast<char>('0' + i % 10);
    }
    return pairs;
}();

// Decimal digits of a non-zero value (log10 2 ~ 1233 / 4096 from the bit width, one over at most).
int DigitCount(std::uint64_t value) {
    const int guess = (std::bit_width(value) * 1233 >> 12) + 1;
    return value < TEN_POWERS[static_cast<size_t>(guess - 1)] ? guess - 1 : guess;
}

void StoreDigits(std::uint64_t digits, int exponent, Decimal& decimal) {
    decimal.exponent = exponent;
    if (digits == 0) {
        decimal.digits[0] = '0';
        decimal.count = 1;
        return;
    }
    while (digits % 10 == 0)
        digits /= 10;
    decimal.count = DigitCount(digits);
    char* p = decimal.digits + decimal.count;
    while (digits >= 100) {
        p -= 2;
        std::memcpy(p, &DIGIT_PAIRS[static_cast<size_t>(digits % 100 * 2)], 2);
        digits /= 100;
    }
    if (digits >= 10) {
        std::memcpy(p - 2, &DIGIT_PAIRS[static_cast<size_t>(digits * 2)], 2);
    } else {
        p[-1] = static_cast<char>('0' + digits);
    }
}

// A value with few fractional bits (every float, many doubles) is m / 2^k, whose exact decimal digits are
// those of m * 5^k: rounding them to 15 digits takes integer arithmetic only. False when the value does not
// have that form. An exact tie rounds to the even digit, as the fixed-precision form does.
bool RoundExact15(double value, Decimal& decimal) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    const int biased = static_cast<int>(bits >> 52 & 0x7FF);
    if (biased == 0) return false; // subnormal
    std::uint64_t mantissa = (bits & ((1ULL << 52) - 1)) | 1ULL << 52;
    int k = 1075 - biased; // value = mantissa / 2^k
    const int zeros = std::countr_zero(mantissa);
    mantissa >>= zeros;
    k -= zeros;
    if (k <= 0 || k > MAX_FIVE_POWER) return false;
    // mantissa * 5^k must fit 128 bits (log2 5 < 2.33).
    if (std::bit_width(mantissa) + (k * 233 + 99) / 100 > 127) return false;

    const Wide exact = mantissa * FIVE_POWERS[static_cast<size_t>(k)]; // value * 10^k
    if (exact < TEN_POWER_15) {
        // At most 15 digits: exact as it is.
        const std::uint64_t whole = static_cast<std::uint64_t>(exact);
        StoreDigits(whole, DigitCount(whole) - 1 - k, decimal);
        return true;
    }
    // Drop j digits: exact / 10^j = mantissa * 5^(k-j) / 2^j, a shift. The digit count comes from the bit
    // width (log10 2 ~ 1233 / 4096), one short at most; the kept part tells.
    const std::uint64_t high = static_cast<std::uint64_t>(exact >> 64);
    const int width =
        high != 0 ? 64 + std::bit_width(high) : std::bit_width(static_cast<std::uint64_t>(exact));
    int digitsTotal = (width * 1233 >> 12) + 1;
    for (int attempt = 0; attempt < 3; ++attempt) {
        const int j = digitsTotal - 15;
        if (j <= 0 || j > k) return false;
        const Wide scaled = mantissa * FIVE_POWERS[static_cast<size_t>(k - j)];
        const Wide kept = scaled >> j;
        if (kept >= TEN_POWER_15) {
            ++digitsTotal;
            continue;
        }
        if (kept < TEN_POWER_14) {
            --digitsTotal;
            continue;
        }
        const Wide rest = scaled & ((static_cast<Wide>(1) << j) - 1);
        const Wide half = static_cast<Wide>(1) << (j - 1);
        std::uint64_t digits = static_cast<std::uint64_t>(kept);
        int exponent = digitsTotal - 1 - k;
        const bool up = rest > half || (rest == half && (digits & 1) != 0);
        if (up && ++digits == TEN_POWER_15) {
            digits = TEN_POWER_14;
            ++exponent;
        }
        StoreDigits(digits, exponent, decimal);
        return true;
    }
    return false;
}

// The value's digits rounded to `significant` digits, as the scientific form with that precision gives them.
// The shortest round-trip digits are cheap: with no more digits than asked for they are the answer (a
// decimal of at most 15 digits survives the trip through a double); with more, rounding them agrees with
// rounding the exact value unless they stop on a 5 right after the kept digits, where only the slow exact
// form can tell which way the tie goes. Subnormals carry fewer digits than that, so they take the exact form.
void Round(double value, int significant, Decimal& decimal) {
    char buffer[48];
    if (significant == 15 && RoundExact15(value, decimal)) return;
    if (significant <= 15 && std::isnormal(value)) {
        const auto shortest =
            std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
        ReadScientific(buffer, shortest.ptr, decimal);
        if (decimal.count <= significant) return;
        const bool tie = decimal.count == significant + 1 && decimal.digits[significant] == '5';
        if (!tie) {
            const bool up = decimal.digits[significant] >= '5';
            decimal.count = significant;
            if (up) {
                int i = significant - 1;
                while (i >= 0 && decimal.digits[i] == '9')
                    --i;
                if (i < 0) {
                    decimal.digits[0] = '1';
                    decimal.count = 1;
                    ++decimal.exponent;
                    return;
                }
                ++decimal.digits[i];
                decimal.count = i + 1;
            }
            while (decimal.count > 1 && decimal.digits[decimal.count - 1] == '0')
                --decimal.count;
            return;
        }
    }
    const auto exact =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, significant - 1);
    ReadScientific(buffer, exact.ptr, decimal);
}

// Writes the text through a cursor; the caller gives room for MAX_GENERAL_LENGTH characters.
class NumberWriter {
public:
    explicit NumberWriter(char* out) : m_at(out) {}
    void Put(char c) { *m_at++ = c; }
    void Put(const char* text, int count) {
        std::memcpy(m_at, text, static_cast<size_t>(count));
        m_at += count;
    }
    void Fill(char c, int count) {
        std::memset(m_at, c, static_cast<size_t>(count));
        m_at += count;
    }
    [[nodiscard]] char* End() const { return m_at; }

private:
    char* m_at;
};

} // namespace

char* WriteGeneral(char* out, double value, int significantDigits) {
    if (!std::isfinite(value)) return nullptr;
    if (value == 0.0) {
        *out = '0';
        return out + 1;
    }
    significantDigits = std::clamp(significantDigits, 1, 17);

    // Whole numbers that fit the digits are their integer text, the commonest case by far.
    constexpr double WHOLE_LIMIT = 1e15;
    if (significantDigits >= 15 && std::fabs(value) < WHOLE_LIMIT && value == std::trunc(value)) {
        return std::to_chars(out, out + MAX_GENERAL_LENGTH, static_cast<std::int64_t>(value)).ptr;
    }

    Decimal decimal;
    Round(value, significantDigits, decimal);
    const int exponent = decimal.exponent;
    const int count = decimal.count;
    const char* digits = decimal.digits;

    // Fixed form: at most 4 leading zeros or 17 digits; scientific: 17 digits and a 3-digit exponent.
    NumberWriter text(out);
    if (value < 0) text.Put('-');
    if (exponent >= -4 && exponent < significantDigits) {
        if (exponent < 0) {
            text.Put("0.", 2);
            text.Fill('0', -exponent - 1);
            text.Put(digits, count);
        } else {
            const int integerDigits = exponent + 1;
            if (count <= integerDigits) {
                text.Put(digits, count);
                text.Fill('0', integerDigits - count);
            } else {
                text.Put(digits, integerDigits);
                text.Put('.');
                text.Put(digits + integerDigits, count - integerDigits);
            }
        }
        return text.End();
    }
    text.Put(digits[0]);
    if (count > 1) {
        text.Put('.');
        text.Put(digits + 1, count - 1);
    }
    text.Put('E');
    text.Put(exponent < 0 ? '-' : '+');
    const int magnitude = std::abs(exponent);
    if (magnitude < 10) text.Put('0');
    char buffer[8];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, magnitude);
    text.Put(buffer, static_cast<int>(result.ptr - buffer));
    return text.End();
}

bool AppendGeneral(std::string& out, double value, int significantDigits) {
    char buffer[MAX_GENERAL_LENGTH];
    const char* end = WriteGeneral(buffer, value, significantDigits);
    if (end == nullptr) return false;
    out.append(buffer, static_cast<size_t>(end - buffer));
    return true;
}

std::optional<std::string> FormatGeneral(double value, int significantDigits) {
    std::string out;
    if (!AppendGeneral(out, value, significantDigits)) return std::nullopt;
    return out;
}

} // namespace ZVCore::NumberText

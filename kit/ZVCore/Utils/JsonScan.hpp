// Scanning helpers both JSON readers share: the run of a string's plain characters and the run of a
// number with what its shape allows. Each reader keeps its own rules for what a run means; these only
// find the common cases faster. Inline: they sit on the readers' hottest paths.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace ZVCore::JsonScan {

// The characters a number's run is made of (a run is read whole, then judged by the reader).
inline bool IsNumberChar(char c) {
    return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == 'e' || c == 'E';
}

// Where the first quote or backslash (and, with stopAtHighBytes, the first byte above 127) is at or after
// `position`; the text's size when there is none. Eight bytes are tested at a time.
inline size_t PlainRunEnd(std::string_view text, size_t position, bool stopAtHighBytes) {
    constexpr std::uint64_t ONES = 0x0101010101010101ULL;
    constexpr std::uint64_t HIGHS = 0x8080808080808080ULL;
    const auto zeroBytes = [](std::uint64_t v) { return (v - ONES) & ~v & HIGHS; };
    while (text.size() - position >= 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, text.data() + position, 8);
        if constexpr (std::endian::native != std::endian::little) word = __builtin_bswap64(word);
        std::uint64_t stops = zeroBytes(word ^ (ONES * '"')) | zeroBytes(word ^ (ONES * '\\'));
        if (stopAtHighBytes) stops |= word & HIGHS;
        // The lowest flagged byte is exact (a false flag can only sit above a true one).
        if (stops != 0) return position + static_cast<size_t>(std::countr_zero(stops) / 8);
        position += 8;
    }
    while (position < text.size()) {
        const char c = text[position];
        if (c == '"' || c == '\\' || (stopAtHighBytes && static_cast<unsigned char>(c) >= 0x80)) break;
        ++position;
    }
    return position;
}

// A number's run and, when it is plain ([-]digits or [-]digits.digits and nothing else), its digits as
// one integer.
struct NumberRun {
    std::string_view text;
    bool plain = false;
    bool fraction = false; // plain with a decimal point
    bool negative = false;
    int digitCount = 0; // all digits, integer and fraction; the mantissa is exact up to 19
    int fractionDigits = 0;
    std::uint64_t mantissa = 0;
};

// The maximal run of number characters at `index`, moving past it.
inline NumberRun ScanNumber(std::string_view text, size_t& index) {
    NumberRun run;
    const size_t start = index;
    size_t i = index;
    const size_t size = text.size();
    const auto digit = [&](size_t at) { return at < size && text[at] >= '0' && text[at] <= '9'; };
    if (i < size && text[i] == '-') {
        run.negative = true;
        ++i;
    }
    std::uint64_t mantissa = 0;
    int digits = 0;
    for (; digit(i); ++i, ++digits)
        mantissa = mantissa * 10 + static_cast<std::uint64_t>(text[i] - '0');
    const int integerDigits = digits;
    if (i < size && text[i] == '.') {
        run.fraction = true;
        for (++i; digit(i); ++i, ++digits)
            mantissa = mantissa * 10 + static_cast<std::uint64_t>(text[i] - '0');
    }
    const size_t plainEnd = i;
    while (i < size && IsNumberChar(text[i]))
        ++i;
    run.text = text.substr(start, i - start);
    run.digitCount = digits;
    run.fractionDigits = digits - integerDigits;
    run.mantissa = mantissa;
    run.plain = i == plainEnd && integerDigits > 0 && (!run.fraction || run.fractionDigits > 0);
    index = i;
    return run;
}

// A plain run that fits an int32 by its length (at most 9 characters, sign included), as from_chars would
// read it.
inline bool ShortWhole(const NumberRun& run, std::int32_t& value) {
    if (!run.plain || run.fraction || run.text.size() > 9) return false;
    const auto magnitude = static_cast<std::int32_t>(run.mantissa);
    value = run.negative ? -magnitude : magnitude;
    return true;
}

// A plain decimal whose digits fit a float's mantissa exactly, with at most 10 fraction digits: both the
// digits and the power of ten are exact floats, so one division gives the correctly rounded float, the
// same one from_chars gives.
inline bool ShortDecimalFloat(const NumberRun& run, float& value) {
    static constexpr std::array<float, 11> TEN_POWERS = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f,
                                                         1e6f, 1e7f, 1e8f, 1e9f, 1e10f};
    constexpr std::uint64_t EXACT_LIMIT = 1ULL << 24;
    if (!run.plain || !run.fraction || run.digitCount > 19 || run.mantissa > EXACT_LIMIT ||
        run.fractionDigits > 10)
        return false;
    const float magnitude =
        static_cast<float>(run.mantissa) / TEN_POWERS[static_cast<size_t>(run.fractionDigits)];
    value = run.negative ? -magnitude : magnitude;
    return true;
}

} // namespace ZVCore::JsonScan

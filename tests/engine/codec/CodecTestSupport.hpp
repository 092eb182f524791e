// Small helpers shared by the codec tests.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace eng::test {

inline std::vector<uint8_t> Bytes(std::string_view text) {
    // The length comes from the view, so zero bytes inside the text are kept.
    return {text.begin(), text.end()};
}

inline std::string Hex(std::span<const uint8_t> bytes) {
    static constexpr char DIGITS[] = "0123456789abcdef";
    std::string out;
    for (const uint8_t byte : bytes) {
        // High four bits come first, so 0x2f gives "2f".
        out += DIGITS[byte >> 4];
        out += DIGITS[byte & 15];
    }
    return out;
}

} // namespace eng::test

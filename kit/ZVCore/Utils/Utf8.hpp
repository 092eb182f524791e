// UTF-8 helpers for the kit's text handling: code point decoding, ASCII folding for digests, and
// bytes-to-text with byte-order-mark detection. Standard library only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ZVCore::Utf8 {

inline constexpr char32_t REPLACEMENT_CHARACTER = 0xFFFD;

// Decodes the code point at `position` (< text.size()) and moves past it. A malformed sequence gives U+FFFD
// and consumes one byte, so every stray byte counts as one character.
[[nodiscard]] char32_t Next(std::string_view text, size_t& position) noexcept;

// Whether every byte belongs to a well-formed sequence (a written U+FFFD is well formed).
[[nodiscard]] bool IsValid(std::string_view text) noexcept;

// Appends the UTF-8 form of a code point; surrogates and values past U+10FFFF append U+FFFD.
void Append(std::string& out, char32_t codePoint);

// One byte per character: ASCII as is, everything above 127 (and every malformed byte) as '?'.
[[nodiscard]] std::vector<uint8_t> ToAsciiBytes(std::string_view text);

// Text from raw bytes: a UTF-8 or UTF-16 (LE/BE) byte-order mark is honoured and dropped, UTF-8 is
// assumed otherwise; malformed sequences become U+FFFD.
[[nodiscard]] std::string FromBytes(std::span<const uint8_t> bytes);

} // namespace ZVCore::Utf8

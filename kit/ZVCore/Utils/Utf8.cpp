/*
 * Converts between encoded bytes and code points. Next is the one UTF-8 decoder, and validation,
 * ASCII reduction and byte import all step through text with it; Append is the matching encoder,
 * also used for UTF-16 input. A malformed sequence costs one byte and yields U+FFFD, whereas a
 * genuine U+FFFD takes three bytes, so callers tell them apart by how far the position moved.
 */
#include "kit/ZVCore/Utils/Utf8.hpp"

namespace ZVCore::Utf8 {

namespace {

bool IsContinuation(uint8_t byte) {
    return (byte & 0xC0) == 0x80;
}

std::string DecodeUtf16(std::span<const uint8_t> bytes, bool bigEndian) {
    std::string out;
    out.reserve(bytes.size());
    const auto unitAt = [&](size_t i) -> char32_t {
        return bigEndian ? char32_t(bytes[i]) << 8 | bytes[i + 1] : char32_t(bytes[i + 1]) << 8 | bytes[i];
    };
    size_t i = 0;
    for (; i + 1 < bytes.size(); i += 2) {
        const char32_t unit = unitAt(i);
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 3 < bytes.size()) {
            const char32_t low = unitAt(i + 2);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                // Each surrogate carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200
                // = 0x1F600.
                Append(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
                i += 2;
                continue;
            }
        }
        // An unpaired surrogate also lands here and Append turns it into U+FFFD; the unit after it
        // is then read on its own.
        Append(out, unit);
    }
    // An odd byte at the end can't form a unit, so it becomes one U+FFFD.
    if (i < bytes.size()) Append(out, REPLACEMENT_CHARACTER);
    return out;
}

} // namespace

// The position must be below the text's size, as the lead byte is read unchecked. Every path
// advances it by at least one, which is what ends the callers' loops.
char32_t Next(std::string_view text, size_t& position) noexcept {
    const auto byteAt = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
    const uint8_t lead = byteAt(position);
    if (lead < 0x80) {
        ++position;
        return lead;
    }
    size_t length = 0;
    char32_t codePoint = 0;
    char32_t minimum = 0;
    // C0 and C1 could only start overlong forms, and F5 and above would exceed 0x10FFFF, so they
    // fall through to the malformed case along with stray continuation bytes.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, codePoint = lead & 0x1F, minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, codePoint = lead & 0x0F, minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, codePoint = lead & 0x07, minimum = 0x10000;
    } else {
        ++position;
        return REPLACEMENT_CHARACTER;
    }
    if (position + length > text.size()) {
        ++position;
        return REPLACEMENT_CHARACTER;
    }
    for (size_t i = 1; i < length; ++i) {
        const uint8_t byte = byteAt(position + i);
        if (!IsContinuation(byte)) {
            // Skipping just the lead byte lets the next call start at the offending one: C3 41
            // gives U+FFFD, then 'A'.
            ++position;
            return REPLACEMENT_CHARACTER;
        }
        codePoint = codePoint << 6 | (byte & 0x3F);
    }
    // The minimum rejects overlong forms the lead byte alone can't reveal, such as E0 80 80, which
    // decodes to 0 but needs at least 0x800.
    if (codePoint < minimum || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
        ++position;
        return REPLACEMENT_CHARACTER;
    }
    position += length;
    return codePoint;
}

bool IsValid(std::string_view text) noexcept {
    for (size_t position = 0; position < text.size();) {
        const size_t start = position;
        // Only a malformed sequence gives the replacement character from a single byte.
        if (Next(text, position) == REPLACEMENT_CHARACTER && position - start == 1) return false;
    }
    return true;
}

void Append(std::string& out, char32_t codePoint) {
    if (codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
        codePoint = REPLACEMENT_CHARACTER;
    if (codePoint < 0x80) {
        out.push_back(static_cast<char>(codePoint));
    } else if (codePoint < 0x800) {
        // For example U+00E9 becomes C3 A9: the top bits 3 go into the lead, the low six (0x29)
        // into the continuation byte.
        out.push_back(static_cast<char>(0xC0 | codePoint >> 6));
        out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    } else if (codePoint < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | codePoint >> 12));
        out.push_back(static_cast<char>(0x80 | (codePoint >> 6 & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | codePoint >> 18));
        out.push_back(static_cast<char>(0x80 | (codePoint >> 12 & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (codePoint >> 6 & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    }
}

// One '?' stands for each decoded character, not each byte, but every byte of a broken sequence
// gets its own.
std::vector<uint8_t> ToAsciiBytes(std::string_view text) {
    std::vector<uint8_t> out;
    out.reserve(text.size());
    for (size_t position = 0; position < text.size();) {
        const char32_t codePoint = Next(text, position);
        out.push_back(codePoint < 0x80 ? static_cast<uint8_t>(codePoint) : uint8_t{'?'});
    }
    return out;
}

// A byte order mark selects the encoding and is dropped from the result; without one the bytes are
// read as UTF-8.
std::string FromBytes(std::span<const uint8_t> bytes) {
    if (bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE)
        return DecodeUtf16(bytes.subspan(2), false);
    if (bytes.size() >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF) return DecodeUtf16(bytes.subspan(2), true);
    if (bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF)
        bytes = bytes.subspan(3);

    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    std::string out;
    out.reserve(text.size());
    for (size_t position = 0; position < text.size();) {
        const size_t start = position;
        const char32_t codePoint = Next(text, position);
        if (codePoint == REPLACEMENT_CHARACTER && position - start == 1) {
            Append(out, REPLACEMENT_CHARACTER);
        } else {
            // Well-formed sequences are copied as they are, including a real U+FFFD.
            out.append(text.substr(start, position - start));
        }
    }
    return out;
}

} // namespace ZVCore::Utf8

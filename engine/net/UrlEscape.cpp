/*
 * Turns text into URL-safe form and back, one byte at a time. One escaper and one unescaper do the
 * work; the public functions differ only in the flag that ties a space to "+", so each text must
 * be read back with the partner of the function that wrote it.
 */
#include "engine/net/UrlEscape.hpp"

namespace eng::net {

namespace {

bool IsUnreserved(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string Escape(std::string_view text, bool spaceAsPlus) {
    static constexpr char HEX[] = "0123456789ABCDEF";
    std::string out;
    // The worst case is three characters for each byte, so the string never grows again.
    out.reserve(text.size() * 3);
    for (const char ch : text) {
        // Unsigned, so that the shift below gives 0 to 15 for bytes above 0x7F too: 0xE9 becomes
        // "%E9".
        const auto c = static_cast<unsigned char>(ch);
        if (IsUnreserved(c)) {
            out += ch;
        } else if (c == ' ' && spaceAsPlus) {
            out += '+';
        } else {
            out += '%';
            out += HEX[c >> 4];
            out += HEX[c & 0x0F];
        }
    }
    return out;
}

std::string Unescape(std::string_view text, bool plusAsSpace) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+' && plusAsSpace) {
            out += ' ';
        } else if (c == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 &&
                   HexValue(text[i + 2]) >= 0) {
            // For "%2F" this is 2 * 16 + 15 = 47, a slash. A cut-off "%2" at the end fails the
            // length test and is copied as it is.
            out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace

std::string EscapeUrl(std::string_view text) {
    return Escape(text, true);
}
std::string UnescapeUrl(std::string_view text) {
    return Unescape(text, true);
}
std::string EscapeUrlPath(std::string_view text) {
    return Escape(text, false);
}
std::string UnescapeUrlPath(std::string_view text) {
    return Unescape(text, false);
}

} // namespace eng::net

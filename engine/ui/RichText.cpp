/*
 * Copies text and leaves out whatever has the shape of a tag. At each '<' the scan measures a
 * possible tag: a match is skipped whole, and a failed match keeps that one character and goes on
 * from the next. Names are not checked against a list, so "<foo>" goes too.
 */
#include "engine/ui/RichText.hpp"

namespace eng {
namespace {

bool IsLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsNameChar(char c) {
    return IsLetter(c) || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Length of the tag starting at text[0] == '<', or 0 when it is not one.
std::size_t TagLength(std::string_view text) {
    std::size_t i = 1;
    if (i < text.size() && text[i] == '#') {
        const std::size_t start = ++i;
        while (i < text.size() && IsHexDigit(text[i]))
            ++i;
        const std::size_t digits = i - start;
        // In "<#ff0000>" six digits end at the '>' at index 8, giving length 9; five digits would
        // give 0.
        const bool sized = digits == 3 || digits == 4 || digits == 6 || digits == 8;
        return sized && i < text.size() && text[i] == '>' ? i + 1 : 0;
    }
    if (i < text.size() && text[i] == '/') ++i;
    if (i >= text.size() || !IsLetter(text[i])) return 0;
    while (i < text.size() && IsNameChar(text[i]))
        ++i;
    // A value also stops at '<', so in "<size=<b>" only "<b>" is removed.
    if (i < text.size() && text[i] == '=') {
        while (i < text.size() && text[i] != '>' && text[i] != '<')
            ++i;
    }
    return i < text.size() && text[i] == '>' ? i + 1 : 0;
}

} // namespace

std::string StripRichTextTags(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] == '<') {
            if (const std::size_t length = TagLength(text.substr(i))) {
                i += length;
                continue;
            }
        }
        out.push_back(text[i++]);
    }
    return out;
}

} // namespace eng

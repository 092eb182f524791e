/*
 * Orders two UTF-8 texts in a single pass, decoding one code point from each side per step. The
 * first difference in group or folded letter decides at once; after that come length, the first
 * case difference and finally the raw bytes.
 */
#include "kit/ZVCore/Utils/TextOrder.hpp"

#include "kit/ZVCore/Utils/Utf8.hpp"

#include <cstdint>

namespace ZVCore {

namespace {

struct Collation {
    // Ranks the character's group, then its case-folded value.
    uint64_t primary;
    // 0 for lower case (and caseless), 1 for upper case.
    int caseLevel;
};

Collation CollationOf(char32_t c) {
    const bool upper = c >= 'A' && c <= 'Z';
    const bool lower = c >= 'a' && c <= 'z';
    int group = 0;
    char32_t folded = c;
    if (c >= '0' && c <= '9') {
        group = 1;
    } else if (upper || lower) {
        group = 2;
        folded = upper ? c - 'A' + 'a' : c;
    } else if (c >= 0x80) {
        group = 3;
    }
    // The group sits above the 32 bits of the character, so it outweighs any code point: '~'
    // (0x7E, group 0) sorts before '0' (0x30, group 1).
    return {static_cast<uint64_t>(group) << 32 | folded, upper ? 1 : 0};
}

int Sign(uint64_t a, uint64_t b) {
    return a < b ? -1 : (a > b ? 1 : 0);
}

} // namespace

int CompareText(std::string_view a, std::string_view b) noexcept {
    int caseTie = 0;
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        const Collation left = CollationOf(Utf8::Next(a, i));
        const Collation right = CollationOf(Utf8::Next(b, j));
        if (const int primary = Sign(left.primary, right.primary); primary != 0) return primary;
        if (caseTie == 0) caseTie = left.caseLevel - right.caseLevel;
    }
    // Length outranks case: "A" sorts before "ab" although its capital alone would put it after.
    if (i < a.size()) return 1;
    if (j < b.size()) return -1;
    if (caseTie != 0) return caseTie;
    // Different malformed bytes all decode to U+FFFD and tie above; comparing bytes keeps zero for
    // identical texts.
    return a.compare(b);
}

} // namespace ZVCore

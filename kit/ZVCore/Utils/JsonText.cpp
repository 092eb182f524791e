#include "kit/ZVCore/Utils/JsonText.hpp"

#include "kit/ZVCore/Utils/Utf8.hpp"

#include <array>
#include <cstdint>

namespace ZVCore::JsonText {

namespace {

// Printable ASCII that goes out as it is; runs of it are copied whole.
constexpr std::array<bool, 256> PLAIN = [] {
    std::array<bool, 256> plain{};
    for (int c = 32; c <= 126; ++c)
        plain[static_cast<size_t>(c)] = c != '"' && c != '\\';
    return plain;
}();

void AppendUnitEscape(std::string& out, char32_t unit) {
    static constexpr char HEX[] = "0123456789abcdef";
    const char escape[6] = {
        '\\', 'u', HEX[(unit >> 12) & 0xF], HEX[(unit >> 8) & 0xF], HEX[(unit >> 4) & 0xF], HEX[unit & 0xF]};
    out.append(escape, sizeof escape);
}

// The short escape of a character, or null when it has none.
const char* ShortEscape(char c) {
    switch (c) {
    case '\b':
        return "\\b";
    case '\t':
        return "\\t";
    case '\n':
        return "\\n";
    case '\f':
        return "\\f";
    case '\r':
        return "\\r";
    case '"':
        return "\\\"";
    case '\\':
        return "\\\\";
    default:
        return nullptr;
    }
}

// A buffer grown past this by one large document is let go afterwards rather than kept for the thread.
constexpr size_t SCRATCH_KEPT_CAPACITY = 1 << 20;

struct ThreadScratch {
    std::string text;
    bool busy = false;
};

ThreadScratch& Scratch() {
    thread_local ThreadScratch scratch;
    return scratch;
}

} // namespace

ScratchText::ScratchText() : m_text(&m_own) {
    ThreadScratch& scratch = Scratch();
    if (!scratch.busy) {
        scratch.busy = true;
        scratch.text.clear();
        m_text = &scratch.text;
        m_borrowed = true;
    }
}

ScratchText::~ScratchText() {
    if (!m_borrowed) return;
    ThreadScratch& scratch = Scratch();
    if (scratch.text.capacity() > SCRATCH_KEPT_CAPACITY) std::string().swap(scratch.text);
    scratch.busy = false;
}

void AppendQuoted(std::string& out, std::string_view text) {
    out.push_back('"');
    size_t position = 0;
    while (position < text.size()) {
        const size_t run = position;
        while (position < text.size() && PLAIN[static_cast<uint8_t>(text[position])])
            ++position;
        out.append(text.data() + run, position - run);
        if (position == text.size()) break;

        if (const char* escape = ShortEscape(text[position])) {
            out.push_back(escape[0]);
            out.push_back(escape[1]);
            ++position;
            continue;
        }
        const char32_t c = Utf8::Next(text, position);
        if (c < 0x10000) {
            AppendUnitEscape(out, c);
        } else {
            // Outside the basic plane: its UTF-16 surrogate pair.
            const char32_t offset = c - 0x10000;
            AppendUnitEscape(out, 0xD800 + (offset >> 10));
            AppendUnitEscape(out, 0xDC00 + (offset & 0x3FF));
        }
    }
    out.push_back('"');
}

} // namespace ZVCore::JsonText

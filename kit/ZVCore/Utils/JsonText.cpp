#include "kit/ZVCore/Utils/JsonText.hpp"

#include "kit/ZVCore/Utils/Utf8.hpp"

#include <algorithm>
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

// \uXXXX at `at`; returns the end.
char* PutUnitEscape(char* at, char32_t unit) {
    static constexpr char HEX[] = "0123456789abcdef";
    at[0] = '\\';
    at[1] = 'u';
    at[2] = HEX[(unit >> 12) & 0xF];
    at[3] = HEX[(unit >> 8) & 0xF];
    at[4] = HEX[(unit >> 4) & 0xF];
    at[5] = HEX[unit & 0xF];
    return at + 6;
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

// The longest text one character can become: a surrogate pair of \u escapes.
constexpr size_t MAX_ESCAPE_LENGTH = 12;
constexpr size_t FIRST_CAPACITY = 4096;

struct ThreadScratch {
    ScratchText::Buffer buffer;
    bool busy = false;
};

ThreadScratch& Scratch() {
    thread_local ThreadScratch scratch;
    return scratch;
}

} // namespace

ScratchText::ScratchText() : m_buffer(&m_own) {
    ThreadScratch& scratch = Scratch();
    if (!scratch.busy) {
        scratch.busy = true;
        m_buffer = &scratch.buffer;
        m_borrowed = true;
    }
    m_begin = m_cursor = m_buffer->data.get();
    m_limit = m_begin + m_buffer->capacity;
}

ScratchText::~ScratchText() {
    if (!m_borrowed) return;
    ThreadScratch& scratch = Scratch();
    if (scratch.buffer.capacity > SCRATCH_KEPT_CAPACITY) scratch.buffer = Buffer{};
    scratch.busy = false;
}

void ScratchText::Grow(size_t count) {
    const size_t used = static_cast<size_t>(m_cursor - m_begin);
    const size_t capacity = std::max({m_buffer->capacity * 2, used + count, FIRST_CAPACITY});
    auto data = std::make_unique_for_overwrite<char[]>(capacity);
    if (used != 0) std::memcpy(data.get(), m_begin, used);
    m_buffer->data = std::move(data);
    m_buffer->capacity = capacity;
    m_begin = m_buffer->data.get();
    m_cursor = m_begin + used;
    m_limit = m_begin + capacity;
}

void AppendQuoted(ScratchText& out, std::string_view text) {
    out.Put('"');
    size_t position = 0;
    while (position < text.size()) {
        const size_t run = position;
        while (position < text.size() && PLAIN[static_cast<uint8_t>(text[position])])
            ++position;
        out.Put(text.substr(run, position - run));
        if (position == text.size()) break;

        char* at = out.Room(MAX_ESCAPE_LENGTH);
        if (const char* escape = ShortEscape(text[position])) {
            at[0] = escape[0];
            at[1] = escape[1];
            out.Commit(at + 2);
            ++position;
            continue;
        }
        const char32_t c = Utf8::Next(text, position);
        if (c < 0x10000) {
            at = PutUnitEscape(at, c);
        } else {
            // Outside the basic plane: its UTF-16 surrogate pair.
            const char32_t offset = c - 0x10000;
            at = PutUnitEscape(at, 0xD800 + (offset >> 10));
            at = PutUnitEscape(at, 0xDC00 + (offset & 0x3FF));
        }
        out.Commit(at);
    }
    out.Put('"');
}

} // namespace ZVCore::JsonText

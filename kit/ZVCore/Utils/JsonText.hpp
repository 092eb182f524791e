// The quoted string form both JSON writers share: pure ASCII, the short escapes for quote, backslash and
// the common control characters, \u escapes (UTF-16 units) for everything else outside printable ASCII,
// malformed UTF-8 as U+FFFD. The backend signs this text, so the form is fixed.
#pragma once

#include <cstring>
#include <memory>
#include <string>
#include <string_view>

namespace ZVCore::JsonText {

// The text a writer builds, written through a cursor into a buffer the thread keeps between calls, so its
// capacity is reused instead of grown again each time and each piece is one bounds check; Take copies the
// finished text out once, at its size. A writer started while another holds the buffer gets one of its own.
class ScratchText {
public:
    ScratchText();
    ~ScratchText();
    ScratchText(const ScratchText&) = delete;
    ScratchText& operator=(const ScratchText&) = delete;

    // Room for `count` more characters at the cursor; Commit moves the cursor to the end of what was written.
    [[nodiscard]] char* Room(size_t count) {
        if (static_cast<size_t>(m_limit - m_cursor) < count) Grow(count);
        return m_cursor;
    }
    void Commit(char* end) noexcept { m_cursor = end; }

    void Put(char c) {
        *Room(1) = c;
        ++m_cursor;
    }
    void Put(std::string_view text) {
        if (text.empty()) return;
        std::memcpy(Room(text.size()), text.data(), text.size());
        m_cursor += text.size();
    }
    void Fill(char c, size_t count) {
        if (count == 0) return;
        std::memset(Room(count), c, count);
        m_cursor += count;
    }

    [[nodiscard]] std::string Take() const { return std::string(m_begin, m_cursor); }

    struct Buffer {
        std::unique_ptr<char[]> data;
        size_t capacity = 0;
    };

private:
    void Grow(size_t count);

    Buffer m_own;
    Buffer* m_buffer;
    bool m_borrowed = false;
    char* m_begin = nullptr;
    char* m_cursor = nullptr;
    char* m_limit = nullptr;
};

void AppendQuoted(ScratchText& out, std::string_view text);

// ", " between members and elements, as both writers put it.
inline void AppendSeparator(ScratchText& out) {
    char* at = out.Room(2);
    at[0] = ',';
    at[1] = ' ';
    out.Commit(at + 2);
}

} // namespace ZVCore::JsonText

// The quoted string form both JSON writers share: pure ASCII, the short escapes for quote, backslash and
// the common control characters, \u escapes (UTF-16 units) for everything else outside printable ASCII,
// malformed UTF-8 as U+FFFD. The backend signs this text, so the form is fixed.
#pragma once

#include <string>
#include <string_view>

namespace ZVCore::JsonText {

void AppendQuoted(std::string& out, std::string_view text);

// ", " between members and elements, as both writers put it.
inline void AppendSeparator(std::string& out) {
    out.push_back(',');
    out.push_back(' ');
}

// The text a writer builds, in a buffer the thread keeps between calls so its capacity is reused instead
// of grown again each time; Take copies the finished text out once, at its size. A writer started while
// another holds the buffer gets a buffer of its own.
class ScratchText {
public:
    ScratchText();
    ~ScratchText();
    ScratchText(const ScratchText&) = delete;
    ScratchText& operator=(const ScratchText&) = delete;

    [[nodiscard]] std::string& Text() noexcept { return *m_text; }
    [[nodiscard]] std::string Take() const { return *m_text; }

private:
    std::string m_own;
    std::string* m_text;
    bool m_borrowed = false;
};

} // namespace ZVCore::JsonText

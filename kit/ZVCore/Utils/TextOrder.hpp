// A fixed, locale-free text order for sorted output (pretty JSON keys, settings lists): letters compare
// without case first, lower case before upper case on a tie, punctuation before digits before letters.
// Never depends on the process locale.
#pragma once

#include <string_view>

namespace ZVCore {

// Negative, zero or positive as `a` sorts before, with or after `b`; zero only for equal texts.
[[nodiscard]] int CompareText(std::string_view a, std::string_view b) noexcept;

struct TextLess {
    [[nodiscard]] bool operator()(std::string_view a, std::string_view b) const noexcept {
        return CompareText(a, b) < 0;
    }
};

} // namespace ZVCore

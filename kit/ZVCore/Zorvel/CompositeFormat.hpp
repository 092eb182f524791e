// Composite formatting of localised texts: "{0} of {1}" with the placeholders filled from arguments,
// "{{" and "}}" for literal braces, an optional width ("{0,5}" right-aligns, "{0,-5}" left-aligns) and a
// format part after ':' that is ignored. Standard library only.
#pragma once

#include <concepts>
#include <span>
#include <string>
#include <string_view>

namespace ZVCore {

// One argument as text: strings as they are, numbers in their shortest round-trip form.
class FormatArg {
public:
    FormatArg(std::string_view text) : m_text(text) {}
    FormatArg(const std::string& text) : m_text(text) {}
    FormatArg(const char* text) : m_text(text != nullptr ? text : "") {}
    template <std::integral T>
    requires(!std::same_as<T, bool> && !std::same_as<T, char>) FormatArg(T value)
        : m_text(std::to_string(value)) {}
    FormatArg(bool value) : m_text(value ? "True" : "False") {}
    FormatArg(float value);
    FormatArg(double value);

    [[nodiscard]] const std::string& Text() const noexcept { return m_text; }

private:
    std::string m_text;
};

// Never fails: a placeholder that is malformed or names a missing argument stays as written, and a lone
// brace is kept.
[[nodiscard]] std::string FormatComposite(std::string_view format, std::span<const FormatArg> args);

} // namespace ZVCore

/*
 * Turns a format text and ready-made argument texts into one string in a single left-to-right
 * pass. Numbers become text when a FormatArg is built, so FormatComposite itself deals only with
 * strings, widths and braces. Inserted text is not scanned again, so braces inside an argument
 * come out as they are.
 */
#include "kit/ZVCore/Zorvel/CompositeFormat.hpp"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace ZVCore {
namespace {

// Kept generic so that a float is printed as a float: 0.1f gives "0.1", while widening it to
// double first would give "0.10000000149011612". NaN and the infinities are handled first because
// to_chars has its own spellings for them.
template <class F> std::string ShortestText(F value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    char buffer[64];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof(buffer), value);
    return error == std::errc() ? std::string(buffer, end) : std::string();
}

// Digits only, within a sane bound; none otherwise.
bool ParseCount(std::string_view text, long& out, long limit) {
    // The limit bounds the size of the number whatever its sign: with a limit of 1024, "-1024"
    // passes and "1025" fails. Spaces and a leading plus are refused too, so "{0, 5}" is not a
    // valid placeholder. `out` is written only on success.
    if (text.empty()) return false;
    const char* begin = text.data();
    const char* end = begin + text.size();
    bool negative = false;
    if (*begin == '-') {
        negative = true;
        ++begin;
    }
    long value = 0;
    const auto [stop, error] = std::from_chars(begin, end, value);
    if (error != std::errc() || stop != end || begin == end || value > limit) return false;
    out = negative ? -value : value;
    return true;
}

// Widths past this are not honoured: a remote text must not ask for gigabytes of padding.
constexpr long MAX_WIDTH = 1024;

} // namespace

FormatArg::FormatArg(float value) : m_text(ShortestText(value)) {}
FormatArg::FormatArg(double value) : m_text(ShortestText(value)) {}

std::string FormatComposite(std::string_view format, std::span<const FormatArg> args) {
    std::string out;
    out.reserve(format.size());
    size_t i = 0;
    while (i < format.size()) {
        const char c = format[i];
        if (c == '}') {
            out += '}';
            i += (i + 1 < format.size() && format[i + 1] == '}') ? 2 : 1;
            continue;
        }
        if (c != '{') {
            out += c;
            ++i;
            continue;
        }
        if (i + 1 < format.size() && format[i + 1] == '{') {
            out += '{';
            i += 2;
            continue;
        }
        // The first closing brace ends the placeholder, even inside the part after the colon:
        // "{0:{1}}" prints argument 0 followed by a lone "}".
        const size_t close = format.find('}', i + 1);
        if (close == std::string_view::npos) {
            out.append(format.substr(i));
            break;
        }
        const std::string_view body = format.substr(i + 1, close - i - 1);
        const std::string_view spec = body.substr(0, body.find(':'));
        const size_t comma = spec.find(',');
        long index = 0;
        long width = 0;
        // Order matters here: the width is parsed only when there is a comma, and the cast below
        // is reached only with an index already known not to be negative.
        const bool parsed =
            ParseCount(spec.substr(0, comma), index, std::numeric_limits<int>::max()) && index >= 0 &&
            (comma == std::string_view::npos || ParseCount(spec.substr(comma + 1), width, MAX_WIDTH));
        if (!parsed || static_cast<size_t>(index) >= args.size()) {
            out.append(format.substr(i, close - i + 1));
        } else {
            const std::string& text = args[static_cast<size_t>(index)].Text();
            // The sizes are compared before subtracting because size_t would wrap. Width -5 with
            // "ab" adds three spaces after it; a text longer than the width is never cut.
            const size_t pad = static_cast<size_t>(std::labs(width)) > text.size()
                                   ? static_cast<size_t>(std::labs(width)) - text.size()
                                   : 0;
            if (width > 0) out.append(pad, ' ');
            out += text;
            if (width < 0) out.append(pad, ' ');
        }
        i = close + 1;
    }
    return out;
}

} // namespace ZVCore

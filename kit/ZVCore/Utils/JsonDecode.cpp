// The reader: one pass over the text with a moving index and one token of look-ahead.
#include "kit/ZVCore/Utils/JsonSerializer.hpp"

#include "kit/ZVCore/Utils/JsonScan.hpp"
#include "kit/ZVCore/Utils/Utf8.hpp"

#include <charconv>
#include <cmath>
#include <iterator>
#include <limits>
#include <vector>

namespace ZVCore {

namespace {

using J = JsonSerializer;

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Succeeds only when the number takes up all of `text` and fits T. from_chars stops at the first
// character it cannot use, so "1-2" reads 1 with two characters left over and is refused here.
template <class T> bool ParseWhole(std::string_view text, T& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

// Invariant float text with optional sign and exponent. Overflow fails; underflow gives 0 or a subnormal.
bool ParseFloat(std::string_view text, float& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Checked before the error code: leftover characters mean malformed text, whatever the range
    // result was.
    if (end != text.data() + text.size()) return false;
    if (error == std::errc()) return true;
    if (error != std::errc::result_out_of_range) return false;
    // The out-of-range code does not tell too large from too small, so the text is read again as a
    // double. "1.0e39" gives a wide value above the float maximum and fails; "1.5e-60" fits a
    // double and turns into 0 in the final cast.
    double wide = 0.0;
    const auto [wideEnd, wideError] = std::from_chars(text.data(), text.data() + text.size(), wide);
    if (wideEnd != text.data() + text.size()) return false;
    if (wideError == std::errc::result_out_of_range) {
        // Far below the double range too when the mantissa is non-zero and the text has a negative exponent.
        const size_t e = text.find_first_of("eE");
        if (e == std::string_view::npos || e + 1 >= text.size() || text[e + 1] != '-') return false;
        value = text.front() == '-' ? -0.0f : 0.0f;
        return true;
    }
    if (wideError != std::errc() || std::fabs(wide) > std::numeric_limits<float>::max()) return false;
    value = static_cast<float>(wide);
    return true;
}

// Recursive-descent reader for one text. ParseValue looks at the next token and hands over to the
// method for that kind; containers call ParseValue again for their contents. Failure travels
// through the shared `success` flag, which the methods only clear, so a container checks it after
// each nested value and stops at once.
class Reader {
public:
    // The text is viewed, not copied, so it must outlive the reader.
    explicit Reader(std::string_view text) : m_text(text) { m_buffer.reserve(J::BUILDER_CAPACITY); }

    // `depth` is the number of containers around this value. It grows only on the way into an
    // object or array, so the outermost container has depth 1.
    Value ParseValue(bool& success, int depth) {
        // LookAhead leaves the token in place: literals are consumed here with NextToken, while
        // the string, number and container methods move past their own first character.
        switch (LookAhead()) {
        case J::TOKEN_STRING: {
            std::string_view text;
            if (!ParseString(text)) break;
            return Value(text);
        }
        case J::TOKEN_NUMBER:
            return ParseNumber(success);
        case J::TOKEN_CURLY_OPEN:
            return ParseObject(success, depth + 1);
        case J::TOKEN_SQUARED_OPEN:
            return ParseArray(success, depth + 1);
        case J::TOKEN_TRUE:
            NextToken();
            return Value(true);
        case J::TOKEN_FALSE:
            NextToken();
            return Value(false);
        case J::TOKEN_NULL:
            NextToken();
            return Value();
        default:
            break;
        }
        success = false;
        return Value();
    }

private:
    void EatWhitespace() {
        while (m_index < m_text.size()) {
            const char c = m_text[m_index];
            if (c != ' ' && c != '\t' && c != '\n' && c != '\r') break;
            ++m_index;
        }
    }

    // The token at the index and its length in characters; no token has length 0.
    int Classify(size_t& length) const {
        length = 1;
        if (m_index >= m_text.size()) {
            length = 0;
            return J::TOKEN_NONE;
        }
        const std::string_view rest = m_text.substr(m_index);
        switch (rest.front()) {
        case '{':
            return J::TOKEN_CURLY_OPEN;
        case '}':
            return J::TOKEN_CURLY_CLOSE;
        case '[':
            return J::TOKEN_SQUARED_OPEN;
        case ']':
            return J::TOKEN_SQUARED_CLOSE;
        case ',':
            return J::TOKEN_COMMA;
        case '"':
            return J::TOKEN_STRING;
        case ':':
            return J::TOKEN_COLON;
        case '-':
        case '0':
        case '1':
        case '2':
        case '3':
        case '4':
        case '5':
        case '6':
        case '7':
        case '8':
        case '9':
            return J::TOKEN_NUMBER;
        case 'f':
            length = 5;
            if (rest.starts_with("false")) return J::TOKEN_FALSE;
            break;
        case 't':
            length = 4;
            if (rest.starts_with("true")) return J::TOKEN_TRUE;
            break;
        case 'n':
            length = 4;
            if (rest.starts_with("null")) return J::TOKEN_NULL;
            break;
        default:
            break;
        }
        // Zero keeps NextToken from stepping over text that forms no token.
        length = 0;
        return J::TOKEN_NONE;
    }

    // Whitespace is skipped for good: whatever follows starts there.
    int LookAhead() {
        EatWhitespace();
        size_t length = 0;
        return Classify(length);
    }

    int NextToken() {
        EatWhitespace();
        size_t length = 0;
        const int token = Classify(length);
        m_index += length;
        return token;
    }

    // Members and elements collect on one stack while their container is read, so each table and list is
    // built once at its final size.
    Value ParseObject(bool& success, int depth) {
        NextToken();
        // With MAX_DEPTH at 512, the 512th nested container is still read and the 513th fails.
        if (depth > J::MAX_DEPTH) return Fail(success);
        // An index rather than an iterator, because nested objects push onto the same vector and
        // may reallocate it. Entries from `mark` on belong to this object.
        const size_t mark = m_members.size();
        while (true) {
            // Separators and the closer are read here; anything else must start a key.
            EatWhitespace();
            if (m_index >= m_text.size()) return Fail(success);
            const char c = m_text[m_index];
            if (c == ',') {
                ++m_index;
            } else if (c == '}') {
                ++m_index;
                const auto first = m_members.begin() + static_cast<std::ptrdiff_t>(mark);
                Hashtable table(std::vector<Hashtable::Entry>(std::make_move_iterator(first),
                                                              std::make_move_iterator(m_members.end())));
                // Drops the moved-from entries, leaving the enclosing object's members on top of
                // the stack again.
                m_members.erase(first, m_members.end());
                return Value(std::move(table));
            } else {
                size_t length = 0;
                if (Classify(length) == J::TOKEN_NONE) return Fail(success);
                // Whatever character comes first is taken as the key's opening quote.
                std::string_view keyText;
                if (!ParseString(keyText)) return Fail(success);
                // Copied now, because keyText may view m_buffer, which a string inside the
                // member's value could overwrite.
                std::string key(keyText);
                if (NextToken() != J::TOKEN_COLON) return Fail(success);
                Value value = ParseValue(success, depth);
                if (!success) return Value();
                m_members.emplace_back(std::move(key), std::move(value));
            }
        }
    }

    Value ParseArray(bool& success, int depth) {
        NextToken();
        if (depth > J::MAX_DEPTH) return Fail(success);
        // Same scheme as in ParseObject, on a stack of its own. In "[1,[2,3],4]" the inner list
        // starts at mark 1, takes 2 and 3 off, and is then itself pushed at index 1.
        const size_t mark = m_elements.size();
        while (true) {
            // Separators and the closer are read here; anything else must start a value.
            EatWhitespace();
            if (m_index >= m_text.size()) return Fail(success);
            const char c = m_text[m_index];
            if (c == ',') {
                // A comma is just skipped, so "[1,,2]", "[1,2,]" and "[1 2]" each give two
                // elements.
                ++m_index;
            } else if (c == ']') {
                ++m_index;
                const auto first = m_elements.begin() + static_cast<std::ptrdiff_t>(mark);
                ArrayList list(std::vector<Value>(std::make_move_iterator(first),
                                                  std::make_move_iterator(m_elements.end())));
                m_elements.erase(first, m_elements.end());
                return Value(std::move(list));
            } else {
                Value value = ParseValue(success, depth);
                if (!success) return Value();
                m_elements.push_back(std::move(value));
            }
        }
    }

    // Reads a string: `text` views the source when the string has no escapes, else m_buffer. False on
    // malformed text.
    bool ParseString(std::string_view& text) {
        EatWhitespace();
        ++m_index; // the opening quote
        const size_t start = m_index;
        // Bytes above 127 count as plain here, so UTF-8 text passes through unchanged.
        m_index = JsonScan::PlainRunEnd(m_text, m_index, false);
        if (m_index < m_text.size() && m_text[m_index] == '"') {
            text = m_text.substr(start, m_index - start);
            ++m_index;
            return true;
        }
        // An escape, or the end of the text, stopped the run. The part before it is copied and the
        // rest is added one character at a time: for a\nb the buffer starts as "a", then gains a
        // line feed and "b".
        m_buffer.assign(m_text.data() + start, m_index - start);
        while (true) {
            if (m_index >= m_text.size()) return false;
            const char c = m_text[m_index++];
            if (c == '"') {
                text = m_buffer;
                return true;
            }
            if (c != '\\') {
                m_buffer.push_back(c);
                continue;
            }
            if (m_index == m_text.size()) return false;
            const char escaped = m_text[m_index++];
            switch (escaped) {
            case '"':
            case '\\':
            case '/':
                m_buffer.push_back(escaped);
                break;
            case 'b':
                m_buffer.push_back('\b');
                break;
            case 'f':
                m_buffer.push_back('\f');
                break;
            case 'n':
                m_buffer.push_back('\n');
                break;
            case 'r':
                m_buffer.push_back('\r');
                break;
            case 't':
                m_buffer.push_back('\t');
                break;
            case 'u':
                if (!ParseUnicodeEscape()) return false;
                break;
            default:
                // An escape without meaning vanishes, the whole escaped character with it.
                while (m_index < m_text.size() && (static_cast<uint8_t>(m_text[m_index]) & 0xC0) == 0x80)
                    ++m_index;
                break;
            }
        }
    }

    // Four hex digits at the index, moving past them; -1 when they are missing or not hex.
    int ReadHexUnit() {
        // m_index never exceeds the text's size, so this difference cannot wrap.
        if (m_text.size() - m_index < 4) return -1;
        int unit = 0;
        for (int i = 0; i < 4; ++i) {
            const int digit = HexDigit(m_text[m_index + static_cast<size_t>(i)]);
            if (digit < 0) return -1;
            unit = unit << 4 | digit;
        }
        m_index += 4;
        return unit;
    }

    bool ParseUnicodeEscape() {
        const int unit = ReadHexUnit();
        if (unit < 0) return false;
        if (unit >= 0xDC00 && unit <= 0xDFFF) return false; // a low surrogate on its own
        if (unit < 0xD800 || unit > 0xDBFF) {
            Utf8::Append(m_buffer, static_cast<char32_t>(unit));
            return true;
        }
        // A high surrogate must be followed by the escape of a low one.
        if (m_text.size() - m_index < 2 || m_text[m_index] != '\\' || m_text[m_index + 1] != 'u')
            return false;
        m_index += 2;
        const int low = ReadHexUnit();
        if (low < 0xDC00 || low > 0xDFFF) return false;
        Utf8::Append(m_buffer, 0x10000 + (static_cast<char32_t>(unit - 0xD800) << 10) +
                                   static_cast<char32_t>(low - 0xDC00));
        return true;
    }

    // The type follows the spelling, not the size alone: "100" is an Int, "100.0" a Float and
    // "1e2" a double. The whole run is taken first, and it must then parse to its last character
    // or the read fails.
    Value ParseNumber(bool& success) {
        EatWhitespace();
        const JsonScan::NumberRun run = JsonScan::ScanNumber(m_text, m_index);
        // Short plain runs skip from_chars: whole numbers of up to 9 characters first, then
        // decimals such as "0.25", computed as 25 / 100.
        if (int32_t whole = 0; JsonScan::ShortWhole(run, whole)) return Value(whole);
        if (float decimal = 0.0f; JsonScan::ShortDecimalFloat(run, decimal)) return Value(decimal);

        const std::string_view text = run.text;
        const bool fraction = text.find('.') != std::string_view::npos;
        const bool exponent = text.find_first_of("eE") != std::string_view::npos;
        if (fraction) {
            float value = 0.0f;
            if (ParseFloat(text, value)) return Value(value);
            // The writer's text of a double beyond the float range.
            if (exponent) return ParseDoubleOr(text, success);
        } else if (exponent) {
            // The writer's exponent form of a whole double ("1E+15"), read at full width.
            return ParseDoubleOr(text, success);
        } else if (text.size() <= 9) {
            // ShortWhole has already taken the well-formed runs of this length, so what arrives
            // here is text such as "-" or "1-2", which ParseWhole refuses.
            int32_t value = 0;
            if (ParseWhole(text, value)) return Value(value);
        } else {
            int64_t value = 0;
            if (ParseWhole(text, value)) {
                // The lower bound is -2147483647, so "-2147483648" becomes a Long although it
                // would fit an int32. Length counts as well: a run of twelve characters or more
                // stays Long even when leading zeros make the value small.
                if (text.size() <= 11 && value >= -std::numeric_limits<int32_t>::max() &&
                    value <= std::numeric_limits<int32_t>::max()) {
                    return Value(static_cast<int32_t>(value));
                }
                return Value(value);
            }
        }
        // Reached by malformed runs, by whole numbers outside int64, and by decimals without an
        // exponent that ParseFloat refuses.
        return Fail(success);
    }

    // `text` must contain an exponent letter, as both calls in ParseNumber make sure; the search
    // for it below relies on that.
    static Value ParseDoubleOr(std::string_view text, bool& success) {
        double value = 0.0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (end != text.data() + text.size() || !std::isfinite(value)) return Fail(success);
        // Below the double range: as the float reading does, zero with the text's sign.
        if (error == std::errc::result_out_of_range) {
            const size_t e = text.find_first_of("eE");
            if (e + 1 >= text.size() || text[e + 1] != '-') return Fail(success);
            return Value(text.front() == '-' ? -0.0 : 0.0);
        }
        if (error != std::errc()) return Fail(success);
        return Value(value);
    }

    static Value Fail(bool& success) {
        success = false;
        return Value();
    }

    std::string_view m_text;
    size_t m_index = 0;
    // Unescaped text of the latest string that had escapes. A view handed out by ParseString can
    // point here and lasts only until the next such string.
    std::string m_buffer;
    std::vector<Hashtable::Entry> m_members;
    std::vector<Value> m_elements;
};

} // namespace

Value JsonSerializer::JsonDecode(std::string_view json, bool& success) {
    success = true;
    Reader reader(json);
    Value value = reader.ParseValue(success, 0);
    if (!success) return Value();
    return value;
}

// A text of "null" and a failed parse both give null; the overload with `success` tells them
// apart.
Value JsonSerializer::JsonDecode(std::string_view json) {
    bool success = true;
    return JsonDecode(json, success);
}

Value JsonSerializer::JsonDecode(std::span<const uint8_t> json) {
    std::string text(json.size(), '?');
    for (size_t i = 0; i < json.size(); ++i) {
        if (json[i] < 0x80) text[i] = static_cast<char>(json[i]);
    }
    return JsonDecode(text);
}

} // namespace ZVCore

// The reader: one pass with a moving index and one token of look-ahead. Backend answers are outside
// input, so every read is bounds-checked and every number is parsed without the process locale.
#include "kit/ZVServer/JSON/JSON.hpp"

#include "kit/ZVCore/Utils/JsonScan.hpp"
#include "kit/ZVCore/Utils/Utf8.hpp"

#include <charconv>
#include <cmath>
#include <cstddef>
#include <iterator>
#include <limits>
#include <system_error>
#include <vector>

namespace ZVServer::Server {

namespace {

using ZVCore::ArrayList;
using ZVCore::Hashtable;
using ZVCore::Value;

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

template <class T> bool ParseWhole(std::string_view text, T& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

// A 32-bit float from the whole text. A value beyond the float range fails; one too small for it reads
// as zero of its sign.
bool ParseFloat(std::string_view text, float& value) {
    const char* first = text.data();
    const char* last = first + text.size();
    const auto [end, error] = std::from_chars(first, last, value);
    if (end != last) return false;
    if (error == std::errc()) return true;
    if (error != std::errc::result_out_of_range) return false;
    double wide = 0.0;
    const auto [wideEnd, wideError] = std::from_chars(first, last, wide);
    if (wideEnd != last) return false;
    if (wideError == std::errc()) {
        if (std::fabs(wide) > std::numeric_limits<float>::max()) return false;
        value = static_cast<float>(wide);
        return true;
    }
    // Out of the double range as well: tiny only when the exponent is negative.
    const size_t e = text.find_first_of("eE");
    if (e == std::string_view::npos || e + 1 >= text.size() || text[e + 1] != '-') return false;
    value = text.front() == '-' ? -0.0f : 0.0f;
    return true;
}

class Reader {
public:
    explicit Reader(std::string_view text) : m_text(text) {
        m_buffer.reserve(static_cast<size_t>(JSON::BUILDER_CAPACITY));
    }

    Value ParseValue(bool& success, int depth) {
        switch (LookAhead()) {
        case JSON::TOKEN_STRING: {
            std::string_view text;
            if (!ParseString(text)) break;
            return Value(text);
        }
        case JSON::TOKEN_NUMBER:
            return ParseNumber(success);
        case JSON::TOKEN_CURLY_OPEN:
            return ParseObject(success, depth + 1);
        case JSON::TOKEN_SQUARED_OPEN:
            return ParseArray(success, depth + 1);
        case JSON::TOKEN_TRUE:
            NextToken();
            return Value(true);
        case JSON::TOKEN_FALSE:
            NextToken();
            return Value(false);
        case JSON::TOKEN_NULL:
            NextToken();
            return Value();
        default:
            break;
        }
        return Fail(success);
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
            return JSON::TOKEN_NONE;
        }
        const std::string_view rest = m_text.substr(m_index);
        switch (rest.front()) {
        case '{':
            return JSON::TOKEN_CURLY_OPEN;
        case '}':
            return JSON::TOKEN_CURLY_CLOSE;
        case '[':
            return JSON::TOKEN_SQUARED_OPEN;
        case ']':
            return JSON::TOKEN_SQUARED_CLOSE;
        case ',':
            return JSON::TOKEN_COMMA;
        case '"':
            return JSON::TOKEN_STRING;
        case ':':
            return JSON::TOKEN_COLON;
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
            return JSON::TOKEN_NUMBER;
        case 'f':
            length = 5;
            if (rest.starts_with("false")) return JSON::TOKEN_FALSE;
            break;
        case 't':
            length = 4;
            if (rest.starts_with("true")) return JSON::TOKEN_TRUE;
            break;
        case 'n':
            length = 4;
            if (rest.starts_with("null")) return JSON::TOKEN_NULL;
            break;
        default:
            break;
        }
        length = 0;
        return JSON::TOKEN_NONE;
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
        if (depth > JSON::MAX_DEPTH) return Fail(success);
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
                m_members.erase(first, m_members.end());
                return Value(std::move(table));
            } else {
                size_t length = 0;
                if (Classify(length) == JSON::TOKEN_NONE) return Fail(success);
                // The first character after the whitespace is taken as the key's opening quote.
                std::string_view keyText;
                if (!ParseString(keyText)) return Fail(success);
                std::string key(keyText);
                if (NextToken() != JSON::TOKEN_COLON) return Fail(success);
                Value value = ParseValue(success, depth);
                if (!success) return Value();
                m_members.emplace_back(std::move(key), std::move(value));
            }
        }
    }

    Value ParseArray(bool& success, int depth) {
        NextToken();
        if (depth > JSON::MAX_DEPTH) return Fail(success);
        const size_t mark = m_elements.size();
        while (true) {
            // Separators and the closer are read here; anything else must start a value.
            EatWhitespace();
            if (m_index >= m_text.size()) return Fail(success);
            const char c = m_text[m_index];
            if (c == ',') {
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

    // Reads a string: `text` views the answer when the string has no escapes and its UTF-8 is sound, else
    // m_buffer. False when it is malformed.
    bool ParseString(std::string_view& text) {
        EatWhitespace();
        ++m_index; // the opening quote
        const size_t start = m_index;
        while (true) {
            m_index = ZVCore::JsonScan::PlainRunEnd(m_text, m_index, true);
            if (m_index >= m_text.size()) break;
            const char c = m_text[m_index];
            if (c == '"') {
                text = m_text.substr(start, m_index - start);
                ++m_index;
                return true;
            }
            if (c == '\\') break;
            // A byte above 127: a sound sequence reads as itself; a malformed one needs the slow path.
            size_t position = m_index;
            const char32_t codePoint = ZVCore::Utf8::Next(m_text, position);
            if (codePoint == ZVCore::Utf8::REPLACEMENT_CHARACTER && position - m_index == 1) break;
            m_index = position;
        }
        m_buffer.assign(m_text.data() + start, m_index - start);
        while (true) {
            if (m_index >= m_text.size()) return false;
            const char c = m_text[m_index++];
            if (c == '"') {
                text = m_buffer;
                return true;
            }
            if (static_cast<unsigned char>(c) >= 0x80) {
                // Text is UTF-8: a malformed sequence reads as U+FFFD, as it would have turned out
                // when the answer's bytes became text.
                size_t position = m_index - 1;
                ZVCore::Utf8::Append(m_buffer, ZVCore::Utf8::Next(m_text, position));
                m_index = position;
                continue;
            }
            if (c != '\\') {
                m_buffer.push_back(c);
                continue;
            }
            if (m_index >= m_text.size()) return false;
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
                // An escape without meaning vanishes; a multi-byte character goes whole.
                while (m_index < m_text.size() &&
                       (static_cast<unsigned char>(m_text[m_index]) & 0xC0) == 0x80)
                    ++m_index;
                break;
            }
        }
    }

    // Four hex digits at the index, moving past them; -1 when fewer remain or one is not hex.
    int ReadHexUnit() {
        if (m_text.size() - m_index < 4) return -1;
        int unit = 0;
        for (size_t i = 0; i < 4; ++i) {
            const int digit = HexDigit(m_text[m_index + i]);
            if (digit < 0) return -1;
            unit = unit << 4 | digit;
        }
        m_index += 4;
        return unit;
    }

    bool ParseUnicodeEscape() {
        const int unit = ReadHexUnit();
        if (unit < 0) return false;
        if (unit < 0xD800 || unit > 0xDBFF) {
            // A low surrogate on its own has no UTF-8 form: it reads as the replacement character.
            ZVCore::Utf8::Append(m_buffer, static_cast<char32_t>(unit));
            return true;
        }
        // A high surrogate needs the escape of a low one right after it, within the text.
        if (m_text.size() - m_index < 6 || m_text[m_index] != '\\' || m_text[m_index + 1] != 'u')
            return false;
        m_index += 2;
        const int low = ReadHexUnit();
        if (low < 0xDC00 || low > 0xDFFF) return false;
        ZVCore::Utf8::Append(m_buffer, 0x10000 + (static_cast<char32_t>(unit - 0xD800) << 10) +
                                           static_cast<char32_t>(low - 0xDC00));
        return true;
    }

    Value ParseNumber(bool& success) {
        EatWhitespace();
        const ZVCore::JsonScan::NumberRun scanned = ZVCore::JsonScan::ScanNumber(m_text, m_index);
        if (int32_t whole = 0; ZVCore::JsonScan::ShortWhole(scanned, whole)) return Value(whole);
        if (float decimal = 0.0f; ZVCore::JsonScan::ShortDecimalFloat(scanned, decimal))
            return Value(decimal);
        const std::string_view run = scanned.text;

        if (run.find_first_of(".e") != std::string_view::npos) {
            float value = 0.0f;
            if (ParseFloat(run, value)) return Value(value);
        } else if (run.size() <= 9) {
            int32_t value = 0;
            if (ParseWhole(run, value)) return Value(value);
        } else {
            // Exact 64-bit integers: ids and times past 2^53 keep every digit.
            int64_t value = 0;
            if (ParseWhole(run, value)) {
                constexpr int64_t INT_LIMIT = std::numeric_limits<int32_t>::max();
                if (run.size() <= 11 && value >= -INT_LIMIT && value <= INT_LIMIT)
                    return Value(static_cast<int32_t>(value));
                return Value(value);
            }
        }
        return Fail(success);
    }

    static Value Fail(bool& success) {
        success = false;
        return Value();
    }

    std::string_view m_text;
    size_t m_index = 0;
    std::string m_buffer;
    std::vector<Hashtable::Entry> m_members;
    std::vector<Value> m_elements;
};

} // namespace

Value JSON::JsonDecode(std::string_view json, bool& success) {
    success = true;
    Reader reader(json);
    Value value = reader.ParseValue(success, 0);
    if (!success) return Value();
    return value;
}

Value JSON::JsonDecode(std::string_view json) {
    bool success = true;
    return JsonDecode(json, success);
}

Value JSON::JsonDecode(const char* json) {
    if (json == nullptr) return Value();
    return JsonDecode(std::string_view(json));
}

Value JSON::JsonDecode(std::span<const std::uint8_t> json) {
    std::string text(json.size(), '?');
    for (size_t i = 0; i < json.size(); ++i) {
        if (json[i] < 0x80) text[i] = static_cast<char>(json[i]);
    }
    return JsonDecode(std::string_view(text));
}

} // namespace ZVServer::Server

// The writer. Its output is what the backend verifies signatures over, so it never depends on the process
// locale and always gives the same text for the same value.
#include "kit/ZVServer/JSON/JSON.hpp"

#include "kit/ZVCore/Utils/JsonText.hpp"
#include "kit/ZVCore/Utils/NumberText.hpp"

#include <charconv>
#include <cstddef>

namespace ZVServer::Server {

namespace {

using ZVCore::ArrayList;
using ZVCore::Hashtable;
using ZVCore::Value;
using ZVCore::ValueKind;

// A signed 64-bit value has at most 19 digits and a minus sign, so this holds both Int and Long.
constexpr size_t MAX_INTEGER_LENGTH = 20; // "-9223372036854775808"

// The digits are written straight into the reserved room, and Commit takes the end pointer that
// to_chars returns. The error code goes unread because 20 characters fit every signed value up to
// 64 bits; a wider T would need a larger constant.
template <class T> void WriteInteger(ZVCore::JsonText::ScratchText& out, T value) {
    char* at = out.Room(MAX_INTEGER_LENGTH);
    out.Commit(std::to_chars(at, at + MAX_INTEGER_LENGTH, value).ptr);
}

// Serves one encode: WriteValue, WriteTable and WriteList call each other and append to the same
// m_out. After a false return m_out holds half a text, so the callers must not take it.
class Writer {
public:
    // `depth` counts the containers already open around the value. Only tables and lists add to
    // it, so a plain value inside the deepest permitted container is still written.
    bool WriteValue(const Value& value, int depth) {
        switch (value.Kind()) {
        case ValueKind::Null:
            m_out.Put("null");
            return true;
        case ValueKind::String:
            ZVCore::JsonText::AppendQuoted(m_out, *value.AsString());
            return true;
        case ValueKind::Hashtable:
            return WriteTable(*value.AsHashtable(), depth + 1);
        case ValueKind::ArrayList:
            return WriteList(*value.AsArrayList(), depth + 1);
        case ValueKind::Int:
            WriteInteger(m_out, value.ToInt());
            return true;
        case ValueKind::Long:
            // Digit for digit: a 64-bit id past 2^53 must not pass through a double.
            WriteInteger(m_out, value.ToLong());
            return true;
        case ValueKind::Float:
        // Both kinds go through double. A null end means the number could not be written, and that
        // fails the whole encode instead of leaving a gap in the text.
        case ValueKind::Double: {
            char* end = ZVCore::NumberText::WriteGeneral(m_out.Room(ZVCore::NumberText::MAX_GENERAL_LENGTH),
                                                         value.ToDouble(),
                                                         ZVCore::NumberText::JSON_SIGNIFICANT_DIGITS);
            if (end == nullptr) return false;
            m_out.Commit(end);
            return true;
        }
        case ValueKind::Bool:
            m_out.Put(value.ToBool() ? std::string_view("true") : std::string_view("false"));
            return true;
        // Leads to the false below. With no default label, a compiler that checks enum switches
        // can report a newly added kind.
        case ValueKind::Unsupported:
            break;
        }
        return false;
    }

    bool WriteTable(const Hashtable& table, int depth) {
        // The outermost container arrives with depth 1, so exactly MAX_DEPTH levels may nest and
        // the next one fails the encode. This also bounds the recursion.
        if (depth > JSON::MAX_DEPTH) return false;
        m_out.Put('{');
        bool first = true;
        // Members go out in the table's own iteration order; nothing is sorted here.
        for (const auto& [key, member] : table) {
            if (!first) ZVCore::JsonText::AppendSeparator(m_out);
            first = false;
            ZVCore::JsonText::AppendQuoted(m_out, key);
            m_out.Put(':');
            if (!WriteValue(member, depth)) return false;
        }
        m_out.Put('}');
        return true;
    }

    bool WriteList(const ArrayList& list, int depth) {
        if (depth > JSON::MAX_DEPTH) return false;
        m_out.Put('[');
        bool first = true;
        for (const Value& item : list) {
            if (!first) ZVCore::JsonText::AppendSeparator(m_out);
            first = false;
            if (!WriteValue(item, depth)) return false;
        }
        m_out.Put(']');
        return true;
    }

    std::string Take() const { return m_out.Take(); }

private:
    ZVCore::JsonText::ScratchText m_out;
};

} // namespace

std::optional<std::string> JSON::JsonEncode(const Value& json) {
    Writer writer;
    // Starts at 0 because WriteValue adds the level itself. A table passed as a Value therefore
    // meets the same depth limit as one passed to the overload below, which starts at 1.
    if (!writer.WriteValue(json, 0)) return std::nullopt;
    return writer.Take();
}

std::optional<std::string> JSON::JsonEncode(const Hashtable& json) {
    Writer writer;
    if (!writer.WriteTable(json, 1)) return std::nullopt;
    return writer.Take();
}

std::optional<std::string> JSON::JsonEncode(const ArrayList& json) {
    Writer writer;
    if (!writer.WriteList(json, 1)) return std::nullopt;
    return writer.Take();
}

} // namespace ZVServer::Server

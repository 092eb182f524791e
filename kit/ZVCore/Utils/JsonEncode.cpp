// The writer: compact text for disk and wire, a pretty form with sorted keys for people.
#include "kit/ZVCore/Utils/JsonSerializer.hpp"

#include "kit/ZVCore/Utils/JsonText.hpp"
#include "kit/ZVCore/Utils/NumberText.hpp"
#include "kit/ZVCore/Utils/TextOrder.hpp"

#include <algorithm>
#include <charconv>
#include <string>

namespace ZVCore {

namespace {

constexpr int PRETTY_INDENT = 3;
constexpr size_t MAX_INTEGER_LENGTH = 20; // "-9223372036854775808"

// Writes one value into m_out by recursion. A false from any level is passed straight up; the text
// written so far is then incomplete and JsonEncode discards it, so no method has to undo its
// output.
class Writer {
public:
    bool WriteValue(const Value& value, int level, bool pretty) {
        switch (value.Kind()) {
        case ValueKind::String:
            WriteString(*value.AsString());
            return true;
        case ValueKind::Hashtable:
            return pretty ? WriteObjectPretty(*value.AsHashtable(), level)
                          : WriteObject(*value.AsHashtable());
        case ValueKind::ArrayList:
            return WriteArray(*value.AsArrayList());
        case ValueKind::Int:
        case ValueKind::Long: {
            // Whole numbers keep every digit: through a double, 10^15 and up would turn into exponent
            // text that no longer reads back as the same integer.
            char* at = m_out.Room(MAX_INTEGER_LENGTH);
            // Twenty characters hold any int64 with its sign, so to_chars cannot run out of room
            // and its error code needs no check. Room reserves the space; Commit moves the end to
            // just past the last digit.
            m_out.Commit(std::to_chars(at, at + MAX_INTEGER_LENGTH, value.ToLong()).ptr);
            return true;
        }
        case ValueKind::Float:
        case ValueKind::Double: {
            char* end =
                NumberText::WriteGeneral(m_out.Room(NumberText::MAX_GENERAL_LENGTH), value.ToDouble());
            // Nothing is committed on null, and the whole encode fails rather than writing a
            // substitute for the number.
            if (end == nullptr) return false;
            m_out.Commit(end);
            return true;
        }
        case ValueKind::Bool:
            m_out.Put(value.ToBool() ? std::string_view("true") : std::string_view("false"));
            return true;
        case ValueKind::Null:
            m_out.Put("null");
            return true;
        case ValueKind::Unsupported:
            return false;
        }
        return false;
    }

    std::string Take() const { return m_out.Take(); }

private:
    // Counts nesting for the depth limit; levels only drive indentation.
    struct Nesting {
        // Binding to ++depth both counts this container and keeps the reference, so the destructor
        // takes the count back on every way out, failed writes included.
        explicit Nesting(int& depth) : m_depth(++depth) {}
        ~Nesting() { --m_depth; }
        [[nodiscard]] bool TooDeep() const { return m_depth > JsonSerializer::MAX_DEPTH; }
        int& m_depth;
    };

    bool WriteObject(const Hashtable& table) {
        const Nesting nesting(m_depth);
        if (nesting.TooDeep()) return false;
        m_out.Put('{');
        bool first = true;
        // Members come in the table's own iteration order; only the pretty form sorts.
        for (const auto& [key, member] : table) {
            if (!first) JsonText::AppendSeparator(m_out);
            first = false;
            WriteString(key);
            m_out.Put(':');
            if (!WriteValue(member, 0, false)) return false;
        }
        m_out.Put('}');
        return true;
    }

    bool WriteObjectPretty(const Hashtable& table, int level) {
        const Nesting nesting(m_depth);
        if (nesting.TooDeep()) return false;
        // Sorting pointers leaves the table untouched and copies no entries.
        std::vector<const Hashtable::Entry*> members;
        members.reserve(static_cast<size_t>(table.Count()));
        for (const auto& entry : table)
            members.push_back(&entry);
        std::sort(members.begin(), members.end(),
                  [](const auto* a, const auto* b) { return CompareText(a->first, b->first) < 0; });

        m_out.Put("{\n");
        bool first = true;
        for (const auto* member : members) {
            if (!first) m_out.Put(",\n");
            first = false;
            // At level 0 members are indented 3 spaces and the closing brace none; an object
            // nested as a member gets 6 and 3. Its opening brace stays on the line of its key.
            m_out.Fill(' ', static_cast<size_t>(PRETTY_INDENT * (level + 1)));
            WriteString(member->first);
            m_out.Put(": ");
            if (!WriteValue(member->second, level + 1, true)) return false;
        }
        // Runs for an empty table too, which therefore comes out as an opening brace, an empty
        // line and the closing brace.
        m_out.Put('\n');
        m_out.Fill(' ', static_cast<size_t>(PRETTY_INDENT * level));
        m_out.Put('}');
        return true;
    }

    // Elements are always compact, so objects inside arrays are never pretty.
    bool WriteArray(const ArrayList& list) {
        const Nesting nesting(m_depth);
        if (nesting.TooDeep()) return false;
        m_out.Put('[');
        bool first = true;
        for (const Value& element : list) {
            if (!first) JsonText::AppendSeparator(m_out);
            first = false;
            if (!WriteValue(element, 0, false)) return false;
        }
        m_out.Put(']');
        return true;
    }

    void WriteString(std::string_view text) { JsonText::AppendQuoted(m_out, text); }

    // Uses the thread's shared buffer unless another ScratchText on this thread holds it, so later
    // encodes can reuse the capacity already grown.
    JsonText::ScratchText m_out;
    // `level` could not serve for this, as it is 0 throughout compact text.
    int m_depth = 0;
};

} // namespace

std::optional<std::string> JsonSerializer::JsonEncode(const Value& json, bool isPretty) {
    Writer writer;
    if (!writer.WriteValue(json, 0, isPretty)) return std::nullopt;
    return writer.Take();
}

} // namespace ZVCore

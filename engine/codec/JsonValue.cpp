/*
 * Reads and edits the document value and converts it to and from text. Parsing feeds nlohmann's
 * events to Builder, which keeps the open containers on a stack and moves each finished value into
 * its parent; the root is complete when the stack is empty again. Dumping goes through a temporary
 * ordered document made by ToOrdered. Both directions keep member order and repeated keys, and
 * both turn library exceptions into an ordinary result.
 */
#include "engine/codec/JsonValue.hpp"

#include <nlohmann/json.hpp>

#include <cmath>

namespace eng {

std::optional<bool> JsonValue::AsBool() const {
    if (const bool* value = std::get_if<bool>(&m_value)) return *value;
    return std::nullopt;
}

// A UInt gives none because it holds only values above INT64_MAX, and a Double gives none even
// when it is 2.0.
std::optional<int64_t> JsonValue::AsInt() const {
    if (const int64_t* value = std::get_if<int64_t>(&m_value)) return *value;
    return std::nullopt;
}

std::optional<uint64_t> JsonValue::AsUInt() const {
    if (const int64_t* value = std::get_if<int64_t>(&m_value)) {
        if (*value < 0) return std::nullopt;
        return static_cast<uint64_t>(*value);
    }
    if (const uint64_t* value = std::get_if<uint64_t>(&m_value)) return *value;
    return std::nullopt;
}

std::optional<double> JsonValue::AsDouble() const {
    if (const double* value = std::get_if<double>(&m_value)) return *value;
    // Integers beyond 2^53 may be rounded by this conversion.
    if (const int64_t* value = std::get_if<int64_t>(&m_value)) return static_cast<double>(*value);
    if (const uint64_t* value = std::get_if<uint64_t>(&m_value)) return static_cast<double>(*value);
    return std::nullopt;
}

// Searches in member order. The result points into the member vector, so a later Set that appends
// can invalidate it.
const JsonValue* JsonValue::Find(std::string_view key) const {
    if (const Object* object = AsObject())
        for (const Member& member : *object)
            if (member.first == key) return &member.second;
    return nullptr;
}

void JsonValue::Set(std::string_view key, JsonValue value) {
    Object* object = AsObject();
    if (object == nullptr) {
        m_value = Object{};
        object = AsObject();
    }
    for (Member& member : *object) {
        if (member.first == key) {
            member.second = std::move(value);
            return;
        }
    }
    object->emplace_back(std::string(key), std::move(value));
}

namespace {

using Ordered = nlohmann::ordered_json;

// Builds a JsonValue straight from the parser's events, with no intermediate document.
class Builder final : public nlohmann::json_sax<Ordered> {
public:
    std::optional<JsonValue> Take() {
        if (!m_done) return std::nullopt;
        return std::move(m_root);
    }

    bool null() override { return Add(JsonValue()); }
    bool boolean(bool value) override { return Add(JsonValue(value)); }
    bool number_integer(number_integer_t value) override { return Add(JsonValue(value)); }
    // The parser reports 5 as unsigned; JsonValue's constructor stores it as Int because it fits,
    // which keeps UInt for values above INT64_MAX.
    bool number_unsigned(number_unsigned_t value) override { return Add(JsonValue(value)); }
    bool number_float(number_float_t value, const string_t&) override { return Add(JsonValue(value)); }
    bool string(string_t& value) override { return Add(JsonValue(std::move(value))); }
    bool binary(binary_t&) override { return false; }
    bool start_object(std::size_t) override { return Open(JsonValue::MakeObject()); }
    bool key(string_t& value) override {
        m_key = std::move(value);
        return true;
    }
    bool end_object() override { return Close(); }
    bool start_array(std::size_t) override { return Open(JsonValue::MakeArray()); }
    bool end_array() override { return Close(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        return false;
    }

private:
    struct Frame {
        JsonValue value;
        std::string key; // the member key this container goes under in its parent
    };

    // Puts a finished value into the innermost open container, or makes it the root when none is
    // open. m_key matters only when the parent is an object; in an array it may hold a leftover,
    // which is ignored.
    bool Add(JsonValue value) {
        if (m_stack.empty()) {
            m_root = std::move(value);
            m_done = true;
            return true;
        }
        JsonValue& parent = m_stack.back().value;
        if (JsonValue::Array* array = parent.AsArray())
            array->push_back(std::move(value));
        else
            parent.AsObject()->emplace_back(std::move(m_key), std::move(value));
        return true;
    }
    // The key is saved in the frame because members inside the container overwrite m_key. The
    // depth test comes before the push, so 512 open containers are accepted and the next one stops
    // the parse.
    bool Open(JsonValue container) {
        if (m_stack.size() >= JSON_MAX_DEPTH) return false;
        m_stack.push_back(Frame{std::move(container), std::move(m_key)});
        return true;
    }
    // The frame is popped first so that Add sees the parent, and the container's own key is
    // restored for it. In {"a":{"b":1}} the inner object closes after "b" is used up, "a" returns
    // to m_key, and the pair goes into the outer object.
    bool Close() {
        Frame top = std::move(m_stack.back());
        m_stack.pop_back();
        m_key = std::move(top.key);
        return Add(std::move(top.value));
    }

    std::vector<Frame> m_stack;
    std::string m_key;
    JsonValue m_root;
    bool m_done = false;
};

Ordered ToOrdered(const JsonValue& value) {
    switch (value.GetKind()) {
    case JsonValue::Kind::Null:
        return nullptr;
    case JsonValue::Kind::Bool:
        return *value.AsBool();
    case JsonValue::Kind::Int:
        return *value.AsInt();
    case JsonValue::Kind::UInt:
        return *value.AsUInt();
    case JsonValue::Kind::Double: {
        const double number = *value.AsDouble();
        if (!std::isfinite(number)) return nullptr;
        return number;
    }
    case JsonValue::Kind::String:
        return *value.AsString();
    case JsonValue::Kind::Array: {
        Ordered array = Ordered::array();
        for (const JsonValue& item : *value.AsArray())
            array.push_back(ToOrdered(item));
        return array;
    }
    case JsonValue::Kind::Object: {
        Ordered object = Ordered::object();
        // Pushed as pairs so a repeated key stays repeated, as it was built.
        for (const JsonValue::Member& member : *value.AsObject())
            object.get_ref<Ordered::object_t&>().emplace_back(member.first, ToOrdered(member.second));
        return object;
    }
    }
    return nullptr;
}

} // namespace

std::optional<JsonValue> ParseJson(std::string_view text) {
    Builder builder;
    try {
        // Syntax errors come back as false, because Builder answers false to parse_error. Text
        // left over after the first value counts as one too.
        if (!Ordered::sax_parse(text.begin(), text.end(), &builder)) return std::nullopt;
    } catch (const std::exception&) {
        return std::nullopt;
    }
    return builder.Take();
}

std::string DumpJson(const JsonValue& value) {
    try {
        // The -1 asks for a single line, and false leaves non-ASCII characters as UTF-8 instead of
        // escaping them.
        return ToOrdered(value).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    } catch (const std::exception&) {
        return "null";
    }
}

} // namespace eng

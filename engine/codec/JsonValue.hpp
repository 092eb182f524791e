// A small JSON document value (object members keep their order) with compact text parse and dump.
// Parsing and dumping use nlohmann_json inside JsonValue.cpp only; this header needs the standard library.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace eng {

class JsonValue {
public:
    using Array = std::vector<JsonValue>;
    using Member = std::pair<std::string, JsonValue>;
    using Object = std::vector<Member>;

    // UInt only holds integers above INT64_MAX; every other integer is Int.
    enum class Kind : uint8_t { Null, Bool, Int, UInt, Double, String, Array, Object };

    JsonValue() = default;
    JsonValue(std::nullptr_t) {}
    JsonValue(bool value) : m_value(value) {}
    template <std::integral I>
    requires(!std::same_as<I, bool>) JsonValue(I value) {
        if constexpr (std::is_signed_v<I>)
            m_value = static_cast<int64_t>(value);
        else if (static_cast<uint64_t>(value) <= static_cast<uint64_t>(INT64_MAX))
            m_value = static_cast<int64_t>(value);
        else
            m_value = static_cast<uint64_t>(value);
    }
    JsonValue(double value) : m_value(value) {}
    JsonValue(std::string value) : m_value(std::move(value)) {}
    JsonValue(std::string_view value) : m_value(std::string(value)) {}
    JsonValue(const char* value) : m_value(std::string(value)) {}
    JsonValue(Array value) : m_value(std::move(value)) {}
    // Any other pointer would silently turn into a bool.
    JsonValue(const void*) = delete;
    JsonValue(Object value) : m_value(std::move(value)) {}

    [[nodiscard]] static JsonValue MakeArray() { return JsonValue(Array{}); }
    [[nodiscard]] static JsonValue MakeObject() { return JsonValue(Object{}); }

    [[nodiscard]] Kind GetKind() const { return static_cast<Kind>(m_value.index()); }
    [[nodiscard]] bool IsNull() const { return GetKind() == Kind::Null; }

    [[nodiscard]] std::optional<bool> AsBool() const;
    // Any integer that fits; never a fractional number.
    [[nodiscard]] std::optional<int64_t> AsInt() const;
    [[nodiscard]] std::optional<uint64_t> AsUInt() const;
    // Any number.
    [[nodiscard]] std::optional<double> AsDouble() const;
    [[nodiscard]] const std::string* AsString() const { return std::get_if<std::string>(&m_value); }
    [[nodiscard]] const Array* AsArray() const { return std::get_if<Array>(&m_value); }
    [[nodiscard]] Array* AsArray() { return std::get_if<Array>(&m_value); }
    [[nodiscard]] const Object* AsObject() const { return std::get_if<Object>(&m_value); }
    [[nodiscard]] Object* AsObject() { return std::get_if<Object>(&m_value); }

    // First member with that key, or null when absent or when this is not an object.
    [[nodiscard]] const JsonValue* Find(std::string_view key) const;
    // Replaces the first member with that key or appends one; turns a non-object into an object.
    void Set(std::string_view key, JsonValue value);

    bool operator==(const JsonValue& other) const = default;

private:
    std::variant<std::nullptr_t, bool, int64_t, uint64_t, double, std::string, Array, Object> m_value;
};

// Nesting deeper than this is rejected by ParseJson.
inline constexpr size_t JSON_MAX_DEPTH = 512;

// Strict JSON text (UTF-8); nullopt on any syntax error, invalid UTF-8 or too deep nesting.
[[nodiscard]] std::optional<JsonValue> ParseJson(std::string_view text);
// Compact text, no spaces. Non-finite numbers become null; invalid UTF-8 is replaced by U+FFFD.
[[nodiscard]] std::string DumpJson(const JsonValue& value);

} // namespace eng

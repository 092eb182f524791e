// The kit's dynamic value (hash tables and array lists): JSON documents, save data, error tables.
// Standard library only. Text is UTF-8; tables iterate in insertion order.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

namespace ZVCore {

class Hashtable;
class ArrayList;

enum class ValueKind : uint8_t {
    Null,
    Bool,
    Int,
    Long,
    Float,
    Double,
    String,
    Hashtable,
    ArrayList,
    Unsupported
};

template <class T>
concept ValueInteger =
    std::integral<T> && !std::same_as<T, bool> && !std::same_as<T, char> && !std::same_as<T, char8_t> &&
    !std::same_as<T, char16_t> && !std::same_as<T, char32_t> && !std::same_as<T, wchar_t>;

class Value {
public:
    Value() noexcept = default;
    Value(std::nullptr_t) noexcept {}
    Value(bool value) noexcept : m_data(value) {}
    // Narrow integers become Int, wide ones Long; an unsigned value past the Long range becomes Double.
    template <ValueInteger T> Value(T value) noexcept : m_data(FromInteger(value)) {}
    Value(float value) noexcept : m_data(value) {}
    Value(double value) noexcept : m_data(value) {}
    // A null pointer is a null value, as a missing text is in the documents.
    Value(const char* text) {
        if (text != nullptr) m_data = std::string(text);
    }
    Value(std::string text) noexcept : m_data(std::move(text)) {}
    Value(std::string_view text) : m_data(std::string(text)) {}
    Value(Hashtable table);
    Value(ArrayList list);

    // Something the writer cannot express (an enumeration, a typed container); JsonEncode fails on it.
    [[nodiscard]] static Value Unsupported(std::string_view typeName = {});

    Value(const Value& other);
    Value(Value&& other) noexcept;
    Value& operator=(const Value& other);
    Value& operator=(Value&& other) noexcept;
    ~Value();

    [[nodiscard]] ValueKind Kind() const noexcept { return static_cast<ValueKind>(m_data.index()); }
    [[nodiscard]] bool IsNull() const noexcept { return Kind() == ValueKind::Null; }
    [[nodiscard]] bool IsBool() const noexcept { return Kind() == ValueKind::Bool; }
    [[nodiscard]] bool IsNumber() const noexcept;
    [[nodiscard]] bool IsString() const noexcept { return Kind() == ValueKind::String; }
    [[nodiscard]] bool IsHashtable() const noexcept { return Kind() == ValueKind::Hashtable; }
    [[nodiscard]] bool IsArrayList() const noexcept { return Kind() == ValueKind::ArrayList; }

    // The held object, or null when the value is of another kind.
    [[nodiscard]] const std::string* AsString() const noexcept;
    [[nodiscard]] const Hashtable* AsHashtable() const noexcept;
    [[nodiscard]] Hashtable* AsHashtable() noexcept;
    [[nodiscard]] const ArrayList* AsArrayList() const noexcept;
    [[nodiscard]] ArrayList* AsArrayList() noexcept;

    // Lenient conversions for reading documents: any number, a bool (1/0) or a text that
    // reads fully as a number converts; fractions round to nearest (ties to even) when an integer is
    // asked for. Out of range, null and other kinds give the default.
    [[nodiscard]] int32_t ToInt(int32_t defaultValue = 0) const noexcept;
    [[nodiscard]] int64_t ToLong(int64_t defaultValue = 0) const noexcept;
    [[nodiscard]] float ToFloat(float defaultValue = 0.0f) const noexcept;
    [[nodiscard]] double ToDouble(double defaultValue = 0.0) const noexcept;
    // A bool, a number (non-zero is true) or the text "true"/"false" in any case.
    [[nodiscard]] bool ToBool(bool defaultValue = false) const noexcept;
    // The text of a string value; the default for every other kind.
    [[nodiscard]] std::string ToString(std::string_view defaultValue = {}) const;

    [[nodiscard]] std::string_view UnsupportedTypeName() const noexcept;

    // Same kind and equal content; numbers of different kinds are different values. Tables compare
    // as sets of members, lists element by element.
    [[nodiscard]] bool operator==(const Value& other) const;

private:
    struct UnsupportedTag {
        std::string typeName;
        bool operator==(const UnsupportedTag&) const = default;
    };
    // Alternatives in ValueKind order.
    using Data = std::variant<std::monostate, bool, int32_t, int64_t, float, double, std::string,
                              std::unique_ptr<Hashtable>, std::unique_ptr<ArrayList>, UnsupportedTag>;

    template <class T> static Data FromInteger(T value) noexcept {
        if constexpr (std::is_signed_v<T> && sizeof(T) <= sizeof(int32_t)) {
            return static_cast<int32_t>(value);
        } else if constexpr (std::is_unsigned_v<T> && sizeof(T) < sizeof(int32_t)) {
            return static_cast<int32_t>(value);
        } else if constexpr (std::is_signed_v<T> || sizeof(T) < sizeof(int64_t)) {
            return static_cast<int64_t>(value);
        } else {
            if (value <= static_cast<T>(std::numeric_limits<int64_t>::max()))
                return static_cast<int64_t>(value);
            return static_cast<double>(value);
        }
    }

    Data m_data;
};

// String-keyed table. Iteration follows insertion order; setting an existing key replaces its value in
// place. Large tables keep a key index so building and lookups stay linear.
class Hashtable {
public:
    using Entry = std::pair<std::string, Value>;
    using const_iterator = std::vector<Entry>::const_iterator;

    Hashtable() = default;
    Hashtable(std::initializer_list<Entry> entries);

    [[nodiscard]] int Count() const noexcept { return static_cast<int>(m_entries.size()); }
    [[nodiscard]] bool Empty() const noexcept { return m_entries.empty(); }
    [[nodiscard]] bool ContainsKey(std::string_view key) const { return Find(key) != nullptr; }

    [[nodiscard]] const Value* Find(std::string_view key) const;
    [[nodiscard]] Value* Find(std::string_view key);

    Value& Set(std::string key, Value value);
    // The value under the key, inserting null when missing.
    Value& operator[](std::string_view key);
    bool Remove(std::string_view key);
    void Clear();
    void Reserve(size_t count) { m_entries.reserve(count); }

    // Typed reads: the default when the key is missing or its value does not convert (see Value).
    [[nodiscard]] bool GetBool(std::string_view key, bool defaultValue = false) const;
    [[nodiscard]] int32_t GetInt(std::string_view key, int32_t defaultValue = 0) const;
    [[nodiscard]] int64_t GetLong(std::string_view key, int64_t defaultValue = 0) const;
    [[nodiscard]] float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
    [[nodiscard]] double GetDouble(std::string_view key, double defaultValue = 0.0) const;
    [[nodiscard]] std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;
    [[nodiscard]] const Hashtable* GetHashtable(std::string_view key) const;
    [[nodiscard]] const ArrayList* GetArrayList(std::string_view key) const;

    [[nodiscard]] const_iterator begin() const noexcept { return m_entries.begin(); }
    [[nodiscard]] const_iterator end() const noexcept { return m_entries.end(); }

    // Same keys with equal values, in any order.
    [[nodiscard]] bool operator==(const Hashtable& other) const;

private:
    struct KeyHash {
        using is_transparent = void;
        size_t operator()(std::string_view key) const noexcept { return std::hash<std::string_view>{}(key); }
    };
    // Below this many members a scan beats hashing.
    static constexpr size_t INDEX_THRESHOLD = 16;

    [[nodiscard]] std::ptrdiff_t IndexOf(std::string_view key) const;
    void RebuildIndex();

    std::vector<Entry> m_entries;
    std::unordered_map<std::string, size_t, KeyHash, std::equal_to<>> m_index;
};

class ArrayList {
public:
    using iterator = std::vector<Value>::iterator;
    using const_iterator = std::vector<Value>::const_iterator;

    ArrayList() = default;
    ArrayList(std::initializer_list<Value> items) : m_items(items) {}
    explicit ArrayList(std::vector<Value> items) noexcept : m_items(std::move(items)) {}

    [[nodiscard]] int Count() const noexcept { return static_cast<int>(m_items.size()); }
    [[nodiscard]] bool Empty() const noexcept { return m_items.empty(); }
    void Add(Value value) { m_items.push_back(std::move(value)); }
    bool RemoveAt(int index);
    void Clear() noexcept { m_items.clear(); }
    void Reserve(size_t count) { m_items.reserve(count); }

    // The element at the index, or null when out of range.
    [[nodiscard]] const Value* At(int index) const noexcept;
    [[nodiscard]] Value* At(int index) noexcept;
    [[nodiscard]] const Value& operator[](size_t index) const noexcept { return m_items[index]; }
    [[nodiscard]] Value& operator[](size_t index) noexcept { return m_items[index]; }

    [[nodiscard]] const std::vector<Value>& Items() const noexcept { return m_items; }
    [[nodiscard]] std::vector<Value>& Items() noexcept { return m_items; }
    [[nodiscard]] iterator begin() noexcept { return m_items.begin(); }
    [[nodiscard]] iterator end() noexcept { return m_items.end(); }
    [[nodiscard]] const_iterator begin() const noexcept { return m_items.begin(); }
    [[nodiscard]] const_iterator end() const noexcept { return m_items.end(); }

    [[nodiscard]] bool operator==(const ArrayList& other) const { return m_items == other.m_items; }

private:
    std::vector<Value> m_items;
};

// Moves are inline (they are on every path that builds documents); they need the containers complete.
inline Value::Value(Value&& other) noexcept : m_data(std::move(other.m_data)) {
    other.m_data.emplace<std::monostate>();
}

inline Value& Value::operator=(Value&& other) noexcept {
    if (this != &other) {
        Data taken = std::move(other.m_data);
        other.m_data.emplace<std::monostate>();
        m_data = std::move(taken);
    }
    return *this;
}

inline Value::~Value() = default;

} // namespace ZVCore

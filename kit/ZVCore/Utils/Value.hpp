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

class Value;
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

// String-keyed table. Iteration follows insertion order; setting an existing key replaces its value in
// place. Large tables keep a key index so building and lookups stay linear.
class Hashtable {
public:
    using Entry = std::pair<std::string, Value>;
    using const_iterator = std::vector<Entry>::const_iterator;

    Hashtable() noexcept = default;
    Hashtable(std::initializer_list<Entry> entries);
    // The members in their order, as Set would add them one by one: a repeated key keeps its first place
    // and takes the last value.
    explicit Hashtable(std::vector<Entry> entries);
    Hashtable(const Hashtable& other);
    Hashtable(Hashtable&& other) noexcept;
    Hashtable& operator=(const Hashtable& other);
    Hashtable& operator=(Hashtable&& other) noexcept;
    ~Hashtable();

    [[nodiscard]] int Count() const noexcept;
    [[nodiscard]] bool Empty() const noexcept;
    [[nodiscard]] bool ContainsKey(std::string_view key) const { return Find(key) != nullptr; }

    [[nodiscard]] const Value* Find(std::string_view key) const;
    [[nodiscard]] Value* Find(std::string_view key);

    Value& Set(std::string key, Value value);
    // The value under the key, inserting null when missing.
    Value& operator[](std::string_view key);
    bool Remove(std::string_view key);
    void Clear();
    void Reserve(size_t count);

    // Typed reads: the default when the key is missing or its value does not convert (see Value).
    [[nodiscard]] bool GetBool(std::string_view key, bool defaultValue = false) const;
    [[nodiscard]] int32_t GetInt(std::string_view key, int32_t defaultValue = 0) const;
    [[nodiscard]] int64_t GetLong(std::string_view key, int64_t defaultValue = 0) const;
    [[nodiscard]] float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
    [[nodiscard]] double GetDouble(std::string_view key, double defaultValue = 0.0) const;
    [[nodiscard]] std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;
    [[nodiscard]] const Hashtable* GetHashtable(std::string_view key) const;
    [[nodiscard]] const ArrayList* GetArrayList(std::string_view key) const;

    [[nodiscard]] const_iterator begin() const noexcept;
    [[nodiscard]] const_iterator end() const noexcept;

    // Same keys with equal values, in any order.
    [[nodiscard]] bool operator==(const Hashtable& other) const;

private:
    struct KeyHash {
        using is_transparent = void;
        size_t operator()(std::string_view key) const noexcept { return std::hash<std::string_view>{}(key); }
    };
    using Index = std::unordered_map<std::string, size_t, KeyHash, std::equal_to<>>;
    // Below this many members a scan beats hashing.
    static constexpr size_t INDEX_THRESHOLD = 16;

    [[nodiscard]] std::ptrdiff_t IndexOf(std::string_view key) const;
    void RebuildIndex();

    std::vector<Entry> m_entries;
    // Only for tables past INDEX_THRESHOLD, so a small table is no bigger than its member vector.
    std::unique_ptr<Index> m_index;
};

class ArrayList {
public:
    using iterator = std::vector<Value>::iterator;
    using const_iterator = std::vector<Value>::const_iterator;

    ArrayList() noexcept = default;
    ArrayList(std::initializer_list<Value> items);
    explicit ArrayList(std::vector<Value> items) noexcept;
    ArrayList(const ArrayList& other);
    ArrayList(ArrayList&& other) noexcept;
    ArrayList& operator=(const ArrayList& other);
    ArrayList& operator=(ArrayList&& other) noexcept;
    ~ArrayList();

    [[nodiscard]] int Count() const noexcept;
    [[nodiscard]] bool Empty() const noexcept;
    void Add(Value value);
    bool RemoveAt(int index);
    void Clear() noexcept;
    void Reserve(size_t count);

    // The element at the index, or null when out of range.
    [[nodiscard]] const Value* At(int index) const noexcept;
    [[nodiscard]] Value* At(int index) noexcept;
    [[nodiscard]] const Value& operator[](size_t index) const noexcept;
    [[nodiscard]] Value& operator[](size_t index) noexcept;

    [[nodiscard]] const std::vector<Value>& Items() const noexcept { return m_items; }
    [[nodiscard]] std::vector<Value>& Items() noexcept { return m_items; }
    [[nodiscard]] iterator begin() noexcept;
    [[nodiscard]] iterator end() noexcept;
    [[nodiscard]] const_iterator begin() const noexcept;
    [[nodiscard]] const_iterator end() const noexcept;

    [[nodiscard]] bool operator==(const ArrayList& other) const;

private:
    std::vector<Value> m_items;
};

// Tables and lists are held in the value itself (one allocation for their members, none for the
// container): a pointer from AsHashtable or AsArrayList lasts as long as the value stays where it is,
// like a reference to any other held object.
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
    Value(std::string_view text) : m_data(std::in_place_type<std::string>, text) {}
    Value(Hashtable table) noexcept : m_data(std::move(table)) {}
    Value(ArrayList list) noexcept : m_data(std::move(list)) {}

    // Something the writer cannot express (an enumeration, a typed container); JsonEncode fails on it.
    [[nodiscard]] static Value Unsupported(std::string_view typeName = {});

    Value(const Value& other) = default;
    Value(Value&& other) noexcept;
    Value& operator=(const Value& other);
    Value& operator=(Value&& other) noexcept;
    ~Value() = default;

    [[nodiscard]] ValueKind Kind() const noexcept { return static_cast<ValueKind>(m_data.index()); }
    [[nodiscard]] bool IsNull() const noexcept { return Kind() == ValueKind::Null; }
    [[nodiscard]] bool IsBool() const noexcept { return Kind() == ValueKind::Bool; }
    [[nodiscard]] bool IsNumber() const noexcept;
    [[nodiscard]] bool IsString() const noexcept { return Kind() == ValueKind::String; }
    [[nodiscard]] bool IsHashtable() const noexcept { return Kind() == ValueKind::Hashtable; }
    [[nodiscard]] bool IsArrayList() const noexcept { return Kind() == ValueKind::ArrayList; }

    // The held object, or null when the value is of another kind.
    [[nodiscard]] const std::string* AsString() const noexcept { return std::get_if<std::string>(&m_data); }
    [[nodiscard]] const Hashtable* AsHashtable() const noexcept { return std::get_if<Hashtable>(&m_data); }
    [[nodiscard]] Hashtable* AsHashtable() noexcept { return std::get_if<Hashtable>(&m_data); }
    [[nodiscard]] const ArrayList* AsArrayList() const noexcept { return std::get_if<ArrayList>(&m_data); }
    [[nodiscard]] ArrayList* AsArrayList() noexcept { return std::get_if<ArrayList>(&m_data); }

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
    [[nodiscard]] bool operator==(const Value& other) const { return m_data == other.m_data; }

private:
    struct UnsupportedTag {
        std::string typeName;
        bool operator==(const UnsupportedTag&) const = default;
    };
    // Alternatives in ValueKind order.
    using Data = std::variant<std::monostate, bool, int32_t, int64_t, float, double, std::string, Hashtable,
                              ArrayList, UnsupportedTag>;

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

// Moves are inline (they are on every path that builds documents). A moved-from value is null. The
// containers' own moves are out of line: inlined through the variant, g++ 12 warns falsely that their
// members may be uninitialized.
inline Value::Value(Value&& other) noexcept : m_data(std::move(other.m_data)) {
    other.m_data.emplace<std::monostate>();
}

inline Value& Value::operator=(Value&& other) noexcept {
    if (this != &other) {
        // Taken out first: the source may live inside this value.
        Data taken = std::move(other.m_data);
        other.m_data.emplace<std::monostate>();
        m_data = std::move(taken);
    }
    return *this;
}

inline Hashtable::~Hashtable() = default;
inline int Hashtable::Count() const noexcept {
    return static_cast<int>(m_entries.size());
}
inline bool Hashtable::Empty() const noexcept {
    return m_entries.empty();
}
inline void Hashtable::Reserve(size_t count) {
    m_entries.reserve(count);
}
inline Hashtable::const_iterator Hashtable::begin() const noexcept {
    return m_entries.begin();
}
inline Hashtable::const_iterator Hashtable::end() const noexcept {
    return m_entries.end();
}

inline ArrayList::ArrayList(std::initializer_list<Value> items) : m_items(items) {}
inline ArrayList::ArrayList(std::vector<Value> items) noexcept : m_items(std::move(items)) {}
inline ArrayList::ArrayList(const ArrayList& other) = default;
inline ArrayList& ArrayList::operator=(const ArrayList& other) = default;
inline ArrayList::~ArrayList() = default;
inline int ArrayList::Count() const noexcept {
    return static_cast<int>(m_items.size());
}
inline bool ArrayList::Empty() const noexcept {
    return m_items.empty();
}
inline void ArrayList::Add(Value value) {
    m_items.push_back(std::move(value));
}
inline void ArrayList::Clear() noexcept {
    m_items.clear();
}
inline void ArrayList::Reserve(size_t count) {
    m_items.reserve(count);
}
inline const Value& ArrayList::operator[](size_t index) const noexcept {
    return m_items[index];
}
inline Value& ArrayList::operator[](size_t index) noexcept {
    return m_items[index];
}
inline ArrayList::iterator ArrayList::begin() noexcept {
    return m_items.begin();
}
inline ArrayList::iterator ArrayList::end() noexcept {
    return m_items.end();
}
inline ArrayList::const_iterator ArrayList::begin() const noexcept {
    return m_items.begin();
}
inline ArrayList::const_iterator ArrayList::end() const noexcept {
    return m_items.end();
}
inline bool ArrayList::operator==(const ArrayList& other) const {
    return m_items == other.m_items;
}

} // namespace ZVCore

// Binary object-graph serialiser for cache files: records visited through Fields(V&) (Record.hpp),
// polymorphic shared_ptr/unique_ptr members restored from a closed class registry, shared objects kept
// shared. Standard library only; reading never throws and never trusts a length or count.
#pragma once

#include "engine/codec/JsonValue.hpp"
#include "engine/codec/Record.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

// Layout: magic "EOGR", u16 format version, then the root record. Integers are little-endian at their
// own width, floats by their bits, lengths and counts u32. Each class used is named once per stream with
// its version; every later object of that class refers to it by number. A shared object is written once
// and then referred to by number. Cycles are refused on both sides: a shared_ptr cycle would leak.
//
// Supported member types: bool, every integer width, float, double, std::string, enums with a fixed
// underlying type, std::vector, std::map / std::unordered_map, std::optional, nested records, JsonValue,
// and std::shared_ptr / std::unique_ptr to registered classes.

namespace eng {

inline constexpr uint16_t GRAPH_FORMAT_VERSION = 1;
// Pointer and JSON nesting deeper than this is refused when writing and when reading.
inline constexpr size_t GRAPH_MAX_DEPTH = 256;

class GraphWriter;
class GraphReader;

// The closed set of classes a graph may hold. Register everything before the first read or write;
// after that the registry is only read, so threads may share it.
class ClassRegistry {
public:
    struct Entry {
        std::string name;
        uint32_t version = 0;
        std::type_index type = typeid(void);
        std::shared_ptr<void> (*makeShared)() = nullptr;
        void* (*makeOwned)() = nullptr;
        void (*destroyOwned)(void*) = nullptr;
        void (*write)(GraphWriter&, const void*) = nullptr;
        void (*read)(GraphReader&, void*) = nullptr;
        // Pointer types an object of this class may be read into, with the upcast from the object.
        std::vector<std::pair<std::type_index, void* (*)(void*)>> casts;

        // The object seen as `as`, or null when this class cannot be held by that pointer type.
        [[nodiscard]] void* CastTo(std::type_index as, void* object) const;
        [[nodiscard]] bool Fits(std::type_index as) const;
    };

    // T under a stable name; Bases are the pointer types (besides T) that may hold it. The version is
    // written with every stream and must match exactly on reading. False when the name or the type is
    // already taken.
    template <Record T, class... Bases> bool Register(std::string name, uint32_t version = 1);

    [[nodiscard]] const Entry* FindByName(std::string_view name) const;
    [[nodiscard]] const Entry* FindByType(std::type_index type) const;

private:
    bool Add(std::unique_ptr<Entry> entry);

    std::vector<std::unique_ptr<Entry>> m_entries;
    std::map<std::string, const Entry*, std::less<>> m_byName;
    std::unordered_map<std::type_index, const Entry*> m_byType;
};

struct GraphBytes {
    std::vector<uint8_t> bytes;
    std::string error; // empty on success
    [[nodiscard]] bool Ok() const { return error.empty(); }
};

struct GraphStatus {
    std::string error; // empty on success
    size_t size = 0;   // bytes the graph took; anything after it is ignored
    [[nodiscard]] bool Ok() const { return error.empty(); }
};

namespace detail {

enum class PointerTag : uint8_t { Null = 0, Shared = 1, Reference = 2, Owned = 3 };

// An enum without a fixed underlying type has a narrower value range; a corrupt byte could break it.
template <class T>
concept FixedEnum = std::is_enum_v<T> && requires {
    T{std::underlying_type_t<T>{}};
};

} // namespace detail

class GraphWriter {
public:
    static constexpr bool LOADING = false;

    explicit GraphWriter(const ClassRegistry& registry);

    template <class T> void operator()(std::string_view, const T& value) { Write(value); }

    template <class T> void Write(const T& value);

    void Fail(std::string message);
    [[nodiscard]] bool Failed() const { return !m_error.empty(); }
    [[nodiscard]] GraphBytes Finish() &&;

    void PutUnsigned(uint64_t value, size_t bytes);
    void PutString(std::string_view text);
    void PutJson(const JsonValue& value);

private:
    template <class B> void WritePointer(const B* pointer, bool shared);
    // Writes the tag and class of a pointer; true when the object's fields follow.
    bool BeginObject(std::type_index dynamicType, std::type_index pointerType, const void* object,
                     bool shared, const ClassRegistry::Entry*& entry);
    void EndObject(const void* object, bool shared);
    void PutCount(size_t count);

    struct Written {
        uint32_t id;
        bool done; // false while its fields are being written: meeting it again means a cycle
    };

    const ClassRegistry& m_registry;
    std::vector<uint8_t> m_out;
    std::string m_error;
    std::unordered_map<const void*, Written> m_objects;
    std::unordered_map<const ClassRegistry::Entry*, uint32_t> m_classIds;
    size_t m_depth = 0;
};

class GraphReader {
public:
    static constexpr bool LOADING = true;

    // Checks the header; a bad one fails the reader at once.
    GraphReader(const ClassRegistry& registry, std::span<const uint8_t> bytes);

    template <class T> void operator()(std::string_view, T& value) { Read(value); }

    // After the first failure every read does nothing, so values stay as they were.
    template <class T> void Read(T& value);

    void Fail(std::string message);
    [[nodiscard]] bool Failed() const { return !m_error.empty(); }
    [[nodiscard]] GraphStatus Status() const;

    [[nodiscard]] uint64_t GetUnsigned(size_t bytes);
    [[nodiscard]] bool GetBool();
    [[nodiscard]] std::string GetString();
    [[nodiscard]] JsonValue GetJson();
    // A u32 count, refused unless that many elements of at least a byte each could still follow
    // (so a vector of field-less records only reads back while enough bytes follow it).
    [[nodiscard]] size_t GetCount();

private:
    template <class B> void ReadShared(std::shared_ptr<B>& pointer);
    template <class B> void ReadOwned(std::unique_ptr<B>& pointer);
    const ClassRegistry::Entry* ReadClass(std::type_index pointerType);
    // A shared object read earlier, as pointerType; null (and failed) otherwise.
    void* ReadReference(std::type_index pointerType, std::shared_ptr<void>& holder);
    bool Enter();
    void Leave() { --m_depth; }

    struct Loaded {
        std::shared_ptr<void> holder;
        const ClassRegistry::Entry* entry;
        bool done;
    };

    const ClassRegistry& m_registry;
    std::span<const uint8_t> m_bytes;
    size_t m_pos = 0;
    std::string m_error;
    std::vector<const ClassRegistry::Entry*> m_classes;
    std::vector<Loaded> m_objects;
    size_t m_depth = 0;
};

// ---- templates ----

template <Record T, class... Bases> bool ClassRegistry::Register(std::string name, uint32_t version) {
    static_assert(std::is_default_constructible_v<T>, "registered classes are built empty, then read");
    static_assert((std::is_convertible_v<T*, Bases*> && ...), "each base must be a public, unambiguous base");
    static_assert(((std::is_same_v<Bases, T> || std::has_virtual_destructor_v<Bases>)&&...),
                  "a base that owns a derived object needs a virtual destructor");
    auto entry = std::make_unique<Entry>();
    entry->name = std::move(name);
    entry->version = version;
    entry->type = typeid(T);
    entry->makeShared = []() -> std::shared_ptr<void> { return std::make_shared<T>(); };
    entry->makeOwned = []() -> void* { return new T(); };
    entry->destroyOwned = [](void* object) { delete static_cast<T*>(object); };
    entry->write = [](GraphWriter& writer, const void* object) {
        VisitFields(*static_cast<const T*>(object), writer);
    };
    entry->read = [](GraphReader& reader, void* object) { static_cast<T*>(object)->Fields(reader); };
    entry->casts.emplace_back(typeid(T), [](void* object) { return object; });
    (entry->casts.emplace_back(
         typeid(Bases), [](void* object) -> void* { return static_cast<Bases*>(static_cast<T*>(object)); }),
     ...);
    return Add(std::move(entry));
}

template <class B> void GraphWriter::WritePointer(const B* pointer, bool shared) {
    if (Failed()) return;
    if (pointer == nullptr) {
        PutUnsigned(static_cast<uint8_t>(detail::PointerTag::Null), 1);
        return;
    }
    // Identity is the whole object, whichever base the pointer sees.
    const void* object = nullptr;
    if constexpr (std::is_polymorphic_v<B>)
        object = dynamic_cast<const void*>(pointer);
    else
        object = pointer;
    const ClassRegistry::Entry* entry = nullptr;
    if (!BeginObject(typeid(*pointer), typeid(B), object, shared, entry)) return;
    entry->write(*this, object);
    EndObject(object, shared);
}

template <class T> void GraphWriter::Write(const T& value) {
    if (Failed()) return;
    if constexpr (std::is_same_v<T, JsonValue>) {
        PutJson(value);
    } else if constexpr (std::is_same_v<T, bool>) {
        PutUnsigned(value ? 1 : 0, 1);
    } else if constexpr (std::is_enum_v<T>) {
        static_assert(detail::FixedEnum<T>, "enum members need a fixed underlying type");
        Write(static_cast<std::underlying_type_t<T>>(value));
    } else if constexpr (std::is_integral_v<T>) {
        PutUnsigned(static_cast<uint64_t>(static_cast<std::make_unsigned_t<T>>(value)), sizeof(T));
    } else if constexpr (std::is_same_v<T, float>) {
        PutUnsigned(std::bit_cast<uint32_t>(value), 4);
    } else if constexpr (std::is_same_v<T, double>) {
        PutUnsigned(std::bit_cast<uint64_t>(value), 8);
    } else if constexpr (std::is_same_v<T, std::string>) {
        PutString(value);
    } else if constexpr (detail::IsOptional<T>::value) {
        PutUnsigned(value ? 1 : 0, 1);
        if (value) Write(*value);
    } else if constexpr (detail::IsVector<T>::value) {
        PutCount(value.size());
        for (const typename T::value_type& item : value)
            Write(item);
    } else if constexpr (detail::IsMap<T>::value) {
        PutCount(value.size());
        if constexpr (detail::IsUnorderedMap<T>::value) {
            // Sorted, so the same content always gives the same bytes.
            std::vector<const typename T::value_type*> items;
            items.reserve(value.size());
            for (const auto& item : value)
                items.push_back(&item);
            std::sort(items.begin(), items.end(), [](auto a, auto b) { return a->first < b->first; });
            for (const auto* item : items) {
                Write(item->first);
                Write(item->second);
            }
        } else {
            for (const auto& [key, item] : value) {
                Write(key);
                Write(item);
            }
        }
    } else if constexpr (detail::IsSharedPtr<T>::value) {
        WritePointer(value.get(), true);
    } else if constexpr (detail::IsUniquePtr<T>::value) {
        WritePointer(value.get(), false);
    } else if constexpr (Record<T>) {
        VisitFields(value, *this);
    } else {
        static_assert(detail::ALWAYS_FALSE<T>, "type not supported by the object-graph serialiser");
    }
}

template <class B> void GraphReader::ReadShared(std::shared_ptr<B>& pointer) {
    const auto tag = static_cast<detail::PointerTag>(GetUnsigned(1));
    if (Failed()) return;
    const std::type_index as = typeid(B);
    if (tag == detail::PointerTag::Null) {
        pointer.reset();
    } else if (tag == detail::PointerTag::Reference) {
        std::shared_ptr<void> holder;
        if (void* object = ReadReference(as, holder))
            pointer = std::shared_ptr<B>(holder, static_cast<B*>(object));
    } else if (tag == detail::PointerTag::Shared) {
        const ClassRegistry::Entry* entry = ReadClass(as);
        if (entry == nullptr || !Enter()) return;
        std::shared_ptr<void> holder = entry->makeShared();
        const size_t id = m_objects.size();
        m_objects.push_back({holder, entry, false});
        entry->read(*this, holder.get());
        Leave();
        m_objects[id].done = true;
        if (!Failed()) pointer = std::shared_ptr<B>(holder, static_cast<B*>(entry->CastTo(as, holder.get())));
    } else {
        Fail("bad pointer tag for a shared object");
    }
}

template <class B> void GraphReader::ReadOwned(std::unique_ptr<B>& pointer) {
    const auto tag = static_cast<detail::PointerTag>(GetUnsigned(1));
    if (Failed()) return;
    const std::type_index as = typeid(B);
    if (tag == detail::PointerTag::Null) {
        pointer.reset();
    } else if (tag == detail::PointerTag::Owned) {
        const ClassRegistry::Entry* entry = ReadClass(as);
        if (entry == nullptr || !Enter()) return;
        std::unique_ptr<void, void (*)(void*)> holder(entry->makeOwned(), entry->destroyOwned);
        entry->read(*this, holder.get());
        Leave();
        if (Failed()) return;
        B* object = static_cast<B*>(entry->CastTo(as, holder.get()));
        holder.release();
        pointer.reset(object);
    } else {
        Fail("bad pointer tag for an owned object");
    }
}

template <class T> void GraphReader::Read(T& value) {
    if (Failed()) return;
    if constexpr (std::is_same_v<T, JsonValue>) {
        JsonValue json = GetJson();
        if (!Failed()) value = std::move(json);
    } else if constexpr (std::is_same_v<T, bool>) {
        const bool read = GetBool();
        if (!Failed()) value = read;
    } else if constexpr (std::is_enum_v<T>) {
        static_assert(detail::FixedEnum<T>, "enum members need a fixed underlying type");
        std::underlying_type_t<T> number{};
        Read(number);
        if (!Failed()) value = static_cast<T>(number);
    } else if constexpr (std::is_integral_v<T>) {
        const uint64_t read = GetUnsigned(sizeof(T));
        if (!Failed()) value = static_cast<T>(static_cast<std::make_unsigned_t<T>>(read));
    } else if constexpr (std::is_same_v<T, float>) {
        const uint64_t read = GetUnsigned(4);
        if (!Failed()) value = std::bit_cast<float>(static_cast<uint32_t>(read));
    } else if constexpr (std::is_same_v<T, double>) {
        const uint64_t read = GetUnsigned(8);
        if (!Failed()) value = std::bit_cast<double>(read);
    } else if constexpr (std::is_same_v<T, std::string>) {
        std::string read = GetString();
        if (!Failed()) value = std::move(read);
    } else if constexpr (detail::IsOptional<T>::value) {
        const bool present = GetBool();
        if (Failed()) return;
        if (!present) {
            value.reset();
            return;
        }
        typename T::value_type item{};
        Read(item);
        if (!Failed()) value = std::move(item);
    } else if constexpr (detail::IsVector<T>::value) {
        const size_t count = GetCount();
        T items;
        items.reserve(std::min<size_t>(count, 1024));
        for (size_t i = 0; i < count && !Failed(); ++i) {
            typename T::value_type item{};
            Read(item);
            items.push_back(std::move(item));
        }
        if (!Failed()) value = std::move(items);
    } else if constexpr (detail::IsMap<T>::value) {
        const size_t count = GetCount();
        T items;
        for (size_t i = 0; i < count && !Failed(); ++i) {
            typename T::key_type key{};
            typename T::mapped_type item{};
            Read(key);
            Read(item);
            if (!Failed() && !items.emplace(std::move(key), std::move(item)).second) Fail("repeated map key");
        }
        if (!Failed()) value = std::move(items);
    } else if constexpr (detail::IsSharedPtr<T>::value) {
        ReadShared(value);
    } else if constexpr (detail::IsUniquePtr<T>::value) {
        ReadOwned(value);
    } else if constexpr (Record<T>) {
        value.Fields(*this);
    } else {
        static_assert(detail::ALWAYS_FALSE<T>, "type not supported by the object-graph serialiser");
    }
}

template <Record T> [[nodiscard]] GraphBytes WriteGraph(const ClassRegistry& registry, const T& root) {
    try {
        GraphWriter writer(registry);
        writer.Write(root);
        return std::move(writer).Finish();
    } catch (const std::exception& error) {
        return {{}, std::string("object graph write failed: ") + error.what()};
    }
}

// Reads into a fresh T and moves it into root only on success; on failure root is untouched.
template <Record T>
[[nodiscard]] GraphStatus ReadGraph(const ClassRegistry& registry, std::span<const uint8_t> bytes, T& root) {
    try {
        GraphReader reader(registry, bytes);
        T fresh{};
        reader.Read(fresh);
        GraphStatus status = reader.Status();
        if (status.Ok()) root = std::move(fresh);
        return status;
    } catch (const std::exception& error) {
        return {std::string("object graph read failed: ") + error.what(), 0};
    }
}

} // namespace eng

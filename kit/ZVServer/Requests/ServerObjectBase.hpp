// Base of every backend record: parsed from decoded JSON through its class's key table (number kinds and
// text convert into each other; parsing never fails), written back into tables, and kept in cache files
// in its table form. Needs zv_core (Value) and eng_codec (object graph).
//
//   class Medal : public ServerObjectDocument {
//   public:
//       std::int32_t points = 0;
//       void AddMappings() override {
//           ServerObjectDocument::AddMappings();
//           AddMapping("points", &Medal::points, true);
//       }
//   };
//
// A record class lists its keys only; it must not declare Fields(): cache files store the table form.
#pragma once

#include "engine/codec/ObjectGraph.hpp"
#include "kit/ZVCore/Utils/Value.hpp"
#include "kit/ZVServer/Server/ServerObjectMappings.hpp"

#include <concepts>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

namespace ZVServer::Requests {

class ServerObjectBase {
public:
    virtual ~ServerObjectBase() = default;

    // Asked of an arriving record about the stored one; here always true.
    [[nodiscard]] virtual bool IsNewer(const ServerObjectBase* cacheData) const;
    virtual void Initialise(std::string objectID);
    // Registers the class's keys with AddMapping. Runs once per class, at the first use of its table.
    virtual void AddMappings() = 0;
    virtual void ParseResponePartial(const ZVCore::Hashtable& responseData, bool initEmptyArrays);
    // Empty for records without an identity.
    [[nodiscard]] virtual std::string GetObjectID() const;
    // Populates the record; no record has cache dependencies.
    [[nodiscard]] virtual std::vector<std::string> GetCacheDependecies();

    // Keeps the table; parses every key now, or only what ParseResponePartial reads.
    void ParseResponse(ZVCore::Hashtable responseData, bool populateNow);
    void ParseResponseInternal(const ZVCore::Hashtable& responseData, bool initEmptyArrays);
    // Parses the kept table once.
    void Populate();
    [[nodiscard]] ZVCore::Hashtable GenerateHashTable(bool onlyUploadableFields);
    void PopulateHashTable(ZVCore::Hashtable& table, bool onlyUploadableFields);
    void Clone(ServerObjectBase& other);
    void SetWriteToDisk(bool writeToDisk = true) noexcept { m_writeToDisk = writeToDisk; }
    [[nodiscard]] bool ShouldWriteToDisk() const noexcept { return m_writeToDisk; }
    void Print(std::string_view /*message*/, std::string_view /*channel*/) const {}

    [[nodiscard]] const std::optional<ZVCore::Hashtable>& GetResponseData() const noexcept {
        return m_responseData;
    }
    [[nodiscard]] bool IsPopulated() const noexcept { return m_populated; }

    // The key table of this record's class, registered now when this is the class's first use.
    const std::vector<Server::ServerObjectMappings::KeyEntry>& GetKeyTable();
    // One key's value as GenerateHashTable(false) would hold it; null when the key is not mapped.
    [[nodiscard]] ZVCore::Value GetMappedValue(std::string_view serverKey);

    // The conversions between decoded JSON kinds and field kinds; none when the pairing fails. Only Int,
    // Long and Float count as numbers; fractions round to nearest, halves to even.
    [[nodiscard]] static bool IsNumber(const ZVCore::Value& value) noexcept;
    [[nodiscard]] static std::optional<std::int32_t> TryToCastInt(const ZVCore::Value& value);
    [[nodiscard]] static std::optional<std::int64_t> TryToCastLong(const ZVCore::Value& value);
    [[nodiscard]] static std::optional<float> TryToCastFloat(const ZVCore::Value& value);
    [[nodiscard]] static std::optional<std::string> TryToCastText(const ZVCore::Value& value);
    [[nodiscard]] static std::optional<bool> TryToCastBool(const ZVCore::Value& value);

    // Cache-file form: the table form plus the parse state and the kept response table.
    template <class V> void Fields(V& visitor) {
        if constexpr (V::LOADING)
            ReadCacheForm(visitor);
        else
            WriteCacheForm(visitor);
    }
    void WriteCacheForm(eng::GraphWriter& writer);
    void ReadCacheForm(eng::GraphReader& reader);

protected:
    ServerObjectBase() = default;
    ServerObjectBase(const ServerObjectBase&) = default;
    ServerObjectBase& operator=(const ServerObjectBase&) = default;

    // Maps a JSON key to a member of this record's class (or of a base); see the file comment.
    template <class Owner, class Member>
    void AddMapping(std::string serverKey, Member Owner::*field, bool uploadable = false);

    // Parses only the given keys, in the given order.
    void ParseResponseForKeys(const ZVCore::Hashtable& responseData, std::span<const std::string_view> keys,
                              bool initEmptyArrays);

private:
    std::optional<ZVCore::Hashtable> m_responseData;
    bool m_populated = false;
    bool m_writeToDisk = false;
};

// Values in cache files keep their exact kind (Int, Long, Float...), so parsing them again gives the same
// fields. Nesting deeper than CACHE_VALUE_MAX_DEPTH fails the writer or the reader.
inline constexpr int CACHE_VALUE_MAX_DEPTH = 600;
void WriteCacheValue(eng::GraphWriter& writer, const ZVCore::Value& value);
void WriteCacheValue(eng::GraphWriter& writer, const ZVCore::Hashtable& table);
[[nodiscard]] ZVCore::Value ReadCacheValue(eng::GraphReader& reader);

// A table member of a cache record (null stands for an absent optional table).
template <class V> void VisitCacheTable(V& visitor, std::optional<ZVCore::Hashtable>& table) {
    if constexpr (V::LOADING) {
        ZVCore::Value read = ReadCacheValue(visitor);
        if (visitor.Failed()) return;
        if (read.IsNull())
            table.reset();
        else if (ZVCore::Hashtable* held = read.AsHashtable())
            table = std::move(*held);
        else
            visitor.Fail("a table was expected");
    } else {
        if (table)
            WriteCacheValue(visitor, *table);
        else
            WriteCacheValue(visitor, ZVCore::Value());
    }
}
template <class V> void VisitCacheTable(V& visitor, ZVCore::Hashtable& table) {
    std::optional<ZVCore::Hashtable> held;
    if constexpr (!V::LOADING) held = table;
    VisitCacheTable(visitor, held);
    if constexpr (V::LOADING)
        if (!visitor.Failed()) table = held ? std::move(*held) : ZVCore::Hashtable{};
}

namespace detail {

using Server::FieldKind;

template <class T>
concept RecordClass = std::derived_from<T, ServerObjectBase> && std::default_initializable<T>;

// One element of an array field.
template <class E> struct ElementCodec;

template <> struct ElementCodec<std::string> {
    static constexpr FieldKind KIND = FieldKind::StringArray;
    static std::string FromEntry(const ZVCore::Value& entry, bool) {
        return ServerObjectBase::TryToCastText(entry).value_or(std::string());
    }
    static ZVCore::Value ToEntry(const std::string& item, bool) { return ZVCore::Value(item); }
    static void Prepare() {}
};

template <> struct ElementCodec<std::int32_t> {
    static constexpr FieldKind KIND = FieldKind::IntArray;
    static std::int32_t FromEntry(const ZVCore::Value& entry, bool) {
        return ServerObjectBase::TryToCastInt(entry).value_or(0);
    }
    static ZVCore::Value ToEntry(std::int32_t item, bool) { return ZVCore::Value(item); }
    static void Prepare() {}
};

template <> struct ElementCodec<float> {
    static constexpr FieldKind KIND = FieldKind::FloatArray;
    static float FromEntry(const ZVCore::Value& entry, bool) {
        return ServerObjectBase::TryToCastFloat(entry).value_or(0.0f);
    }
    static ZVCore::Value ToEntry(float item, bool) { return ZVCore::Value(item); }
    static void Prepare() {}
};

template <RecordClass T> struct ElementCodec<std::shared_ptr<T>> {
    static constexpr FieldKind KIND = FieldKind::ObjectArray;
    // A slot whose entry is not a table keeps a default record.
    static std::shared_ptr<T> FromEntry(const ZVCore::Value& entry, bool) {
        auto item = std::make_shared<T>();
        if (const ZVCore::Hashtable* table = entry.AsHashtable()) item->ParseResponse(*table, true);
        return item;
    }
    static ZVCore::Value ToEntry(const std::shared_ptr<T>& item, bool onlyUploadableFields) {
        if (!item) return ZVCore::Value();
        return ZVCore::Value(item->GenerateHashTable(onlyUploadableFields));
    }
    static void Prepare() { T().GetKeyTable(); }
};

// A list replaces the field when it has entries, or when empty arrays are kept; anything else stands in
// as an empty list.
template <class E> bool ParseList(std::vector<E>& field, const ZVCore::Value& value, bool initEmptyArrays) {
    static const ZVCore::ArrayList EMPTY;
    const ZVCore::ArrayList* list = value.AsArrayList();
    if (list == nullptr) list = &EMPTY;
    if (list->Empty() && !initEmptyArrays) return false;
    std::vector<E> items;
    items.reserve(static_cast<size_t>(list->Count()));
    for (const ZVCore::Value& entry : *list)
        items.push_back(ElementCodec<E>::FromEntry(entry, initEmptyArrays));
    field = std::move(items);
    return true;
}

template <class E> ZVCore::Value WriteList(const std::vector<E>& items, bool onlyUploadableFields) {
    ZVCore::ArrayList list;
    list.Reserve(items.size());
    for (const E& item : items)
        list.Add(ElementCodec<E>::ToEntry(item, onlyUploadableFields));
    return ZVCore::Value(std::move(list));
}

// One mapped member type: its kind, how it parses and how it is written back.
template <class M> struct FieldCodec;

template <> struct FieldCodec<std::string> {
    static constexpr FieldKind KIND = FieldKind::String;
    static void Parse(std::string& field, const ZVCore::Value& value, bool) {
        if (auto cast = ServerObjectBase::TryToCastText(value)) field = std::move(*cast);
    }
    static ZVCore::Value Write(const std::string& field, bool) { return ZVCore::Value(field); }
    static void Prepare() {}
};

template <> struct FieldCodec<std::optional<std::string>> {
    static constexpr FieldKind KIND = FieldKind::String;
    static void Parse(std::optional<std::string>& field, const ZVCore::Value& value, bool) {
        if (auto cast = ServerObjectBase::TryToCastText(value)) field = std::move(*cast);
    }
    static ZVCore::Value Write(const std::optional<std::string>& field, bool) {
        return field ? ZVCore::Value(*field) : ZVCore::Value();
    }
    static void Prepare() {}
};

template <> struct FieldCodec<std::int32_t> {
    static constexpr FieldKind KIND = FieldKind::Int;
    static void Parse(std::int32_t& field, const ZVCore::Value& value, bool) {
        if (auto cast = ServerObjectBase::TryToCastInt(value)) field = *cast;
    }
    static ZVCore::Value Write(std::int32_t field, bool) { return ZVCore::Value(field); }
    static void Prepare() {}
};

template <> struct FieldCodec<std::int64_t> {
    static constexpr FieldKind KIND = FieldKind::Long;
    static void Parse(std::int64_t& field, const ZVCore::Value& value, bool) {
        if (auto cast = ServerObjectBase::TryToCastLong(value)) field = *cast;
    }
    static ZVCore::Value Write(std::int64_t field, bool) { return ZVCore::Value(field); }
    static void Prepare() {}
};

template <> struct FieldCodec<float> {
    static constexpr FieldKind KIND = FieldKind::Float;
    static void Parse(float& field, const ZVCore::Value& value, bool) {
        if (auto cast = ServerObjectBase::TryToCastFloat(value)) field = *cast;
    }
    static ZVCore::Value Write(float field, bool) { return ZVCore::Value(field); }
    static void Prepare() {}
};

template <> struct FieldCodec<bool> {
    static constexpr FieldKind KIND = FieldKind::Bool;
    static void Parse(bool& field, const ZVCore::Value& value, bool) {
        if (auto cast = ServerObjectBase::TryToCastBool(value)) field = *cast;
    }
    static ZVCore::Value Write(bool field, bool) { return ZVCore::Value(field); }
    static void Prepare() {}
};

// A raw table, stored unchanged.
template <> struct FieldCodec<ZVCore::Hashtable> {
    static constexpr FieldKind KIND = FieldKind::Table;
    static void Parse(ZVCore::Hashtable& field, const ZVCore::Value& value, bool) {
        if (const ZVCore::Hashtable* table = value.AsHashtable()) field = *table;
    }
    static ZVCore::Value Write(const ZVCore::Hashtable& field, bool) { return ZVCore::Value(field); }
    static void Prepare() {}
};

template <> struct FieldCodec<std::optional<ZVCore::Hashtable>> {
    static constexpr FieldKind KIND = FieldKind::Table;
    static void Parse(std::optional<ZVCore::Hashtable>& field, const ZVCore::Value& value, bool) {
        if (const ZVCore::Hashtable* table = value.AsHashtable()) field = *table;
    }
    static ZVCore::Value Write(const std::optional<ZVCore::Hashtable>& field, bool) {
        return field ? ZVCore::Value(*field) : ZVCore::Value();
    }
    static void Prepare() {}
};

// A nested record: the one in the field (or a new one) is parsed from the table; a value that is not a
// table parses as an empty one, leaving a record with its defaults.
template <RecordClass T> struct FieldCodec<std::shared_ptr<T>> {
    static constexpr FieldKind KIND = FieldKind::Object;
    static void Parse(std::shared_ptr<T>& field, const ZVCore::Value& value, bool) {
        static const ZVCore::Hashtable EMPTY;
        const ZVCore::Hashtable* table = value.AsHashtable();
        if (!field) field = std::make_shared<T>();
        field->ParseResponse(table ? *table : EMPTY, true);
    }
    static ZVCore::Value Write(const std::shared_ptr<T>& field, bool onlyUploadableFields) {
        return field ? ZVCore::Value(field->GenerateHashTable(onlyUploadableFields))
                     : ZVCore::Value(ZVCore::Hashtable{});
    }
    static void Prepare() { T().GetKeyTable(); }
};

template <class E> struct FieldCodec<std::vector<E>> {
    static constexpr FieldKind KIND = ElementCodec<E>::KIND;
    static void Parse(std::vector<E>& field, const ZVCore::Value& value, bool initEmptyArrays) {
        ParseList(field, value, initEmptyArrays);
    }
    static ZVCore::Value Write(const std::vector<E>& field, bool onlyUploadableFields) {
        return WriteList(field, onlyUploadableFields);
    }
    static void Prepare() { ElementCodec<E>::Prepare(); }
};

// An array that may be null (written as null).
template <class E> struct FieldCodec<std::optional<std::vector<E>>> {
    static constexpr FieldKind KIND = ElementCodec<E>::KIND;
    static void Parse(std::optional<std::vector<E>>& field, const ZVCore::Value& value,
                      bool initEmptyArrays) {
        std::vector<E> items;
        if (ParseList(items, value, initEmptyArrays)) field = std::move(items);
    }
    static ZVCore::Value Write(const std::optional<std::vector<E>>& field, bool onlyUploadableFields) {
        return field ? WriteList(*field, onlyUploadableFields) : ZVCore::Value();
    }
    static void Prepare() { ElementCodec<E>::Prepare(); }
};

// Entries of the table replace those under the same key; null and unconvertible entries are skipped.
template <> struct FieldCodec<std::map<std::string, std::int32_t>> {
    static constexpr FieldKind KIND = FieldKind::IntDictionary;
    static void Parse(std::map<std::string, std::int32_t>& field, const ZVCore::Value& value, bool) {
        const ZVCore::Hashtable* table = value.AsHashtable();
        if (table == nullptr) return;
        for (const auto& [key, entry] : *table)
            if (auto cast = ServerObjectBase::TryToCastInt(entry)) field.insert_or_assign(key, *cast);
    }
    static ZVCore::Value Write(const std::map<std::string, std::int32_t>& field, bool) {
        ZVCore::Hashtable table;
        for (const auto& [key, entry] : field)
            table.Set(key, entry);
        return ZVCore::Value(std::move(table));
    }
    static void Prepare() {}
};

template <class Owner, class Member> class MemberField final : public Server::MappedField {
public:
    explicit MemberField(Member Owner::*member) : m_member(member) {}

    [[nodiscard]] FieldKind Kind() const noexcept override { return FieldCodec<Member>::KIND; }
    void Parse(ServerObjectBase& object, const ZVCore::Value& value, bool initEmptyArrays) const override {
        if (Member* field = Access(object)) FieldCodec<Member>::Parse(*field, value, initEmptyArrays);
    }
    [[nodiscard]] ZVCore::Value Write(ServerObjectBase& object, bool onlyUploadableFields) const override {
        Member* field = Access(object);
        return field ? FieldCodec<Member>::Write(*field, onlyUploadableFields) : ZVCore::Value();
    }
    void PrepareNestedType() const override { FieldCodec<Member>::Prepare(); }

private:
    // Tables are per concrete class, so the object is always an Owner; checked all the same.
    Member* Access(ServerObjectBase& object) const {
        auto* owner = dynamic_cast<Owner*>(&object);
        return owner ? &(owner->*m_member) : nullptr;
    }

    Member Owner::*m_member;
};

} // namespace detail

template <class Owner, class Member>
void ServerObjectBase::AddMapping(std::string serverKey, Member Owner::*field, bool uploadable) {
    static_assert(std::is_base_of_v<ServerObjectBase, Owner>, "mapped members belong to a record class");
    Server::ServerObjectMappings::AddMapping(typeid(*this), std::move(serverKey),
                                             std::make_shared<detail::MemberField<Owner, Member>>(field),
                                             uploadable);
}

} // namespace ZVServer::Requests

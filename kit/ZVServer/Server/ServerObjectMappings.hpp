// Per-class key tables of the backend records: JSON key -> mapped field (a typed member accessor) and its
// upload flag, in registration order. Each class registers its keys once per process, at first use. Main
// thread only. Needs zv_core (Value).
#pragma once

#include "kit/ZVCore/Utils/Value.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <utility>
#include <vector>

namespace ZVServer::Requests {
class ServerObjectBase;
} // namespace ZVServer::Requests

namespace ZVServer::Server {

// Every kind a record field may map.
enum class FieldKind : std::uint8_t {
    String,
    Int,
    Long,
    Float,
    Bool,
    Table,
    Object,
    StringArray,
    IntArray,
    FloatArray,
    ObjectArray,
    IntDictionary,
};

// Reads one member of a record class from decoded JSON and writes it back.
class MappedField {
public:
    virtual ~MappedField() = default;

    [[nodiscard]] virtual FieldKind Kind() const noexcept = 0;
    // `value` is never null: absent and null keys leave the field alone before reaching it.
    virtual void Parse(Requests::ServerObjectBase& object, const ZVCore::Value& value,
                       bool initEmptyArrays) const = 0;
    [[nodiscard]] virtual ZVCore::Value Write(Requests::ServerObjectBase& object,
                                              bool onlyUploadableFields) const = 0;
    // A nested record class gets its own key table now (nothing for other kinds).
    virtual void PrepareNestedType() const {}
};

struct MapObject {
    std::shared_ptr<const MappedField> field;
    bool uploadable = false;
};

class ServerObjectMappings {
public:
    using KeyEntry = std::pair<std::string, MapObject>;

    ServerObjectMappings() = delete;

    // True (and an empty table made) when the class had no key table yet.
    static bool CreateNewType(std::type_index type);
    // Appends the key when the class has a table and the key is new there; a key keeps its first mapping.
    static void AddMapping(std::type_index type, std::string serverKey,
                           std::shared_ptr<const MappedField> field, bool uploadable);

    // Null when the class or the key is not mapped.
    [[nodiscard]] static const MappedField* GetValue(std::type_index type, std::string_view serverKey);
    [[nodiscard]] static bool GetUploadable(std::type_index type, std::string_view serverKey);
    // The keys in table order; none when the class has no table.
    [[nodiscard]] static std::optional<std::vector<std::string>> GetKeys(std::type_index type);
    // The whole table in order; null when the class has none. Stays valid while tables are added.
    [[nodiscard]] static const std::vector<KeyEntry>* GetTable(std::type_index type);
};

} // namespace ZVServer::Server

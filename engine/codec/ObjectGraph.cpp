/*
 * Turns object graphs into bytes and back, with the class registry deciding which types may
 * appear. The stream opens with a marker and a format number. Classes and shared objects are
 * numbered in order of first appearance and later uses carry just the number, so writer and reader
 * must count in the same order. The first error is kept on both sides; after one, the reader's
 * basic reads give zeros or empty values, so a caller can check once after several reads.
 */
#include "engine/codec/ObjectGraph.hpp"

namespace eng {
namespace {

constexpr uint8_t MAGIC[4] = {'E', 'O', 'G', 'R'};

} // namespace

// The cast may change the address, so callers must use the result and not the pointer passed in.
// Null means the class was not registered for that type.
void* ClassRegistry::Entry::CastTo(std::type_index as, void* object) const {
    for (const auto& [type, cast] : casts)
        if (type == as) return cast(object);
    return nullptr;
}

bool ClassRegistry::Entry::Fits(std::type_index as) const {
    return std::any_of(casts.begin(), casts.end(), [&](const auto& cast) { return cast.first == as; });
}

// Name and type must both be new; a clash on either leaves the registry unchanged. The maps hold
// raw pointers, which stay valid because moving the unique_ptr does not move the entry.
bool ClassRegistry::Add(std::unique_ptr<Entry> entry) {
    if (m_byName.count(entry->name) != 0 || m_byType.count(entry->type) != 0) return false;
    m_byName.emplace(entry->name, entry.get());
    m_byType.emplace(entry->type, entry.get());
    m_entries.push_back(std::move(entry));
    return true;
}

const ClassRegistry::Entry* ClassRegistry::FindByName(std::string_view name) const {
    const auto found = m_byName.find(name);
    return found == m_byName.end() ? nullptr : found->second;
}

const ClassRegistry::Entry* ClassRegistry::FindByType(std::type_index type) const {
    const auto found = m_byType.find(type);
    return found == m_byType.end() ? nullptr : found->second;
}

// ---- writer ----

GraphWriter::GraphWriter(const ClassRegistry& registry) : m_registry(registry) {
    m_out.assign(std::begin(MAGIC), std::end(MAGIC));
    PutUnsigned(GRAPH_FORMAT_VERSION, 2);
}

void GraphWriter::Fail(std::string message) {
    if (m_error.empty()) m_error = std::move(message);
}

// Gives either bytes or an error, never both, so partial output does not get out. The buffer is
// moved away, hence the call on an rvalue.
GraphBytes GraphWriter::Finish() && {
    if (Failed()) return {{}, std::move(m_error)};
    return {std::move(m_out), {}};
}

// Lowest byte first on every machine: 0x1234 in 2 bytes becomes 34 12. Higher bytes that do not
// fit are dropped, which is why PutCount checks its range first.
void GraphWriter::PutUnsigned(uint64_t value, size_t bytes) {
    for (size_t i = 0; i < bytes; ++i)
        m_out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void GraphWriter::PutCount(size_t count) {
    if (count > std::numeric_limits<uint32_t>::max()) return Fail("more than 2^32 elements");
    PutUnsigned(count, 4);
}

void GraphWriter::PutString(std::string_view text) {
    PutCount(text.size());
    m_out.insert(m_out.end(), text.begin(), text.end());
}

// Writes a kind byte and then the payload, calling itself for nested values. The numbers of
// JsonValue::Kind are part of the format, so reordering that enum changes what stored data means.
void GraphWriter::PutJson(const JsonValue& value) {
    if (Failed()) return;
    // The counter is shared with BeginObject, so JSON inside nested objects has less depth left.
    if (m_depth >= GRAPH_MAX_DEPTH) return Fail("JSON value nested too deep");
    ++m_depth;
    PutUnsigned(static_cast<uint8_t>(value.GetKind()), 1);
    switch (value.GetKind()) {
    case JsonValue::Kind::Null:
        break;
    case JsonValue::Kind::Bool:
        PutUnsigned(*value.AsBool() ? 1 : 0, 1);
        break;
    case JsonValue::Kind::Int:
        // Two's complement bits: -1 goes out as eight FF bytes, and GetJson casts them back.
        PutUnsigned(static_cast<uint64_t>(*value.AsInt()), 8);
        break;
    case JsonValue::Kind::UInt:
        PutUnsigned(*value.AsUInt(), 8);
        break;
    case JsonValue::Kind::Double:
        PutUnsigned(std::bit_cast<uint64_t>(*value.AsDouble()), 8);
        break;
    case JsonValue::Kind::String:
        PutString(*value.AsString());
        break;
    case JsonValue::Kind::Array:
        PutCount(value.AsArray()->size());
        for (const JsonValue& item : *value.AsArray())
            PutJson(item);
        break;
    case JsonValue::Kind::Object:
        PutCount(value.AsObject()->size());
        for (const JsonValue::Member& member : *value.AsObject()) {
            PutString(member.first);
            PutJson(member.second);
        }
        break;
    }
    --m_depth;
}

// Writes what precedes an object's contents. True means the caller writes the contents and then
// calls EndObject. False means nothing more is to be written, either because a reference was
// enough or because of an error, so the caller has to check for failure.
bool GraphWriter::BeginObject(std::type_index dynamicType, std::type_index pointerType, const void* object,
                              bool shared, const ClassRegistry::Entry*& entry) {
    if (shared) {
        // Identity is the address, so shared objects must stay alive until writing ends; a new
        // object at a reused address would be taken for the old one.
        if (const auto found = m_objects.find(object); found != m_objects.end()) {
            if (!found->second.done) {
                Fail("the object graph has a cycle");
                return false;
            }
            PutUnsigned(static_cast<uint8_t>(detail::PointerTag::Reference), 1);
            PutUnsigned(found->second.id, 4);
            return false;
        }
    }
    entry = m_registry.FindByType(dynamicType);
    if (entry == nullptr) {
        Fail(std::string("class not registered: ") + dynamicType.name());
        return false;
    }
    if (!entry->Fits(pointerType)) {
        Fail("class '" + entry->name + "' is not registered for this pointer type");
        return false;
    }
    if (m_depth >= GRAPH_MAX_DEPTH) {
        Fail("objects nested too deep");
        return false;
    }
    ++m_depth;
    PutUnsigned(static_cast<uint8_t>(shared ? detail::PointerTag::Shared : detail::PointerTag::Owned), 1);
    if (const auto found = m_classIds.find(entry); found != m_classIds.end()) {
        PutUnsigned(found->second, 4);
    } else {
        // The number is the map's size before insertion: 0 for the first class, 1 for the next.
        // Name and version follow only this once, and ReadClass expects them when it meets the
        // next unused number.
        const auto id = static_cast<uint32_t>(m_classIds.size());
        m_classIds.emplace(entry, id);
        PutUnsigned(id, 4);
        PutString(entry->name);
        PutUnsigned(entry->version, 4);
    }
    // Numbered before its contents are written, so an outer shared object gets 0 and one inside it
    // gets 1. Owned objects are not recorded; a loop made of them ends at the depth limit.
    if (shared) m_objects.emplace(object, Written{static_cast<uint32_t>(m_objects.size()), false});
    return true;
}

// Call it once for each BeginObject that returned true, with the same address and flag. Marking
// the object done lets later pointers to it become references instead of cycle errors.
void GraphWriter::EndObject(const void* object, bool shared) {
    --m_depth;
    if (shared) m_objects[object].done = true;
}

// ---- reader ----

GraphReader::GraphReader(const ClassRegistry& registry, std::span<const uint8_t> bytes)
    : m_registry(registry), m_bytes(bytes) {
    if (bytes.size() < sizeof MAGIC || !std::equal(std::begin(MAGIC), std::end(MAGIC), bytes.begin())) {
        Fail("not an object graph");
        return;
    }
    m_pos = sizeof MAGIC;
    const uint64_t format = GetUnsigned(2);
    if (!Failed() && format != GRAPH_FORMAT_VERSION)
        Fail("object graph format " + std::to_string(format) + ", expected " +
             std::to_string(GRAPH_FORMAT_VERSION));
}

void GraphReader::Fail(std::string message) {
    if (m_error.empty()) m_error = std::move(message) + " (at byte " + std::to_string(m_pos) + ")";
}

GraphStatus GraphReader::Status() const {
    return {m_error, Failed() ? 0 : m_pos};
}

uint64_t GraphReader::GetUnsigned(size_t bytes) {
    if (Failed()) return 0;
    // Compares with the bytes left, as adding to m_pos could overflow; m_pos never passes the end,
    // so the subtraction cannot wrap.
    if (m_bytes.size() - m_pos < bytes) {
        Fail("unexpected end of data");
        return 0;
    }
    uint64_t value = 0;
    for (size_t i = 0; i < bytes; ++i)
        value |= uint64_t{m_bytes[m_pos + i]} << (8 * i);
    m_pos += bytes;
    return value;
}

bool GraphReader::GetBool() {
    const uint64_t value = GetUnsigned(1);
    if (value > 1) Fail("bad bool");
    return value == 1;
}

// A string takes one byte per unit and a JSON item at least its kind byte, so a count above the
// bytes left cannot be met. A count of 1000000 with 20 bytes left fails here, before memory is
// reserved for it.
size_t GraphReader::GetCount() {
    const auto count = static_cast<size_t>(GetUnsigned(4));
    if (count > m_bytes.size() - m_pos) {
        Fail("count runs past the end of data");
        return 0;
    }
    return count;
}

std::string GraphReader::GetString() {
    const size_t size = GetCount();
    if (Failed()) return {};
    std::string text(reinterpret_cast<const char*>(m_bytes.data() + m_pos), size);
    m_pos += size;
    return text;
}

JsonValue GraphReader::GetJson() {
    if (Failed() || !Enter()) return {};
    JsonValue value;
    switch (static_cast<JsonValue::Kind>(GetUnsigned(1))) {
    case JsonValue::Kind::Null:
        break;
    case JsonValue::Kind::Bool:
        value = JsonValue(GetBool());
        break;
    case JsonValue::Kind::Int:
        value = JsonValue(static_cast<int64_t>(GetUnsigned(8)));
        break;
    case JsonValue::Kind::UInt:
        value = JsonValue(GetUnsigned(8));
        break;
    case JsonValue::Kind::Double:
        value = JsonValue(std::bit_cast<double>(GetUnsigned(8)));
        break;
    case JsonValue::Kind::String:
        value = JsonValue(GetString());
        break;
    case JsonValue::Kind::Array: {
        JsonValue::Array items;
        const size_t count = GetCount();
        // An item is larger in memory than its smallest encoding, so reserving the full count
        // could take far more memory than the input. Past 1024 the vector grows as items are
        // really read.
        items.reserve(std::min<size_t>(count, 1024));
        for (size_t i = 0; i < count && !Failed(); ++i)
            items.push_back(GetJson());
        value = JsonValue(std::move(items));
        break;
    }
    case JsonValue::Kind::Object: {
        JsonValue::Object members;
        const size_t count = GetCount();
        members.reserve(std::min<size_t>(count, 1024));
        for (size_t i = 0; i < count && !Failed(); ++i) {
            // Read in its own statement because the evaluation order of call arguments is
            // unspecified, and the key comes first in the data.
            std::string key = GetString();
            members.emplace_back(std::move(key), GetJson());
        }
        value = JsonValue(std::move(members));
        break;
    }
    default:
        Fail("bad JSON value kind");
    }
    Leave();
    return value;
}

bool GraphReader::Enter() {
    if (m_depth >= GRAPH_MAX_DEPTH) {
        Fail("nested too deep");
        return false;
    }
    ++m_depth;
    return true;
}

// Follows the numbering of BeginObject. With two classes known, 0 and 1 are looked up, 2
// introduces a new class by name and version, and 3 is an error.
const ClassRegistry::Entry* GraphReader::ReadClass(std::type_index pointerType) {
    const uint64_t id = GetUnsigned(4);
    if (Failed()) return nullptr;
    const ClassRegistry::Entry* entry = nullptr;
    if (id < m_classes.size()) {
        entry = m_classes[id];
    } else if (id == m_classes.size()) {
        const std::string name = GetString();
        const uint64_t version = GetUnsigned(4);
        if (Failed()) return nullptr;
        entry = m_registry.FindByName(name);
        if (entry == nullptr) {
            Fail("unknown class '" + name + "'");
            return nullptr;
        }
        if (entry->version != version) {
            Fail("class '" + name + "' has version " + std::to_string(version) + ", expected " +
                 std::to_string(entry->version));
            return nullptr;
        }
        m_classes.push_back(entry);
    } else {
        Fail("bad class number");
        return nullptr;
    }
    // Checked on every use, since a class met earlier may now stand behind a different pointer
    // type.
    if (!entry->Fits(pointerType)) {
        Fail("class '" + entry->name + "' does not fit this pointer");
        return nullptr;
    }
    return entry;
}

// Returns the address to use as pointerType, while holder receives shared ownership of the object;
// the two addresses may differ. On failure holder is left as it was.
void* GraphReader::ReadReference(std::type_index pointerType, std::shared_ptr<void>& holder) {
    const uint64_t id = GetUnsigned(4);
    if (Failed()) return nullptr;
    if (id >= m_objects.size()) {
        Fail("reference to an unknown object");
        return nullptr;
    }
    const Loaded& loaded = m_objects[id];
    if (!loaded.done) {
        Fail("reference to an object still being read (a cycle)");
        return nullptr;
    }
    void* object = loaded.entry->CastTo(pointerType, loaded.holder.get());
    if (object == nullptr) {
        Fail("class '" + loaded.entry->name + "' does not fit this pointer");
        return nullptr;
    }
    holder = loaded.holder;
    return object;
}

} // namespace eng

/*
 * Fills records from response tables and writes them back as tables or in cache-file form, all
 * through one key table per class. ParseResponse keeps the raw table and either fills the members
 * at once or leaves that to Populate; the methods that write members out call Populate first. The
 * TryToCast functions bring loosely typed values to a wanted type, or to nullopt when they do not
 * fit. The cache codec writes a kind byte before each value and reads it back in the same order,
 * and a failure in the reader or writer ends the recursion.
 */
#include "kit/ZVServer/Requests/ServerObjectBase.hpp"

#include <bit>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace ZVServer::Requests {
namespace {

using ZVCore::Hashtable;
using ZVCore::Value;
using ZVCore::ValueKind;

// Nearest integer, halves to the even one, whatever the process's rounding mode.
double RoundHalfEven(double value) {
    // floor goes towards minus infinity, so the fraction lies from 0 up to 1 for negative input
    // too: -2.25 gives down = -3 and fraction = 0.75, and so -2.
    const double down = std::floor(value);
    const double fraction = value - down;
    if (fraction < 0.5) return down;
    if (fraction > 0.5) return down + 1.0;
    // Only exact halves get here. 2.5 has down = 2, which is even, and gives 2; 3.5 gives 4; -2.5
    // has down = -3, where fmod is -1, and gives -2.
    return std::fmod(down, 2.0) == 0.0 ? down : down + 1.0;
}

template <class I> std::optional<I> RoundedToInteger(float value) {
    if (!std::isfinite(value)) return std::nullopt;
    const double rounded = RoundHalfEven(static_cast<double>(value));
    // 2^63 is exactly representable; anything at or past it does not fit an int64.
    constexpr double LOWER = static_cast<double>(std::numeric_limits<I>::min());
    // The lowest value is a power of two and exact as a double, so its negation is an exact bound
    // that is itself excluded: 2147483648 for 32 bits. The highest int64 would not be exact as a
    // double.
    constexpr double UPPER = -LOWER;
    // Must come before the cast, since converting a double that does not fit the integer type is
    // undefined.
    if (rounded < LOWER || rounded >= UPPER) return std::nullopt;
    return static_cast<I>(rounded);
}

// Decimal integer text: an optional sign and digits, nothing else.
template <class I> std::optional<I> ParseInteger(std::string_view text) {
    // from_chars takes a leading minus but no plus, so the plus is removed by hand.
    const bool plus = !text.empty() && text.front() == '+';
    if (plus) text.remove_prefix(1);
    // Stops "+-5", which would read as -5 once its plus is gone. A lone "+" ends here too, as
    // empty text.
    if (text.empty() || (plus && text.front() == '-')) return std::nullopt;
    I parsed{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
    // The end test rejects trailing characters, as in "12a", and the error test rejects numbers
    // too big for the type, such as "3000000000" for 32 bits.
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return parsed;
}

// Decimal number text (digits, sign, point, exponent); never "inf" or "nan", never out of range.
std::optional<float> ParseDecimal(std::string_view text) {
    const bool plus = !text.empty() && text.front() == '+';
    if (plus) text.remove_prefix(1);
    if (text.empty() || (plus && text.front() == '-')) return std::nullopt;
    // from_chars itself would accept "inf" and "nan", so letters other than the exponent's are
    // turned away first. The order of signs, point and exponent is left for from_chars to judge.
    for (const char c : text)
        if ((c < '0' || c > '9') && c != '-' && c != '+' && c != '.' && c != 'e' && c != 'E')
            return std::nullopt;
    float parsed = 0.0f;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(parsed))
        return std::nullopt;
    return parsed;
}

std::string FloatText(float value) {
    char buffer[64];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof(buffer), value);
    if (error != std::errc()) return {};
    return std::string(buffer, end);
}

// ---- cache-file values ----

void PutValue(eng::GraphWriter& writer, const Value& value, int depth);

// Layout: kind byte, count in four bytes, then each key followed by its value. GetValue reads in
// this same order, so change both together. The items sit one level deeper than the table.
void PutTable(eng::GraphWriter& writer, const Hashtable& table, int depth) {
    writer.PutUnsigned(static_cast<std::uint8_t>(ValueKind::Hashtable), 1);
    writer.PutUnsigned(static_cast<std::uint64_t>(table.Count()), 4);
    for (const auto& [key, item] : table) {
        writer.PutString(key);
        PutValue(writer, item, depth + 1);
    }
}

void PutValue(eng::GraphWriter& writer, const Value& value, int depth) {
    if (writer.Failed()) return;
    // A value exactly at the limit is still written. GetValue applies the same test, so nesting
    // that can be written can also be read.
    if (depth > CACHE_VALUE_MAX_DEPTH) return writer.Fail("cache value nested too deeply");
    switch (value.Kind()) {
    case ValueKind::Bool:
        writer.PutUnsigned(static_cast<std::uint8_t>(ValueKind::Bool), 1);
        writer.PutUnsigned(value.ToBool() ? 1 : 0, 1);
        return;
    case ValueKind::Int:
        writer.PutUnsigned(static_cast<std::uint8_t>(ValueKind::Int), 1);
        // The step through 32 unsigned bits avoids sign extension: -1 becomes 0xFFFFFFFF, which
        // fits the four bytes, and the reader casts it back to -1.
        writer.PutUnsigned(static_cast<std::uint32_t>(value.ToInt()), 4);
        return;
    case ValueKind::Long:
        writer.PutUnsigned(static_cast<std::uint8_t>(ValueKind::Long), 1);
        writer.PutUnsigned(static_cast<std::uint64_t>(value.ToLong()), 8);
        return;
    case ValueKind::Float:
        writer.PutUnsigned(static_cast<std::uint8_t>(ValueKind::Float), 1);
        // Stores the bit pattern and not a text, so each float comes back exactly, negative zero
        // included.
        writer.PutUnsigned(std::bit_cast<std::uint32_t>(value.ToFloat()), 4);
        return;
    case ValueKind::Double:
        writer.PutUnsigned(static_cast<std::uint8_t>(ValueKind::Double), 1);
        writer.PutUnsigned(std::bit_cast<std::uint64_t>(value.ToDouble()), 8);
        return;
    case ValueKind::String:
        writer.PutUnsigned(static_cast<std::uint8_t>(ValueKind::String), 1);
        writer.PutString(*value.AsString());
        return;
    case ValueKind::Hashtable:
        PutTable(writer, *value.AsHashtable(), depth);
        return;
    case ValueKind::ArrayList: {
        const ZVCore::ArrayList& list = *value.AsArrayList();
        writer.PutUnsigned(static_cast<std::uint8_t>(ValueKind::ArrayList), 1);
        writer.PutUnsigned(static_cast<std::uint64_t>(list.Count()), 4);
        for (const Value& item : list)
            PutValue(writer, item, depth + 1);
        return;
    }
    case ValueKind::Null:
    case ValueKind::Unsupported:
        // Nothing the codec reads can be unsupported; it is kept as null.
        writer.PutUnsigned(static_cast<std::uint8_t>(ValueKind::Null), 1);
        return;
    }
}

Value GetValue(eng::GraphReader& reader, int depth) {
    if (reader.Failed()) return {};
    if (depth > CACHE_VALUE_MAX_DEPTH) {
        reader.Fail("cache value nested too deeply");
        return {};
    }
    // The numeric values of ValueKind are part of the file format. Renumbering them would make
    // existing cache files read as other kinds.
    const auto kind = static_cast<ValueKind>(reader.GetUnsigned(1));
    if (reader.Failed()) return {};
    switch (kind) {
    case ValueKind::Null:
        return {};
    case ValueKind::Bool:
        return Value(reader.GetBool());
    case ValueKind::Int:
        return Value(static_cast<std::int32_t>(static_cast<std::uint32_t>(reader.GetUnsigned(4))));
    case ValueKind::Long:
        return Value(static_cast<std::int64_t>(reader.GetUnsigned(8)));
    case ValueKind::Float:
        return Value(std::bit_cast<float>(static_cast<std::uint32_t>(reader.GetUnsigned(4))));
    case ValueKind::Double:
        return Value(std::bit_cast<double>(reader.GetUnsigned(8)));
    case ValueKind::String:
        return Value(reader.GetString());
    case ValueKind::Hashtable: {
        const size_t count = reader.GetCount();
        Hashtable table;
        // The count comes from the file, so the loop also stops at the first failed read and does
        // not run on to a count that the data cannot back.
        for (size_t i = 0; i < count && !reader.Failed(); ++i) {
            std::string key = reader.GetString();
            Value item = GetValue(reader, depth + 1);
            // A pair is stored only when both its key and its value were read, so a failure leaves
            // no half-read entry.
            if (!reader.Failed()) table.Set(std::move(key), std::move(item));
        }
        return Value(std::move(table));
    }
    case ValueKind::ArrayList: {
        const size_t count = reader.GetCount();
        ZVCore::ArrayList list;
        for (size_t i = 0; i < count && !reader.Failed(); ++i)
            list.Add(GetValue(reader, depth + 1));
        return Value(std::move(list));
    }
    case ValueKind::Unsupported:
        // The writer stores unsupported values as null and so does not produce this kind. It ends
        // in the same failure as a number outside the enum.
        break;
    }
    reader.Fail("unknown cache value kind");
    return {};
}

} // namespace

// ---- conversions ----

bool ServerObjectBase::IsNumber(const Value& value) noexcept {
    const ValueKind kind = value.Kind();
    // Double is left out, in line with the casts below, which give nullopt for it.
    return kind == ValueKind::Int || kind == ValueKind::Long || kind == ValueKind::Float;
}

std::optional<std::int32_t> ServerObjectBase::TryToCastInt(const Value& value) {
    switch (value.Kind()) {
    case ValueKind::Int:
        return value.ToInt();
    case ValueKind::Long: {
        const std::int64_t wide = value.ToLong();
        // A long that does not fit is refused rather than cut down: 3000000000 gives nullopt.
        if (wide < std::numeric_limits<std::int32_t>::min() ||
            wide > std::numeric_limits<std::int32_t>::max())
            return std::nullopt;
        return static_cast<std::int32_t>(wide);
    }
    case ValueKind::Float:
        // Rounds instead of truncating, so 2.75 gives 3, and exact halves go to the even
        // neighbour.
        return RoundedToInteger<std::int32_t>(value.ToFloat());
    case ValueKind::String:
        return ParseInteger<std::int32_t>(*value.AsString());
    default:
        return std::nullopt;
    }
}

std::optional<std::int64_t> ServerObjectBase::TryToCastLong(const Value& value) {
    switch (value.Kind()) {
    case ValueKind::Int:
    case ValueKind::Long:
        return value.ToLong();
    case ValueKind::Float:
        return RoundedToInteger<std::int64_t>(value.ToFloat());
    case ValueKind::String:
        return ParseInteger<std::int64_t>(*value.AsString());
    default:
        return std::nullopt;
    }
}

std::optional<float> ServerObjectBase::TryToCastFloat(const Value& value) {
    switch (value.Kind()) {
    case ValueKind::Int:
    case ValueKind::Long:
    case ValueKind::Float:
        // Large integers lose precision here: a float has 24 significant bits, so 16777217 cannot
        // be held exactly.
        return value.ToFloat();
    case ValueKind::String:
        return ParseDecimal(*value.AsString());
    default:
        return std::nullopt;
    }
}

// Booleans, tables, lists and null have no text form here and give nullopt, not "" or "true".
std::optional<std::string> ServerObjectBase::TryToCastText(const Value& value) {
    switch (value.Kind()) {
    case ValueKind::String:
        return *value.AsString();
    case ValueKind::Int:
        return std::to_string(value.ToInt());
    case ValueKind::Long:
        return std::to_string(value.ToLong());
    case ValueKind::Float:
        return FloatText(value.ToFloat());
    default:
        return std::nullopt;
    }
}

std::optional<bool> ServerObjectBase::TryToCastBool(const Value& value) {
    // Strict on purpose of type: the number 1 and the text "true" are not taken as booleans.
    if (!value.IsBool()) return std::nullopt;
    return value.ToBool();
}

// ---- virtual slots ----

bool ServerObjectBase::IsNewer(const ServerObjectBase* /*cacheData*/) const {
    // The default ignores the cached record, null or not; a class that can compare ages has to
    // override it.
    return true;
}

void ServerObjectBase::Initialise(std::string /*objectID*/) {}

void ServerObjectBase::ParseResponePartial(const Hashtable& /*responseData*/, bool /*initEmptyArrays*/) {}

std::string ServerObjectBase::GetObjectID() const {
    return {};
}

std::vector<std::string> ServerObjectBase::GetCacheDependecies() {
    // The record is populated even though the base reports no dependencies, so its mapped members
    // are filled after this call.
    Populate();
    return {};
}

// ---- parsing and writing ----

const std::vector<Server::ServerObjectMappings::KeyEntry>& ServerObjectBase::GetKeyTable() {
    static const std::vector<Server::ServerObjectMappings::KeyEntry> NONE;
    // typeid on the object gives its actual class, so each derived record gets a table of its own
    // even when called through the base.
    const std::type_index type = typeid(*this);
    // The mappings are added only when the type was not registered before. Methods that look up a
    // single key must therefore call GetKeyTable first.
    if (Server::ServerObjectMappings::CreateNewType(type)) AddMappings();
    const auto* table = Server::ServerObjectMappings::GetTable(type);
    return table ? *table : NONE;
}

void ServerObjectBase::ParseResponse(Hashtable responseData, bool populateNow) {
    // The raw table is kept even when it is parsed at once, because the cache form stores it
    // beside the fields.
    m_responseData = std::move(responseData);
    if (populateNow) {
        ParseResponseInternal(*m_responseData, false);
        m_populated = true;
    } else {
        // Lets a class pick out what it needs early, while the other members wait for Populate.
        // The base version reads nothing.
        ParseResponePartial(*m_responseData, false);
    }
}

void ServerObjectBase::ParseResponseInternal(const Hashtable& responseData, bool initEmptyArrays) {
    const auto& table = GetKeyTable();
    // By index: the table itself never changes while its own class parses, but stay safe if it does.
    for (size_t i = 0; i < table.size(); ++i) {
        const auto& [key, map] = table[i];
        const Value* value = responseData.Find(key);
        // Null counts as absent: the member keeps its present value and is not reset.
        if (value == nullptr || value->IsNull() || !map.field) continue;
        map.field->Parse(*this, *value, initEmptyArrays);
    }
}

void ServerObjectBase::ParseResponseForKeys(const Hashtable& responseData,
                                            std::span<const std::string_view> keys, bool initEmptyArrays) {
    // Called for its effect, not its result: it makes sure the class is registered before the
    // single lookups below. Keys without a mapping are skipped silently.
    GetKeyTable();
    for (const std::string_view key : keys) {
        const Value* value = responseData.Find(key);
        if (value == nullptr || value->IsNull()) continue;
        if (const Server::MappedField* field = Server::ServerObjectMappings::GetValue(typeid(*this), key))
            field->Parse(*this, *value, initEmptyArrays);
    }
}

void ServerObjectBase::Populate() {
    // Without a response there is nothing to parse, so a record filled in by code keeps its
    // members as they are.
    if (m_populated || !m_responseData) return;
    ParseResponseInternal(*m_responseData, false);
    m_populated = true;
}

Hashtable ServerObjectBase::GenerateHashTable(bool onlyUploadableFields) {
    // Has to come first, or a record parsed lazily would be written with members that were not
    // read yet.
    Populate();
    Hashtable table;
    PopulateHashTable(table, onlyUploadableFields);
    return table;
}

void ServerObjectBase::PopulateHashTable(Hashtable& table, bool onlyUploadableFields) {
    const auto& keys = GetKeyTable();
    for (size_t i = 0; i < keys.size(); ++i) {
        const auto& [key, map] = keys[i];
        // An upload leaves out the keys not marked uploadable; the cache form and Clone pass false
        // and take all mapped fields.
        if (!map.field || (onlyUploadableFields && !map.uploadable)) continue;
        table.Set(key, map.field->Write(*this, onlyUploadableFields));
    }
}

void ServerObjectBase::Clone(ServerObjectBase& other) {
    // Copies by way of the table form, so only mapped fields travel; the raw response and the two
    // flags of this record stay as they are. The source is not const because writing its table may
    // populate it.
    ParseResponseInternal(other.GenerateHashTable(false), true);
}

Value ServerObjectBase::GetMappedValue(std::string_view serverKey) {
    GetKeyTable();
    const Server::MappedField* field = Server::ServerObjectMappings::GetValue(typeid(*this), serverKey);
    // An unknown key gives a null value and leaves the record unpopulated.
    if (field == nullptr) return {};
    Populate();
    return field->Write(*this, false);
}

// ---- cache-file form ----

void ServerObjectBase::WriteCacheForm(eng::GraphWriter& writer) {
    // The table form first: it populates the record, so the flag written after it is the final one.
    const Hashtable fields = GenerateHashTable(false);
    // A null takes the place of a response that was never set, so the file has the same four parts
    // in each case: response, fields, populated flag, disk flag.
    if (m_responseData)
        WriteCacheValue(writer, *m_responseData);
    else
        WriteCacheValue(writer, Value());
    WriteCacheValue(writer, fields);
    writer.Write(m_populated);
    writer.Write(m_writeToDisk);
}

void ServerObjectBase::ReadCacheForm(eng::GraphReader& reader) {
    std::optional<Hashtable> responseData;
    std::optional<Hashtable> fields;
    // The reads follow the order of WriteCacheForm exactly; the response comes before the fields.
    VisitCacheTable(reader, responseData);
    VisitCacheTable(reader, fields);
    const bool populated = reader.GetBool();
    const bool writeToDisk = reader.GetBool();
    // Everything is read into locals up to here, so a damaged entry leaves the record unchanged.
    if (reader.Failed()) return;
    // The members come from the stored fields and not from the raw response. A populated flag
    // restored as true then keeps Populate from parsing the response over them.
    if (fields) ParseResponseInternal(*fields, true);
    m_responseData = std::move(responseData);
    m_populated = populated;
    m_writeToDisk = writeToDisk;
}

void WriteCacheValue(eng::GraphWriter& writer, const Value& value) {
    PutValue(writer, value, 0);
}

void WriteCacheValue(eng::GraphWriter& writer, const Hashtable& table) {
    // PutTable does not test for an earlier failure itself, so this entry point does it.
    if (!writer.Failed()) PutTable(writer, table, 0);
}

Value ReadCacheValue(eng::GraphReader& reader) {
    // Starts at depth 0 like the writers, so the nesting limit counts the same way on both sides.
    // A failed read gives a null value or a partly filled one, so check the reader before using
    // the result.
    return GetValue(reader, 0);
}

} // namespace ZVServer::Requests

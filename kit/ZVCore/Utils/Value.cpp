/*
 * Converts dynamically typed values and keeps the string-keyed tables and lists built from them.
 * Value conversions switch on the held kind; text passes through NumberBody into a parser,
 * fractional numbers asked for as integers pass through RoundHalfEven, and a failed step ends in
 * the caller's default. Hashtable keeps its members in a vector and, past INDEX_THRESHOLD, adds a
 * map from key to position. Lookups pass through IndexOf, so a change that adds or shifts members
 * must bring m_index into step before the next lookup.
 */
#include "kit/ZVCore/Utils/Value.hpp"

#include <charconv>
#include <cmath>
#include <optional>

namespace ZVCore {

namespace {

// 2^63, which a double holds exactly. The largest int64_t, 2^63 - 1, has no exact double and would
// round up to this same number, so the range test uses the power itself.
constexpr double TWO_POW_63 = 9223372036854775808.0;

// Round half to even without touching the floating-point environment.
double RoundHalfEven(double value) {
    // Floor instead of truncation keeps the fraction between 0 and 1 for negatives too: -2.5 gives
    // floor -3 and fraction 0.5.
    const double floor = std::floor(value);
    const double fraction = value - floor;
    if (fraction > 0.5) return floor + 1.0;
    if (fraction < 0.5) return floor;
    // A tie goes to the even neighbour: 2.5 stays at 2, 3.5 has the odd floor 3 and becomes 4, and
    // -2.5 has floor -3, where fmod gives -1, and becomes -2.
    return std::fmod(floor, 2.0) == 0.0 ? floor : floor + 1.0;
}

std::optional<int64_t> RoundToLong(double value) {
    if (!std::isfinite(value)) return std::nullopt;
    const double rounded = RoundHalfEven(value);
    // The bounds differ on purpose: -2^63 fits an int64_t and 2^63 does not. Casting a double
    // outside the range would be undefined behaviour, so the test must come before the cast.
    if (rounded < -TWO_POW_63 || rounded >= TWO_POW_63) return std::nullopt;
    return static_cast<int64_t>(rounded);
}

bool IsAsciiSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// Number text as the conversions accept it: surrounding blanks and one leading '+' are allowed.
std::optional<std::string_view> NumberBody(std::string_view text) {
    while (!text.empty() && IsAsciiSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsAsciiSpace(text.back()))
        text.remove_suffix(1);
    // from_chars takes a leading minus but no plus, so one plus is dropped here. "+7" becomes "7";
    // "+-7" and "++7" are refused, since "+-7" would otherwise read as -7.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && (text.front() == '-' || text.front() == '+')) return std::nullopt;
    }
    if (text.empty()) return std::nullopt;
    return text;
}

std::optional<int64_t> ParseLong(std::string_view text) {
    const auto body = NumberBody(text);
    if (!body) return std::nullopt;
    int64_t value = 0;
    const auto [end, error] = std::from_chars(body->data(), body->data() + body->size(), value);
    // from_chars stops at the first character it cannot use, so the end is checked as well: "12.5"
    // stops at the point and gives nothing instead of 12. A number too large for int64_t arrives
    // as an error code.
    if (error != std::errc() || end != body->data() + body->size()) return std::nullopt;
    return value;
}

std::optional<double> ParseDouble(std::string_view text) {
    const auto body = NumberBody(text);
    if (!body) return std::nullopt;
    double value = 0.0;
    // Takes exponents such as "1e3", and also "inf" and "nan", so a successful parse may still be
    // non-finite; ToFloat allows for that.
    const auto [end, error] = std::from_chars(body->data(), body->data() + body->size(), value);
    if (error != std::errc() || end != body->data() + body->size()) return std::nullopt;
    return value;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        // Folds A to Z only, without the locale; bytes of multi-byte UTF-8 characters must match
        // exactly.
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

} // namespace

Value Value::Unsupported(std::string_view typeName) {
    Value value;
    value.m_data = UnsupportedTag{std::string(typeName)};
    return value;
}

Value& Value::operator=(const Value& other) {
    if (this != &other) {
        // Copy first: the source may live inside this value.
        Value copy(other);
        // The copy is complete before m_data changes, so a copy that throws leaves this value as
        // it was.
        m_data = std::move(copy.m_data);
    }
    return *this;
}

// A bool does not count as a number here, although the conversions below read it as 1 or 0.
bool Value::IsNumber() const noexcept {
    const ValueKind kind = Kind();
    return kind == ValueKind::Int || kind == ValueKind::Long || kind == ValueKind::Float ||
           kind == ValueKind::Double;
}

int64_t Value::ToLong(int64_t defaultValue) const noexcept {
    switch (Kind()) {
    case ValueKind::Bool:
        return std::get<bool>(m_data) ? 1 : 0;
    case ValueKind::Int:
        return std::get<int32_t>(m_data);
    case ValueKind::Long:
        return std::get<int64_t>(m_data);
    case ValueKind::Float:
        // A float widens to double without loss, so both kinds share one rounding path: 2.5f gives
        // 2, and NaN or an infinity gives the default.
        return RoundToLong(std::get<float>(m_data)).value_or(defaultValue);
    case ValueKind::Double:
        return RoundToLong(std::get<double>(m_data)).value_or(defaultValue);
    case ValueKind::String:
        // Text must be an integer in full: the text "3.0" gives the default, while a Double
        // holding 3.0 gives 3.
        return ParseLong(std::get<std::string>(m_data)).value_or(defaultValue);
    default:
        return defaultValue;
    }
}

int32_t Value::ToInt(int32_t defaultValue) const noexcept {
    // The smallest int64_t lies outside the int32_t range, so a failed ToLong falls into the range
    // test below and yields the default. A Long that really holds this number is out of range as
    // well, so the two cases need no telling apart.
    constexpr int64_t LONG_DEFAULT_SENTINEL = std::numeric_limits<int64_t>::min();
    const int64_t wide = ToLong(LONG_DEFAULT_SENTINEL);
    if (wide < std::numeric_limits<int32_t>::min() || wide > std::numeric_limits<int32_t>::max()) {
        return defaultValue;
    }
    return static_cast<int32_t>(wide);
}

double Value::ToDouble(double defaultValue) const noexcept {
    switch (Kind()) {
    case ValueKind::Bool:
        return std::get<bool>(m_data) ? 1.0 : 0.0;
    case ValueKind::Int:
        return std::get<int32_t>(m_data);
    case ValueKind::Long:
        // Beyond 2^53 a double cannot hold every integer, so large Long values may be rounded
        // here.
        return static_cast<double>(std::get<int64_t>(m_data));
    case ValueKind::Float:
        return std::get<float>(m_data);
    case ValueKind::Double:
        return std::get<double>(m_data);
    case ValueKind::String:
        return ParseDouble(std::get<std::string>(m_data)).value_or(defaultValue);
    default:
        return defaultValue;
    }
}

float Value::ToFloat(float defaultValue) const noexcept {
    // A held float is returned untouched, NaN and infinities included, before the checks meant for
    // converted values.
    if (const auto* held = std::get_if<float>(&m_data)) return *held;
    // NaN marks a failed conversion. Only a Double can hold a genuine NaN at this point, so that
    // kind passes it through; for other kinds, including the text "nan", it means the default.
    const double wide = ToDouble(std::numeric_limits<double>::quiet_NaN());
    if (std::isnan(wide) && Kind() != ValueKind::Double) return defaultValue;
    // A finite number too large for float, such as 1e39, gives the default, while an infinity
    // stays an infinity.
    if (std::isfinite(wide) && std::fabs(wide) > std::numeric_limits<float>::max()) return defaultValue;
    return static_cast<float>(wide);
}

bool Value::ToBool(bool defaultValue) const noexcept {
    switch (Kind()) {
    case ValueKind::Bool:
        return std::get<bool>(m_data);
    case ValueKind::Int:
    case ValueKind::Long:
    case ValueKind::Float:
    case ValueKind::Double:
        // NaN compares unequal to zero and therefore reads as true.
        return ToDouble() != 0.0;
    case ValueKind::String: {
        std::string_view text = std::get<std::string>(m_data);
        while (!text.empty() && IsAsciiSpace(text.front()))
            text.remove_prefix(1);
        while (!text.empty() && IsAsciiSpace(text.back()))
            text.remove_suffix(1);
        // Numeric text is not read as a bool: "1" matches neither word and gives the default.
        if (EqualsIgnoreCase(text, "true")) return true;
        if (EqualsIgnoreCase(text, "false")) return false;
        return defaultValue;
    }
    default:
        return defaultValue;
    }
}

std::string Value::ToString(std::string_view defaultValue) const {
    // Numbers and bools are not formatted: an Int holding 5 gives the default, not "5".
    if (const auto* text = AsString()) return *text;
    return std::string(defaultValue);
}

std::string_view Value::UnsupportedTypeName() const noexcept {
    const auto* tag = std::get_if<UnsupportedTag>(&m_data);
    // The view points into this value and must not outlive the held tag. Empty means either
    // another kind or a tag made without a name.
    return tag ? std::string_view(tag->typeName) : std::string_view();
}

Hashtable::Hashtable(std::initializer_list<Entry> entries) {
    m_entries.reserve(entries.size());
    // Goes through Set, so a repeated key keeps its first place and takes the last value.
    for (const Entry& entry : entries)
        Set(entry.first, entry.second);
}

Hashtable::Hashtable(std::vector<Entry> entries) : m_entries(std::move(entries)) {
    // Keys are nearly always distinct: look for a repeat first and only then merge.
    bool repeated = false;
    // Past the threshold the repeat search fills the index as it goes: emplace reports a key
    // already present. Without a repeat the index is complete and stays in use.
    if (m_entries.size() > INDEX_THRESHOLD) {
        m_index = std::make_unique<Index>();
        m_index->reserve(m_entries.size());
        for (size_t i = 0; i < m_entries.size() && !repeated; ++i)
            repeated = !m_index->emplace(m_entries[i].first, i).second;
    } else {
        // Comparing pairs needs no allocation and stays cheap at this size: 16 members take at
        // most 120 comparisons.
        for (size_t i = 1; i < m_entries.size() && !repeated; ++i) {
            const std::string& key = m_entries[i].first;
            for (size_t j = 0; j < i && !repeated; ++j)
                repeated = m_entries[j].first == key;
        }
    }
    if (!repeated) return;
    // The members are taken out and added again through Set, so a=1, b=2, a=3 ends as a=3, b=2.
    // The partly filled index must go first, or IndexOf would return positions in the emptied
    // vector.
    std::vector<Entry> members = std::move(m_entries);
    m_entries.clear();
    m_index.reset();
    for (Entry& member : members)
        Set(std::move(member.first), std::move(member.second));
}

// The index stores its own key copies and vector positions, not pointers to members, so it stays
// correct when both parts move together.
Hashtable::Hashtable(Hashtable&& other) noexcept = default;
Hashtable& Hashtable::operator=(Hashtable&& other) noexcept = default;

Hashtable::Hashtable(const Hashtable& other) : m_entries(other.m_entries) {
    // The index is owned by one table and cannot be shared, so the copy builds its own from the
    // copied members.
    if (other.m_index) RebuildIndex();
}

Hashtable& Hashtable::operator=(const Hashtable& other) {
    if (this != &other) {
        // Building the copy first leaves this table unchanged if copying throws, and also covers a
        // source held somewhere inside this table.
        Hashtable copy(other);
        *this = std::move(copy);
    }
    return *this;
}

std::ptrdiff_t Hashtable::IndexOf(std::string_view key) const {
    // When an index exists it is the sole authority: a member absent from it is not found, even if
    // it is in the vector.
    if (m_index) {
        const auto found = m_index->find(key);
        return found == m_index->end() ? -1 : static_cast<std::ptrdiff_t>(found->second);
    }
    for (size_t i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].first == key) return static_cast<std::ptrdiff_t>(i);
    }
    return -1;
}

void Hashtable::RebuildIndex() {
    // Also drops the index when a table has shrunk to the threshold or below, after which lookups
    // scan again.
    m_index.reset();
    if (m_entries.size() <= INDEX_THRESHOLD) return;
    m_index = std::make_unique<Index>();
    m_index->reserve(m_entries.size());
    for (size_t i = 0; i < m_entries.size(); ++i)
        m_index->emplace(m_entries[i].first, i);
}

const Value* Hashtable::Find(std::string_view key) const {
    const std::ptrdiff_t index = IndexOf(key);
    // The pointer refers to a vector element: adding a member may reallocate and removing one
    // shifts the rest, so it should not be kept across such changes.
    return index < 0 ? nullptr : &m_entries[static_cast<size_t>(index)].second;
}

Value* Hashtable::Find(std::string_view key) {
    const std::ptrdiff_t index = IndexOf(key);
    return index < 0 ? nullptr : &m_entries[static_cast<size_t>(index)].second;
}

Value& Hashtable::Set(std::string key, Value value) {
    const std::ptrdiff_t index = IndexOf(key);
    if (index >= 0) {
        // Replacing keeps the member's position, so neither the order nor the index changes.
        Value& slot = m_entries[static_cast<size_t>(index)].second;
        slot = std::move(value);
        return slot;
    }
    m_entries.emplace_back(std::move(key), std::move(value));
    if (m_index) {
        // The key was moved into the vector above, so it is read back from there. Creating the
        // index is left to the branch below, which first runs at the 17th member.
        m_index->emplace(m_entries.back().first, m_entries.size() - 1);
    } else if (m_entries.size() > INDEX_THRESHOLD) {
        RebuildIndex();
    }
    return m_entries.back().second;
}

Value& Hashtable::operator[](std::string_view key) {
    if (Value* found = Find(key)) return *found;
    // A new key is appended last.
    Set(std::string(key), Value());
    return m_entries.back().second;
}

bool Hashtable::Remove(std::string_view key) {
    const std::ptrdiff_t index = IndexOf(key);
    if (index < 0) return false;
    // Erasing shifts later members down by one, so their stored positions would be wrong without
    // the rebuild. Removal therefore costs time linear in the table size.
    m_entries.erase(m_entries.begin() + index);
    RebuildIndex();
    return true;
}

void Hashtable::Clear() {
    m_entries.clear();
    // Stale positions left in the index would point past the emptied vector.
    m_index.reset();
}

bool Hashtable::GetBool(std::string_view key, bool defaultValue) const {
    const Value* value = Find(key);
    return value ? value->ToBool(defaultValue) : defaultValue;
}

int32_t Hashtable::GetInt(std::string_view key, int32_t defaultValue) const {
    const Value* value = Find(key);
    return value ? value->ToInt(defaultValue) : defaultValue;
}

int64_t Hashtable::GetLong(std::string_view key, int64_t defaultValue) const {
    const Value* value = Find(key);
    return value ? value->ToLong(defaultValue) : defaultValue;
}

float Hashtable::GetFloat(std::string_view key, float defaultValue) const {
    const Value* value = Find(key);
    return value ? value->ToFloat(defaultValue) : defaultValue;
}

double Hashtable::GetDouble(std::string_view key, double defaultValue) const {
    const Value* value = Find(key);
    return value ? value->ToDouble(defaultValue) : defaultValue;
}

std::string Hashtable::GetString(std::string_view key, std::string_view defaultValue) const {
    const Value* value = Find(key);
    return value ? value->ToString(defaultValue) : std::string(defaultValue);
}

const Hashtable* Hashtable::GetHashtable(std::string_view key) const {
    const Value* value = Find(key);
    // Two cases give null: a missing key and a value of another kind. No copy is made.
    return value ? value->AsHashtable() : nullptr;
}

const ArrayList* Hashtable::GetArrayList(std::string_view key) const {
    const Value* value = Find(key);
    return value ? value->AsArrayList() : nullptr;
}

bool Hashtable::operator==(const Hashtable& other) const {
    if (m_entries.size() != other.m_entries.size()) return false;
    // Keys within a table are distinct, so with equal counts finding each of ours in the other
    // table is enough; no second pass is needed.
    for (const auto& [key, value] : m_entries) {
        const Value* theirs = other.Find(key);
        if (theirs == nullptr || !(*theirs == value)) return false;
    }
    return true;
}

ArrayList::ArrayList(ArrayList&& other) noexcept = default;
ArrayList& ArrayList::operator=(ArrayList&& other) noexcept = default;

bool ArrayList::RemoveAt(int index) {
    if (index < 0 || index >= Count()) return false;
    // Later items move down one place, so a caller removing while counting upwards must not
    // advance after a removal.
    m_items.erase(m_items.begin() + index);
    return true;
}

const Value* ArrayList::At(int index) const noexcept {
    // The range test also rejects negative indexes before the cast, which would turn them into
    // huge positions.
    return index < 0 || index >= Count() ? nullptr : &m_items[static_cast<size_t>(index)];
}

Value* ArrayList::At(int index) noexcept {
    return index < 0 || index >= Count() ? nullptr : &m_items[static_cast<size_t>(index)];
}

} // namespace ZVCore

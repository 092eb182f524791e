// Record <-> JSON text: field names as keys in declaration order, enums as numbers. Records use the
// Fields(V&) protocol of Record.hpp; the text layer is JsonValue.
#pragma once

#include "engine/codec/JsonValue.hpp"
#include "engine/codec/Record.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

// Supported field types: bool, every integer width, float, double, std::string, enums, std::vector,
// std::map / std::unordered_map with std::string keys, std::optional (none is null), nested records and
// JsonValue itself.
//
// Reading: a missing key keeps the field's current value; an unknown key is ignored. A value of the wrong
// type (or out of range for the field) leaves that field as it was, reading goes on with the other
// fields, and the result is false. A vector, map or optional is taken whole or not at all; a nested
// record is read field by field.

namespace eng {
namespace detail {

// Shortest text that reads back as the same float, so 0.1f is written as 0.1 and not 0.100000001.
inline double FloatForJson(float value) {
    if (!std::isfinite(value)) return static_cast<double>(value);
    char text[32];
    const auto written = std::to_chars(text, text + sizeof text, value);
    double result = 0;
    std::from_chars(text, written.ptr, result);
    return result;
}

class JsonFieldWriter {
public:
    static constexpr bool LOADING = false;

    template <class T> void operator()(std::string_view name, const T& value) {
        m_object.emplace_back(std::string(name), Write(value));
    }

    template <class T> static JsonValue Write(const T& value) {
        if constexpr (std::is_same_v<T, JsonValue>) {
            return value;
        } else if constexpr (std::is_same_v<T, bool>) {
            return JsonValue(value);
        } else if constexpr (std::is_enum_v<T>) {
            return JsonValue(static_cast<std::underlying_type_t<T>>(value));
        } else if constexpr (std::is_integral_v<T>) {
            return JsonValue(value);
        } else if constexpr (std::is_same_v<T, float>) {
            return JsonValue(FloatForJson(value));
        } else if constexpr (std::is_same_v<T, double>) {
            return JsonValue(value);
        } else if constexpr (std::is_same_v<T, std::string>) {
            return JsonValue(value);
        } else if constexpr (IsOptional<T>::value) {
            return value ? Write(*value) : JsonValue();
        } else if constexpr (IsVector<T>::value) {
            JsonValue::Array array;
            array.reserve(value.size());
            for (const typename T::value_type& item : value)
                array.push_back(Write(item));
            return JsonValue(std::move(array));
        } else if constexpr (IsMap<T>::value) {
            static_assert(std::is_same_v<typename T::key_type, std::string>, "JSON maps need string keys");
            JsonValue::Object object;
            object.reserve(value.size());
            for (const auto& [key, item] : value)
                object.emplace_back(key, Write(item));
            if constexpr (IsUnorderedMap<T>::value)
                std::sort(object.begin(), object.end(),
                          [](const auto& a, const auto& b) { return a.first < b.first; });
            return JsonValue(std::move(object));
        } else if constexpr (Record<T>) {
            JsonFieldWriter writer;
            VisitFields(value, writer);
            return JsonValue(std::move(writer.m_object));
        } else {
            static_assert(ALWAYS_FALSE<T>, "type not supported by the record JSON codec");
        }
    }

private:
    JsonValue::Object m_object;
};

class JsonFieldReader {
public:
    static constexpr bool LOADING = true;

    explicit JsonFieldReader(const JsonValue& object) : m_object(object) {}

    template <class T> void operator()(std::string_view name, T& value) {
        if (const JsonValue* found = m_object.Find(name))
            if (!Read(*found, value)) m_ok = false;
    }

    [[nodiscard]] bool Ok() const { return m_ok; }

    // Leaves value untouched and returns false when json does not fit it (records: see above).
    template <class T> static bool Read(const JsonValue& json, T& value) {
        if constexpr (std::is_same_v<T, JsonValue>) {
            value = json;
            return true;
        } else if constexpr (std::is_same_v<T, bool>) {
            const std::optional<bool> read = json.AsBool();
            if (read) value = *read;
            return read.has_value();
        } else if constexpr (std::is_enum_v<T>) {
            std::underlying_type_t<T> number{};
            if (!Read(json, number)) return false;
            value = static_cast<T>(number);
            return true;
        } else if constexpr (std::is_integral_v<T>) {
            if constexpr (std::is_signed_v<T>) {
                const std::optional<int64_t> read = json.AsInt();
                if (!read || *read < std::numeric_limits<T>::min() || *read > std::numeric_limits<T>::max())
                    return false;
                value = static_cast<T>(*read);
            } else {
                const std::optional<uint64_t> read = json.AsUInt();
                if (!read || *read > std::numeric_limits<T>::max()) return false;
                value = static_cast<T>(*read);
            }
            return true;
        } else if constexpr (std::is_same_v<T, float>) {
            const std::optional<double> read = json.AsDouble();
            if (!read || std::fabs(*read) > std::numeric_limits<float>::max()) return false;
            value = static_cast<float>(*read);
            return true;
        } else if constexpr (std::is_same_v<T, double>) {
            const std::optional<double> read = json.AsDouble();
            if (read) value = *read;
            return read.has_value();
        } else if constexpr (std::is_same_v<T, std::string>) {
            const std::string* read = json.AsString();
            if (read) value = *read;
            return read != nullptr;
        } else if constexpr (IsOptional<T>::value) {
            if (json.IsNull()) {
                value.reset();
                return true;
            }
            typename T::value_type item{};
            if (!Read(json, item)) return false;
            value = std::move(item);
            return true;
        } else if constexpr (IsVector<T>::value) {
            const JsonValue::Array* array = json.AsArray();
            if (array == nullptr) return false;
            T items;
            items.reserve(array->size());
            for (const JsonValue& element : *array) {
                typename T::value_type item{};
                if (!Read(element, item)) return false;
                items.push_back(std::move(item));
            }
            value = std::move(items);
            return true;
        } else if constexpr (IsMap<T>::value) {
            static_assert(std::is_same_v<typename T::key_type, std::string>, "JSON maps need string keys");
            const JsonValue::Object* object = json.AsObject();
            if (object == nullptr) return false;
            T items;
            for (const JsonValue::Member& member : *object) {
                typename T::mapped_type item{};
                if (!Read(member.second, item)) return false;
                items.insert_or_assign(member.first, std::move(item));
            }
            value = std::move(items);
            return true;
        } else if constexpr (Record<T>) {
            if (json.AsObject() == nullptr) return false;
            JsonFieldReader reader(json);
            value.Fields(reader);
            return reader.Ok();
        } else {
            static_assert(ALWAYS_FALSE<T>, "type not supported by the record JSON codec");
        }
    }

private:
    const JsonValue& m_object;
    bool m_ok = true;
};

} // namespace detail

template <Record T> [[nodiscard]] JsonValue ToJsonValue(const T& record) {
    return detail::JsonFieldWriter::Write(record);
}

// See the reading rules above; false when json is not an object or any field did not fit.
template <Record T> [[nodiscard]] bool FromJsonValue(const JsonValue& json, T& record) {
    return detail::JsonFieldReader::Read(json, record);
}

// Compact text, e.g. {"savedList":[1,2]}.
template <Record T> [[nodiscard]] std::string ToJson(const T& record) {
    return DumpJson(ToJsonValue(record));
}

// False on text that is not JSON (record untouched) or as FromJsonValue.
template <Record T> [[nodiscard]] bool FromJson(std::string_view text, T& record) {
    const std::optional<JsonValue> json = ParseJson(text);
    return json && FromJsonValue(*json, record);
}

} // namespace eng

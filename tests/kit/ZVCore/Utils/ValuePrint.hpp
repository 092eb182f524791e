// Readable gtest output for Value: its compact JSON, or its kind when it has none.
#pragma once

#include "kit/ZVCore/Utils/JsonSerializer.hpp"

#include <ostream>

namespace ZVCore {

inline void PrintTo(const Value& value, std::ostream* out) {
    const auto text = JsonSerializer::JsonEncode(value);
    *out << (text ? *text : "<kind " + std::to_string(static_cast<int>(value.Kind())) + ">");
    if (value.Kind() == ValueKind::Long) *out << " (Long)";
    if (value.Kind() == ValueKind::Float) *out << " (Float)";
}

} // namespace ZVCore

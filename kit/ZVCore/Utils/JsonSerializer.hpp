// The kit's JSON reader and writer over Value: objects are Hashtables, arrays ArrayLists, numbers are
// typed by their text (Int, Long or Float). Pure functions, safe on any thread. Standard library only.
#pragma once

#include "kit/ZVCore/Utils/Value.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace ZVCore {

class JsonSerializer {
public:
    JsonSerializer() = delete;

    static constexpr int TOKEN_NONE = 0;
    static constexpr int TOKEN_CURLY_OPEN = 1;
    static constexpr int TOKEN_CURLY_CLOSE = 2;
    static constexpr int TOKEN_SQUARED_OPEN = 3;
    static constexpr int TOKEN_SQUARED_CLOSE = 4;
    static constexpr int TOKEN_COLON = 5;
    static constexpr int TOKEN_COMMA = 6;
    static constexpr int TOKEN_STRING = 7;
    static constexpr int TOKEN_NUMBER = 8;
    static constexpr int TOKEN_TRUE = 9;
    static constexpr int TOKEN_FALSE = 10;
    static constexpr int TOKEN_NULL = 11;

    // Initial capacity of the reader's buffer for strings with escapes (the writers keep one per thread).
    static constexpr int BUILDER_CAPACITY = 2000;
    // Deeper nesting fails (reading and writing), so hostile text cannot exhaust the stack.
    static constexpr int MAX_DEPTH = 512;

    // The first value of the text; null when the text does not parse. Anything after it is ignored.
    [[nodiscard]] static Value JsonDecode(std::string_view json);
    // The same; `success` is set, and cleared on any parse failure.
    [[nodiscard]] static Value JsonDecode(std::string_view json, bool& success);
    // Bytes read as ASCII: every byte above 127 becomes '?'.
    [[nodiscard]] static Value JsonDecode(std::span<const uint8_t> json);

    // The compact text ({"a":1, "b":[true, "x"]}) or the pretty one (members on their own lines,
    // keys sorted); none when some part cannot be written (an unsupported value, NaN or infinity,
    // nesting past MAX_DEPTH).
    [[nodiscard]] static std::optional<std::string> JsonEncode(const Value& json, bool isPretty = false);
};

} // namespace ZVCore

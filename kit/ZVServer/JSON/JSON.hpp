// The backend client's JSON reader and writer over ZVCore::Value tables and lists. The writer's text is
// signed and hashed, so its form is fixed: ", " between items, ":" after keys, pure ASCII with \u escapes.
// Pure functions, no state: safe on any thread. Needs zv_core (Value, UTF-8 and number text helpers).
#pragma once

#include "kit/ZVCore/Utils/Value.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace ZVServer::Server {

class JSON {
public:
    JSON() = delete;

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

    // Initial capacity of the text builders.
    static constexpr int BUILDER_CAPACITY = 2000;
    // Deeper nesting fails, reading and writing, so a hostile answer cannot exhaust the stack.
    static constexpr int MAX_DEPTH = 512;

    // The first value of the text (anything after it is ignored); null when an object, array, string or
    // number in it is malformed. Numbers: "." or "e" in the run makes a Float; otherwise the run's length
    // decides: up to 9 characters Int, 10-11 Int when it fits (else Long), 12 or more Long.
    [[nodiscard]] static ZVCore::Value JsonDecode(std::string_view json);
    // The same; `success` is true unless the reader met an error.
    [[nodiscard]] static ZVCore::Value JsonDecode(std::string_view json, bool& success);
    // A null text reads as null.
    [[nodiscard]] static ZVCore::Value JsonDecode(const char* json);
    // Bytes read as ASCII: every byte above 127 becomes '?'.
    [[nodiscard]] static ZVCore::Value JsonDecode(std::span<const std::uint8_t> json);

    // The JSON text; none when some part cannot be written (an unsupported value, NaN or an infinity,
    // nesting past MAX_DEPTH). Integers are written digit for digit, Floats and Doubles as 64-bit values
    // with 15 significant digits.
    [[nodiscard]] static std::optional<std::string> JsonEncode(const ZVCore::Value& json);
    [[nodiscard]] static std::optional<std::string> JsonEncode(const ZVCore::Hashtable& json);
    [[nodiscard]] static std::optional<std::string> JsonEncode(const ZVCore::ArrayList& json);
};

} // namespace ZVServer::Server

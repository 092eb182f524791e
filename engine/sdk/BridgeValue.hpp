// Values that cross the Android bridge: nothing, bool, int, long, float, string, or a plugin-side object;
// and the result of a bridge call. Standard library only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

namespace eng::sdk {

// An object on the plugin side, by class and id; empty when the id is 0.
struct BridgeObject {
    std::string className;
    std::uint64_t id = 0;

    [[nodiscard]] explicit operator bool() const noexcept { return id != 0; }
    friend bool operator==(const BridgeObject&, const BridgeObject&) = default;
};

using BridgeValue = std::variant<std::monostate, bool, int, std::int64_t, float, std::string, BridgeObject>;

// For call logs: strings as they are, numbers and bools as text, objects as "Class#id", nothing as "".
[[nodiscard]] std::string BridgeValueText(const BridgeValue& value);

struct BridgeResult {
    bool ok = false;
    BridgeValue value;
    std::string error; // no such class, method or field, wrong arguments, or a plugin-side failure

    [[nodiscard]] static BridgeResult Ok(BridgeValue value = {}) { return {true, std::move(value), {}}; }
    [[nodiscard]] static BridgeResult Fail(std::string error) { return {false, {}, std::move(error)}; }

    // The value when the call succeeded with a T; none otherwise.
    template <class T> [[nodiscard]] std::optional<T> As() const {
        if (!ok) return std::nullopt;
        if (const T* held = std::get_if<T>(&value)) return *held;
        return std::nullopt;
    }
};

} // namespace eng::sdk

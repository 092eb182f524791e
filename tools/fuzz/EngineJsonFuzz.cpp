// The engine's strict JSON reader on arbitrary text: nothing may crash, and what parses dumps to text
// that parses again to the same value and dumps to the same text.
#include "engine/codec/JsonValue.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::optional<eng::JsonValue> value =
        eng::ParseJson(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!value) return 0;
    const std::string dumped = eng::DumpJson(*value);
    const std::optional<eng::JsonValue> again = eng::ParseJson(dumped);
    if (!again || !(*again == *value) || eng::DumpJson(*again) != dumped) std::abort();
    return 0;
}

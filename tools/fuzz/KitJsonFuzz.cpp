// The kit's JSON reader on arbitrary bytes; whatever decodes must also encode without crashing.
#include "kit/ZVCore/Utils/JsonSerializer.hpp"

#include <cstddef>
#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const ZVCore::Value value = ZVCore::JsonSerializer::JsonDecode(std::span<const uint8_t>(data, size));
    (void)ZVCore::JsonSerializer::JsonEncode(value, false);
    (void)ZVCore::JsonSerializer::JsonEncode(value, true);
    return 0;
}

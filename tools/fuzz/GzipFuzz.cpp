// gzip and Base64 decoding of arbitrary bytes.
#include "engine/codec/Gzip.hpp"
#include "engine/codec/Hash.hpp"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

// Gives the same bytes to both decoders and discards the results, so rejected input passes and
// only a crash or hang fails.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    (void)eng::GzipDecompress(std::span<const uint8_t>(data, size), 1 << 20);
    (void)eng::Base64Decode(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}

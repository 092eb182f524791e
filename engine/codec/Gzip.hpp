// gzip (RFC 1952 single member) compression for request bodies and cache files. Backed by zlib.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace eng {

// Output never grows past this by default, so a hostile stream fails instead of eating memory.
inline constexpr size_t GZIP_DEFAULT_MAX_OUTPUT = size_t{256} << 20;

[[nodiscard]] std::vector<uint8_t> GzipCompress(std::span<const uint8_t> data);
// nullopt on bad, truncated or trailing-garbage input, and when the output would exceed maxOutput.
[[nodiscard]] std::optional<std::vector<uint8_t>> GzipDecompress(std::span<const uint8_t> data,
                                                                 size_t maxOutput = GZIP_DEFAULT_MAX_OUTPUT);

} // namespace eng

// Digests, message authentication and Base64 for the kit's request signing and caches.
// Backed by OpenSSL 3 (EVP interfaces only); no OpenSSL types leak out of this header.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

[[nodiscard]] std::array<uint8_t, 16> Md5(std::span<const uint8_t> data);
[[nodiscard]] std::array<uint8_t, 32> HmacSha256(std::span<const uint8_t> key, std::span<const uint8_t> data);

// Standard alphabet, '=' padded.
[[nodiscard]] std::string Base64Encode(std::span<const uint8_t> data);
// Strict: length must be a multiple of 4, padding only at the end; nullopt on anything else.
[[nodiscard]] std::optional<std::vector<uint8_t>> Base64Decode(std::string_view text);

} // namespace eng

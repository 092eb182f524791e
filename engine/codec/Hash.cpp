/*
 * Wraps OpenSSL's one-shot digest and MAC calls and its Base64 block coder behind spans and
 * standard containers. The digests report failure as an all-zero array, decoding as nullopt.
 * Base64 runs in chunks made of whole groups, 3 bytes to 4 characters, so the pieces join without
 * a seam.
 */
#include "engine/codec/Hash.hpp"

#include <openssl/evp.h>

#include <algorithm>

namespace eng {
namespace {

// OpenSSL wants a valid pointer even for zero-length input.
const unsigned char* Bytes(std::span<const uint8_t> data) {
    static const unsigned char EMPTY = 0;
    return data.empty() ? &EMPTY : data.data();
}

// Gives the 6-bit value of a character, or -1 outside the alphabet. '=' also gives -1, which is
// how Base64Decode catches padding in the wrong place.
int Base64Value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

} // namespace

std::array<uint8_t, 16> Md5(std::span<const uint8_t> data) {
    std::array<uint8_t, 16> out{};
    unsigned int size = 0;
    if (EVP_Digest(Bytes(data), data.size(), out.data(), &size, EVP_md5(), nullptr) != 1 ||
        size != out.size())
        out.fill(0);
    return out;
}

std::array<uint8_t, 32> HmacSha256(std::span<const uint8_t> key, std::span<const uint8_t> data) {
    std::array<uint8_t, 32> out{};
    size_t size = 0;
    if (EVP_Q_mac(nullptr, "HMAC", nullptr, "SHA256", nullptr, Bytes(key), key.size(), Bytes(data),
                  data.size(), out.data(), out.size(), &size) == nullptr ||
        size != out.size())
        out.fill(0);
    return out;
}

std::string Base64Encode(std::span<const uint8_t> data) {
    // EVP_EncodeBlock takes an int length; a chunk that is a multiple of 3 adds no padding mid-stream.
    // One spare byte takes the NUL it writes after each chunk.
    constexpr size_t CHUNK = size_t{3} << 20;
    // Four characters for each started group of 3 bytes: 4 bytes of data give (4 + 2) / 3 * 4 = 8,
    // plus the spare one.
    std::string out((data.size() + 2) / 3 * 4 + 1, '\0');
    size_t written = 0;
    for (size_t pos = 0; pos < data.size(); pos += CHUNK) {
        const size_t n = std::min(CHUNK, data.size() - pos);
        written += static_cast<size_t>(EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data() + written),
                                                       data.data() + pos, static_cast<int>(n)));
    }
    out.resize(written);
    return out;
}

std::optional<std::vector<uint8_t>> Base64Decode(std::string_view text) {
    // EVP_DecodeBlock trims whitespace and ignores padding, so validate strictly first.
    if (text.size() % 4 != 0) return std::nullopt;
    size_t padding = 0;
    // A non-empty text has at least 4 characters here, so the index is in range. For "===="
    // padding is 2 and the first two '=' fail the check below.
    if (!text.empty() && text.back() == '=') padding = text[text.size() - 2] == '=' ? 2 : 1;
    for (size_t i = 0; i < text.size() - padding; ++i)
        if (Base64Value(text[i]) < 0) return std::nullopt;

    constexpr size_t CHUNK = size_t{4} << 20;
    std::vector<uint8_t> out(text.size() / 4 * 3);
    size_t written = 0;
    for (size_t pos = 0; pos < text.size(); pos += CHUNK) {
        const size_t n = std::min(CHUNK, text.size() - pos);
        const int size =
            EVP_DecodeBlock(out.data() + written, reinterpret_cast<const unsigned char*>(text.data() + pos),
                            static_cast<int>(n));
        if (size < 0) return std::nullopt;
        written += static_cast<size_t>(size);
    }
    // EVP_DecodeBlock counts 3 bytes for every 4 characters, padding included: "TQ==" gives 3, and
    // taking off 2 leaves the single byte 'M'.
    out.resize(written - padding);
    return out;
}

} // namespace eng

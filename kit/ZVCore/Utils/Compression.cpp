/*
 * Packs text as gzip inside Base64 and unpacks it in the reverse order, giving no value as soon as
 * either decoding step fails.
 */
#include "kit/ZVCore/Utils/Compression.hpp"

#include "engine/codec/Gzip.hpp"
#include "engine/codec/Hash.hpp"
#include "kit/ZVCore/Utils/Utf8.hpp"

#include <cstdint>
#include <span>

namespace ZVCore {

namespace {

bool IsBase64Blank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

} // namespace

std::string Compression::CompressStringGZip(std::string_view inputString) {
    const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(inputString.data()),
                                         inputString.size());
    return eng::Base64Encode(eng::GzipCompress(bytes));
}

std::optional<std::string> Compression::DecompressStringGZip(std::string_view compressedString) {
    // Line breaks and blanks inside Base64 text are tolerated, as wrapped text is still valid Base64.
    std::string packed;
    // Text without blanks is decoded straight from the caller's view, with no copy made.
    if (compressedString.find_first_of(" \t\r\n") != std::string_view::npos) {
        packed.reserve(compressedString.size());
        for (const char c : compressedString) {
            if (!IsBase64Blank(c)) packed.push_back(c);
        }
        // The view now points into packed, which is declared outside this block so that it still
        // lives when the decoder reads it.
        compressedString = packed;
    }
    const auto compressed = eng::Base64Decode(compressedString);
    if (!compressed) return std::nullopt;
    const auto bytes = eng::GzipDecompress(*compressed);
    if (!bytes) return std::nullopt;
    return Utf8::FromBytes(*bytes);
}

} // namespace ZVCore

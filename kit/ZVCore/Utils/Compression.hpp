// Compressed text for save-data buckets: UTF-8 text, one gzip member, Base64. Built on the engine's
// codec (eng_codec).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ZVCore {

class Compression {
public:
    Compression() = delete;

    [[nodiscard]] static std::string CompressStringGZip(std::string_view inputString);

    // The text back (a leading byte-order mark honoured); none when the input is not Base64 of a
    // gzip stream, so callers can keep what they had.
    [[nodiscard]] static std::optional<std::string> DecompressStringGZip(std::string_view compressedString);
};

} // namespace ZVCore

/*
 * Decodes PNG or JPEG bytes into RGBA rows and encodes such rows back to PNG. Decoding goes from
 * cheap checks to costly work: signature, PNG chunk lengths, the size in the header, and only then
 * the pixels, so a refused file costs no pixel memory. Saving encodes in memory first, then writes
 * a neighbouring file and renames it over the target. Failures come back as an empty optional or
 * false, with no reason attached.
 */
#include "engine/render/Image.hpp"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include <stb_image.h>
#include <stb_image_write.h>

namespace eng {

glm::u8vec4 Image::Pixel(int x, int y) const {
    if (!Valid() || x < 0 || y < 0 || x >= width || y >= height) return glm::u8vec4{0};
    // Widened before multiplying, so large images don't overflow int. In an image 10 wide, pixel
    // (3, 2) starts at byte (2 * 10 + 3) * 4 = 92.
    const std::size_t at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + x) * 4;
    return {rgba[at], rgba[at + 1], rgba[at + 2], rgba[at + 3]};
}

namespace {

constexpr std::uint8_t PNG_SIGNATURE[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr std::uint8_t JPEG_SIGNATURE[] = {0xFF, 0xD8, 0xFF};

bool StartsWith(std::span<const std::uint8_t> bytes, std::span<const std::uint8_t> prefix) {
    // The size test comes first, so the comparison can't run past the end of short input.
    return bytes.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), bytes.begin());
}

// Whether every chunk of a PNG lies inside the bytes, up to its end chunk. The decoder grows its buffer
// to a chunk's claimed length before reading it, so a few bytes could claim gigabytes.
bool PngChunksFit(std::span<const std::uint8_t> bytes) {
    std::size_t at = sizeof(PNG_SIGNATURE);
    // A chunk is a length, a type, the data and a checksum: 12 bytes besides the data.
    while (at + 12 <= bytes.size()) {
        // PNG lengths are big-endian: bytes 0, 0, 1, 2 mean 258.
        const std::uint64_t length = (std::uint64_t{bytes[at]} << 24) | (std::uint64_t{bytes[at + 1]} << 16) |
                                     (std::uint64_t{bytes[at + 2]} << 8) | std::uint64_t{bytes[at + 3]};
        // The loop condition keeps this subtraction from wrapping below zero.
        if (length > bytes.size() - at - 12) return false;
        const bool end = std::equal(bytes.begin() + static_cast<std::ptrdiff_t>(at + 4),
                                    bytes.begin() + static_cast<std::ptrdiff_t>(at + 8), "IEND");
        // Bytes after the end chunk are not looked at.
        if (end) return true;
        at += 12 + static_cast<std::size_t>(length);
    }
    // The bytes ran out before an end chunk, so a truncated PNG is refused here.
    return false;
}

} // namespace

bool IsDecodableImageFormat(std::span<const std::uint8_t> fileBytes) {
    return StartsWith(fileBytes, PNG_SIGNATURE) || StartsWith(fileBytes, JPEG_SIGNATURE);
}

std::optional<Image> DecodeImage(std::span<const std::uint8_t> fileBytes) {
    // Only the formats the game ships and downloads: the other decoders are not for outside bytes.
    if (!IsDecodableImageFormat(fileBytes) || fileBytes.size() > static_cast<std::size_t>(INT_MAX))
        return std::nullopt;
    if (StartsWith(fileBytes, PNG_SIGNATURE) && !PngChunksFit(fileBytes)) return std::nullopt;
    // Lossless, because sizes above INT_MAX were refused above.
    const auto size = static_cast<int>(fileBytes.size());
    int width = 0;
    int height = 0;
    int channels = 0;
    // The header's size first: a few bytes may claim gigabytes of pixels.
    if (stbi_info_from_memory(fileBytes.data(), size, &width, &height, &channels) == 0) return std::nullopt;
    // Both caps matter: 8192 x 2048 is exactly at the pixel cap and passes, while 8192 x 4096 has
    // legal sides but too many pixels.
    if (width <= 0 || height <= 0 || width > MAX_IMAGE_SIDE || height > MAX_IMAGE_SIDE ||
        static_cast<std::int64_t>(width) * height > MAX_IMAGE_PIXELS)
        return std::nullopt;
    // The final 4 asks for RGBA whatever the file holds; channels still receives the file's own
    // count.
    stbi_uc* pixels = stbi_load_from_memory(fileBytes.data(), size, &width, &height, &channels, 4);
    if (pixels == nullptr) return std::nullopt;
    Image image;
    image.width = width;
    image.height = height;
    image.rgba.assign(pixels,
                      pixels + static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    stbi_image_free(pixels);
    if (!image.Valid()) return std::nullopt;
    return image;
}

std::optional<std::vector<std::uint8_t>> EncodePng(const Image& image) {
    if (!image.Valid()) return std::nullopt;
    std::vector<std::uint8_t> encoded;
    // Captures nothing, so it converts to the plain function pointer stb takes; the vector travels
    // through context. It appends, so output may arrive in several pieces.
    const auto append = [](void* context, void* data, int size) {
        auto* out = static_cast<std::vector<std::uint8_t>*>(context);
        out->insert(out->end(), static_cast<const std::uint8_t*>(data),
                    static_cast<const std::uint8_t*>(data) + size);
    };
    if (stbi_write_png_to_func(append, &encoded, image.width, image.height, 4, image.rgba.data(),
                               image.width * 4) == 0)
        return std::nullopt;
    return encoded;
}

bool SavePng(const Image& image, const std::string& path) {
    if (path.empty()) return false;
    const std::optional<std::vector<std::uint8_t>> encoded = EncodePng(image);
    if (!encoded) return false;

    // In the same directory as path, so the rename stays on one filesystem.
    const std::string temporary = path + ".part";
    {
        // The inner scope closes the file before it is renamed.
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        if (!file) return false;
        file.write(reinterpret_cast<const char*>(encoded->data()),
                   static_cast<std::streamsize>(encoded->size()));
        if (!file) {
            file.close();
            std::remove(temporary.c_str());
            return false;
        }
    }
    std::error_code error;
    // The error_code overload reports failure as a value instead of throwing, so the temporary can
    // be removed.
    std::filesystem::rename(temporary, path, error);
    if (error) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

} // namespace eng

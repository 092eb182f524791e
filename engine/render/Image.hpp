// RGBA8 pixels in memory, decoded from image file bytes (PNG or JPEG) or read back from a frame, and
// written out as PNG. Needs stb_image / stb_image_write; no GL.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <glm/vec4.hpp>

namespace eng {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba; // rows top to bottom, 4 bytes per pixel

    [[nodiscard]] bool Valid() const {
        return width > 0 && height > 0 &&
               rgba.size() == static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
    }
    // Pixel at column x, row y counted from the top; transparent black outside the image.
    [[nodiscard]] glm::u8vec4 Pixel(int x, int y) const;
};

// Larger images are refused before any pixel is decoded (64 MB of RGBA at most).
inline constexpr int MAX_IMAGE_SIDE = 8192;
inline constexpr std::int64_t MAX_IMAGE_PIXELS = std::int64_t{4096} * 4096;

// Whether the bytes start with a PNG or JPEG signature, the only formats DecodeImage reads.
[[nodiscard]] bool IsDecodableImageFormat(std::span<const std::uint8_t> fileBytes);
// PNG or JPEG bytes to RGBA; none for any other format, a size of 0 or above the caps, or bad data.
[[nodiscard]] std::optional<Image> DecodeImage(std::span<const std::uint8_t> fileBytes);

// The PNG file bytes; none for an invalid image.
[[nodiscard]] std::optional<std::vector<std::uint8_t>> EncodePng(const Image& image);

// Writes to a temporary name first, so a crash never leaves a half-written file at path.
[[nodiscard]] bool SavePng(const Image& image, const std::string& path);

} // namespace eng

/*
 * Checks that DecodeImage accepts PNG and JPEG bytes and returns nothing for other formats, broken
 * files and images over the size limits. Good files are encoded in memory by stb's writers, which
 * hand their output to Append. Broken PNGs are put together by hand: PngHeader makes the start of
 * a file, and WithChunk adds the start of one more chunk to it.
 */
#include "engine/render/Image.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include <stb_image_write.h>

namespace eng {
namespace {

using Bytes = std::vector<std::uint8_t>;

// stb may call this several times for one file, so it adds to the bytes already there. `context`
// is the Bytes object passed to the writer.
void Append(void* context, void* data, int size) {
    auto* out = static_cast<Bytes*>(context);
    out->insert(out->end(), static_cast<const std::uint8_t*>(data),
                static_cast<const std::uint8_t*>(data) + size);
}

Bytes Text(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

// A PNG signature and header chunk claiming the given size, with no pixels after it.
Bytes PngHeader(std::uint32_t width, std::uint32_t height) {
    // The 13 is the length of the header's data. Both sides go in high byte first, so 5000
    // (0x1388) becomes 0, 0, 0x13, 0x88.
    Bytes bytes = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    for (const std::uint32_t side : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes.push_back(static_cast<std::uint8_t>(side >> shift));
    // Five more header bytes complete the 13, and four zeros take the place of the checksum.
    bytes.insert(bytes.end(), {8, 6, 0, 0, 0, 0, 0, 0, 0});
    return bytes;
}

// `bytes` followed by a chunk header claiming `length` bytes, with nothing after it.
Bytes WithChunk(Bytes bytes, std::uint32_t length, const char* type) {
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.push_back(static_cast<std::uint8_t>(length >> shift));
    // Copies exactly four characters and no terminator, so `type` must have at least four.
    bytes.insert(bytes.end(), type, type + 4);
    bytes.insert(bytes.end(), {0, 0, 0, 0});
    return bytes;
}

TEST(DecodeImage, PngAndJpegDecodeToTheirSize) {
    const std::vector<std::uint8_t> pixels(3 * 2 * 4, 200);
    Bytes png;
    ASSERT_NE(stbi_write_png_to_func(Append, &png, 3, 2, 4, pixels.data(), 3 * 4), 0);
    Bytes jpeg;
    ASSERT_NE(stbi_write_jpg_to_func(Append, &jpeg, 3, 2, 4, pixels.data(), 90), 0);
    for (const Bytes* file : {&png, &jpeg}) {
        const std::optional<Image> image = DecodeImage(*file);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->width, 3);
        EXPECT_EQ(image->height, 2);
        EXPECT_TRUE(image->Valid());
    }
    // PNG keeps pixels exactly, while JPEG is lossy and drops alpha, so the pixel comparison
    // covers the PNG alone.
    EXPECT_EQ(DecodeImage(png)->rgba, pixels);
}

TEST(DecodeImage, OtherFormatsOversizedAndEmptyImagesFail) {
    // The BMP and TGA are complete 1x1 files, so they are refused for their format and not for
    // damage.
    Bytes bmp;
    const std::vector<std::uint8_t> pixel(4, 1);
    ASSERT_NE(stbi_write_bmp_to_func(Append, &bmp, 1, 1, 4, pixel.data()), 0);
    Bytes tga;
    ASSERT_NE(stbi_write_tga_to_func(Append, &tga, 1, 1, 4, pixel.data()), 0);
    const struct {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"nothing", {}},
        {"a 16-bit PPM shorter than its header says", Text("P63 2\n552\n")},
        {"a PPM claiming a huge image", Text("P6\n30000 30000\n255\n")},
        {"a TGA claiming a huge image",
         {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 32, 0, 0}},
        {"a well-formed BMP", bmp},
        {"a well-formed TGA", tga},
        {"a GIF header", Text("GIF89a\x01\x00\x01\x00")},
        {"a PNG signature alone", {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}},
        {"a PNG of width 0", PngHeader(0, 10)},
        {"a PNG wider than the cap", PngHeader(MAX_IMAGE_SIDE + 1, 1)},
        {"a PNG with more pixels than the cap", PngHeader(5000, 5000)},
        {"a PNG header without pixels", PngHeader(2, 2)},
        {"a PNG chunk longer than the file", WithChunk(PngHeader(2, 2), 0x7FFFFFF0u, "IDAT")},
        {"a PNG without its end chunk", WithChunk(PngHeader(2, 2), 0, "IDAT")},
        {"a JPEG signature and garbage", {0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F', 0, 1, 2, 3}},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(DecodeImage(c.bytes)) << c.name;
}

} // namespace
} // namespace eng

// Image bytes as a download or a web-image cache file hands them to the decoder: only PNG and JPEG
// within the size cap decode, and a decoded image encodes to a PNG that decodes to the same pixels.
#include "engine/render/Image.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <span>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> bytes(data, size);
    const std::optional<eng::Image> image = eng::DecodeImage(bytes);
    if (!image) return 0;
    if (!eng::IsDecodableImageFormat(bytes) || !image->Valid() || image->width > eng::MAX_IMAGE_SIDE ||
        image->height > eng::MAX_IMAGE_SIDE)
        std::abort();
    const std::optional<std::vector<uint8_t>> png = eng::EncodePng(*image);
    if (!png) std::abort();
    const std::optional<eng::Image> again = eng::DecodeImage(*png);
    if (!again || again->width != image->width || again->height != image->height ||
        again->rgba != image->rgba)
        std::abort();
    return 0;
}

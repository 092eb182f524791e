#include "engine/render/Image.hpp"

#include <climits>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include <stb_image.h>
#include <stb_image_write.h>

namespace eng {

glm::u8vec4 Image::Pixel(int x, int y) const {
    if (!Valid() || x < 0 || y < 0 || x >= width || y >= height) return glm::u8vec4{0};
    const std::size_t at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + x) * 4;
    return {rgba[at], rgba[at + 1], rgba[at + 2], rgba[at + 3]};
}

std::optional<Image> DecodeImage(std::span<const std::uint8_t> fileBytes) {
    if (fileBytes.empty() || fileBytes.size() > static_cast<std::size_t>(INT_MAX)) return std::nullopt;
    int width = 0;
    int height = 0;
    int channels = 0;
    stbi_uc* pixels = stbi_load_from_memory(fileBytes.data(), static_cast<int>(fileBytes.size()), &width,
                                            &height, &channels, 4);
    if (pixels == nullptr) return std::nullopt;
    Image image;
    image.width = width;
    image.height = height;
    image.rgba.assign(pixels,
                      pixels + static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    stbi_image_free(pixels);
    return image;
}

bool SavePng(const Image& image, const std::string& path) {
    if (!image.Valid() || path.empty()) return false;
    std::vector<char> encoded;
    const auto append = [](void* context, void* data, int size) {
        auto* out = static_cast<std::vector<char>*>(context);
        out->insert(out->end(), static_cast<const char*>(data), static_cast<const char*>(data) + size);
    };
    if (stbi_write_png_to_func(append, &encoded, image.width, image.height, 4, image.rgba.data(),
                               image.width * 4) == 0)
        return false;

    const std::string temporary = path + ".part";
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        if (!file) return false;
        file.write(encoded.data(), static_cast<std::streamsize>(encoded.size()));
        if (!file) {
            file.close();
            std::remove(temporary.c_str());
            return false;
        }
    }
    std::error_code error;
    std::filesystem::rename(temporary, path, error);
    if (error) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

} // namespace eng

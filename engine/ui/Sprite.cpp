/*
 * Builds sprites from decoded images, file bytes or an existing texture; file bytes are decoded
 * and then take the image path, so pixels end up in one shared constant image.
 */
#include "engine/ui/Sprite.hpp"

#include <utility>

#include <glm/common.hpp>

namespace eng {

Sprite Sprite::FromImage(Image image, std::string name) {
    Sprite sprite;
    sprite.m_name = std::move(name);
    if (image.Valid()) {
        // The size is read before the move below gives the image away.
        sprite.m_size = {image.width, image.height};
        sprite.m_pixels = std::make_shared<const Image>(std::move(image));
    }
    return sprite;
}

std::optional<Sprite> Sprite::FromFileBytes(std::span<const std::uint8_t> bytes, std::string name) {
    std::optional<Image> image = DecodeImage(bytes);
    if (!image || !image->Valid()) return std::nullopt;
    return FromImage(std::move(*image), std::move(name));
}

Sprite Sprite::FromTexture(TextureId texture, glm::ivec2 size, std::string name) {
    Sprite sprite;
    sprite.m_texture = texture;
    // Negative sides become 0.
    sprite.m_size = glm::max(size, glm::ivec2{0});
    sprite.m_name = std::move(name);
    return sprite;
}

} // namespace eng

// A picture for UI images: decoded pixels shared by every image that shows them (uploaded by the painter
// when first drawn), or a texture the renderer already owns (video frames). Cheap to copy. Needs eng_render
// (Image, TextureId) and no GL.
#pragma once

#include "engine/render/Image.hpp"
#include "engine/render/Texture.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include <glm/vec2.hpp>

namespace eng {

class Sprite {
public:
    // Invalid images give a sprite with no pixels (it draws as its tint).
    [[nodiscard]] static Sprite FromImage(Image image, std::string name = {});
    // PNG, JPEG, ... file bytes; none when they do not decode.
    [[nodiscard]] static std::optional<Sprite> FromFileBytes(std::span<const std::uint8_t> bytes,
                                                             std::string name = {});
    [[nodiscard]] static Sprite FromTexture(TextureId texture, glm::ivec2 size, std::string name = {});

    [[nodiscard]] const std::string& Name() const noexcept { return m_name; }
    // Pixel size (0, 0 when it has neither pixels nor a texture size).
    [[nodiscard]] glm::ivec2 Size() const noexcept { return m_size; }
    [[nodiscard]] const std::shared_ptr<const Image>& Pixels() const noexcept { return m_pixels; }
    [[nodiscard]] TextureId Texture() const noexcept { return m_texture; }

    // Same pixels or texture.
    friend bool operator==(const Sprite& a, const Sprite& b) noexcept {
        return a.m_pixels == b.m_pixels && a.m_texture == b.m_texture;
    }

private:
    std::shared_ptr<const Image> m_pixels;
    TextureId m_texture;
    glm::ivec2 m_size{0};
    std::string m_name;
};

} // namespace eng

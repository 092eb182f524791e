// The renderer's textures behind generation-checked handles. GL names of destroyed textures are freed
// only after the frame that may still draw them.
#pragma once

#include "engine/render/Image.hpp"
#include "engine/render/Texture.hpp"
#include "engine/render/detail/GlFunctions.hpp"

#include <optional>
#include <vector>

#include <glm/vec2.hpp>

namespace eng::detail {

class TextureTable {
public:
    void Init(const GlFunctions& gl);
    void Release();

    [[nodiscard]] TextureId Create(const Image& image, TextureOptions options);
    [[nodiscard]] bool Update(TextureId id, const Image& image);
    void Destroy(TextureId id);
    // 0 when the handle is empty or stale.
    [[nodiscard]] GLuint Resolve(TextureId id) const;
    [[nodiscard]] std::optional<glm::ivec2> Size(TextureId id) const;
    void FlushDestroyed();

private:
    struct Slot {
        GLuint name = 0;
        int width = 0;
        int height = 0;
        std::uint32_t generation = 1;
        bool alive = false;
    };

    [[nodiscard]] const Slot* Find(TextureId id) const;

    const GlFunctions* m_gl = nullptr;
    GLint m_maxSize = 0;
    std::vector<Slot> m_slots;
    std::vector<std::uint32_t> m_free;
    std::vector<GLuint> m_destroyed;
};

} // namespace eng::detail

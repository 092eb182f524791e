// The 2D overlay: textured, tinted triangles in pixel space (y up) drawn in submission order. Consecutive
// draws that share a texture and clip rectangle become one draw call.
#pragma once

#include "engine/render/Colour.hpp"
#include "engine/render/FrameStats.hpp"
#include "engine/render/PixelRect.hpp"
#include "engine/render/detail/GlFunctions.hpp"
#include "engine/render/detail/GlProgram.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

namespace eng::detail {

struct OverlayVertex {
    glm::vec2 position{0.0f};
    glm::vec2 uv{0.0f};
    std::array<std::uint8_t, 4> colour{};
};

class OverlayPass {
public:
    [[nodiscard]] bool Init(const GlFunctions& gl, std::string& error);
    void Release();

    void Begin(int width, int height);
    void SetClip(std::optional<PixelRect> clip);
    // Corners counter-clockwise from bottom left, each with its uv.
    void AddQuad(GLuint texture, const std::array<glm::vec2, 4>& corners, const std::array<glm::vec2, 4>& uvs,
                 Colour colour);
    void AddTriangles(GLuint texture, std::span<const glm::vec2> positions, std::span<const glm::vec2> uvs,
                      Colour colour);

    void Draw(FrameStats& stats);

private:
    struct Batch {
        GLuint texture = 0;
        int clip = -1; // index into m_clips, -1 for none
        std::size_t first = 0;
        std::size_t count = 0;
    };

    void Push(GLuint texture, glm::vec2 position, glm::vec2 uv, std::array<std::uint8_t, 4> colour);

    const GlFunctions* m_gl = nullptr;
    GlProgram m_program;
    GLuint m_vao = 0;
    GLuint m_buffer = 0;
    int m_width = 1;
    int m_height = 1;
    int m_clip = -1;
    std::vector<PixelRect> m_clips;
    std::vector<OverlayVertex> m_vertices;
    std::vector<Batch> m_batches;
};

} // namespace eng::detail

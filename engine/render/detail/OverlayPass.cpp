/*
 * Collects 2D triangles on the CPU and draws them in call order with few draw calls. Begin empties
 * the lists, SetClip and the Add methods record into them, and Draw uploads all vertices at once
 * and issues one call per batch. A batch is a run of neighbouring vertices sharing a texture and a
 * clip, where clip is an index into m_clips or -1 for none.
 */
#include "engine/render/detail/OverlayPass.hpp"

#include "engine/render/detail/Shaders.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

namespace eng::detail {
namespace {

// With a buffer bound, GL reads the attribute pointer argument as a byte offset into it.
const void* Offset(std::uintptr_t bytes) {
    return reinterpret_cast<const void*>(bytes);
}

std::array<std::uint8_t, 4> Pack(Colour colour) {
    std::array<std::uint8_t, 4> packed{};
    for (int i = 0; i < 4; ++i) {
        // NaN would slip through clamp, so non-finite channels become 0. A channel of 0.5 gives
        // 127.5, which rounds to 128.
        const float channel = std::isfinite(colour[i]) ? std::clamp(colour[i], 0.0f, 1.0f) : 0.0f;
        packed[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(std::lround(channel * 255.0f));
    }
    return packed;
}

} // namespace

bool OverlayPass::Init(const GlFunctions& gl, std::string& error) {
    m_gl = &gl;
    if (!m_program.Build(gl, OVERLAY_VERTEX, OVERLAY_FRAGMENT, error)) return false;
    gl.GenVertexArrays(1, &m_vao);
    gl.BindVertexArray(m_vao);
    gl.GenBuffers(1, &m_buffer);
    gl.BindBuffer(GL_ARRAY_BUFFER, m_buffer);
    gl.EnableVertexAttribArray(0);
    gl.VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(OverlayVertex),
                           Offset(offsetof(OverlayVertex, position)));
    gl.EnableVertexAttribArray(1);
    gl.VertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(OverlayVertex),
                           Offset(offsetof(OverlayVertex, uv)));
    gl.EnableVertexAttribArray(2);
    // Normalised, so the shader sees bytes 0 to 255 as 0 to 1.
    gl.VertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(OverlayVertex),
                           Offset(offsetof(OverlayVertex, colour)));
    gl.BindVertexArray(0);
    return true;
}

void OverlayPass::Release() {
    if (m_gl == nullptr) return;
    m_program.Release(*m_gl);
    m_gl->DeleteBuffers(1, &m_buffer);
    m_gl->DeleteVertexArrays(1, &m_vao);
    m_gl = nullptr;
}

void OverlayPass::Begin(int width, int height) {
    m_width = width;
    m_height = height;
    m_clip = -1;
    m_clips.clear();
    m_vertices.clear();
    m_batches.clear();
}

void OverlayPass::SetClip(std::optional<PixelRect> clip) {
    if (!clip) {
        m_clip = -1;
        return;
    }
    // Earlier clips are kept, because batches already recorded still refer to them by index.
    m_clips.push_back(*clip);
    m_clip = static_cast<int>(m_clips.size()) - 1;
}

void OverlayPass::Push(GLuint texture, glm::vec2 position, glm::vec2 uv, std::array<std::uint8_t, 4> colour) {
    // Only the last batch can grow, which preserves paint order: textures A, A, B make two
    // batches, but A, B, A make three.
    if (m_batches.empty() || m_batches.back().texture != texture || m_batches.back().clip != m_clip)
        m_batches.push_back({texture, m_clip, m_vertices.size(), 0});
    m_vertices.push_back({position, uv, colour});
    ++m_batches.back().count;
}

void OverlayPass::AddQuad(GLuint texture, const std::array<glm::vec2, 4>& corners,
                          const std::array<glm::vec2, 4>& uvs, Colour colour) {
    const auto packed = Pack(colour);
    // Tests the packed alpha, so anything that rounds to 0, such as 0.001, is dropped before it
    // costs vertices.
    if (packed[3] == 0) return;
    // Two triangles sharing the diagonal from corner 0 to corner 2, so corners must be given in
    // order around the quad.
    for (const std::size_t i : {0u, 1u, 2u, 0u, 2u, 3u})
        Push(texture, corners[i], uvs[i], packed);
}

void OverlayPass::AddTriangles(GLuint texture, std::span<const glm::vec2> positions,
                               std::span<const glm::vec2> uvs, Colour colour) {
    const auto packed = Pack(colour);
    if (packed[3] == 0 || positions.size() != uvs.size()) return;
    // One or two positions left over after the last full triangle are ignored.
    for (std::size_t i = 0; i + 2 < positions.size(); i += 3)
        for (std::size_t k = i; k < i + 3; ++k)
            Push(texture, positions[k], uvs[k], packed);
}

void OverlayPass::Draw(FrameStats& stats) {
    if (m_vertices.empty()) return;
    const GlFunctions& gl = *m_gl;
    gl.Disable(GL_DEPTH_TEST);
    gl.Disable(GL_CULL_FACE);
    gl.DepthMask(GL_FALSE);
    gl.Enable(GL_BLEND);
    // Colour blends by source alpha, while alpha itself uses a source factor of one, so it
    // accumulates coverage instead of being multiplied by itself.
    gl.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);

    gl.UseProgram(m_program.Id());
    // Maps pixels directly to clip space with the origin at the bottom left.
    const glm::mat4 projection =
        glm::ortho(0.0f, static_cast<float>(m_width), 0.0f, static_cast<float>(m_height), -1.0f, 1.0f);
    gl.UniformMatrix4fv(m_program.Uniform(gl, "uProjection"), 1, GL_FALSE, glm::value_ptr(projection));
    gl.Uniform1i(m_program.Uniform(gl, "uTexture"), 0);
    gl.ActiveTexture(GL_TEXTURE0);

    gl.BindVertexArray(m_vao);
    gl.BindBuffer(GL_ARRAY_BUFFER, m_buffer);
    gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_vertices.size() * sizeof(OverlayVertex)),
                  m_vertices.data(), GL_STREAM_DRAW);

    // Matches neither -1 nor an index, so the first batch always sets the scissor state.
    int boundClip = -2;
    for (const Batch& batch : m_batches) {
        if (batch.clip != boundClip) {
            boundClip = batch.clip;
            if (batch.clip < 0) {
                gl.Disable(GL_SCISSOR_TEST);
            } else {
                const PixelRect& clip = m_clips[static_cast<std::size_t>(batch.clip)];
                // Rounds outwards so partly covered pixels stay visible: a clip from 10.4 to 20.2
                // starts at 10, ends at 21 and is 11 wide. A clip wholly outside the frame ends up
                // with size 0, as GL rejects negative sizes.
                const auto x0 = static_cast<GLint>(std::floor(std::max(clip.x, 0.0f)));
                const auto y0 = static_cast<GLint>(std::floor(std::max(clip.y, 0.0f)));
                const auto x1 = static_cast<GLint>(
                    std::ceil(std::clamp(clip.Right(), 0.0f, static_cast<float>(m_width))));
                const auto y1 =
                    static_cast<GLint>(std::ceil(std::clamp(clip.Top(), 0.0f, static_cast<float>(m_height))));
                gl.Enable(GL_SCISSOR_TEST);
                gl.Scissor(x0, y0, std::max(x1 - x0, 0), std::max(y1 - y0, 0));
            }
        }
        gl.BindTexture(GL_TEXTURE_2D, batch.texture);
        gl.DrawArrays(GL_TRIANGLES, static_cast<GLint>(batch.first), static_cast<GLsizei>(batch.count));
        ++stats.drawCalls;
    }
    // Scissor and depth mask also limit clears, so both are put back for whatever is drawn next.
    gl.Disable(GL_SCISSOR_TEST);
    gl.DepthMask(GL_TRUE);
    gl.BindVertexArray(0);
}

} // namespace eng::detail

// Draws frames: lit primitive meshes with an optional shadow map from one directional light, blob shadows
// and lines, then a 2D overlay (rects, images, text) on top, batched and submitted at EndFrame.
// Needs a current OpenGL 3.3 core context (see Window); call from the thread that owns it.
#pragma once

#include "engine/render/Colour.hpp"
#include "engine/render/Font.hpp"
#include "engine/render/FrameStats.hpp"
#include "engine/render/GlLoader.hpp"
#include "engine/render/Image.hpp"
#include "engine/render/Material.hpp"
#include "engine/render/PixelRect.hpp"
#include "engine/render/PrimitiveMesh.hpp"
#include "engine/render/Texture.hpp"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace eng {

enum class FillMethod : std::uint8_t {
    Horizontal, // from the left edge
    Vertical,   // from the bottom edge
    Radial,     // clockwise from twelve o'clock
};

struct TextStyle {
    float size = 24.0f; // pixels per em
    Colour colour{1.0f};
    HorizontalAlign horizontal = HorizontalAlign::Left;
    VerticalAlign vertical = VerticalAlign::Top;
    bool wrap = true; // only for text in a rectangle
};

class Renderer {
public:
    struct CreateResult {
        std::unique_ptr<Renderer> renderer; // null on failure
        std::string error;
    };
    // The context must stay current for the renderer's lifetime; the default font is loaded here.
    [[nodiscard]] static CreateResult Create(GlProcLoader loader);

    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Draws between BeginFrame and EndFrame are recorded; outside a frame they are ignored.
    void BeginFrame(int width, int height, Colour clear);
    void EndFrame();

    void SetCamera(const glm::mat4& view, const glm::mat4& projection);
    void SetLight(const DirectionalLight& light);
    void DrawMesh(PrimitiveMesh mesh, const glm::mat4& model, const Material& material);
    // A soft dark disc lying on the ground (XZ) at centre.
    void DrawBlobShadow(glm::vec3 centre, float radius, float opacity = 0.5f);
    // width 0 draws a one-pixel line; a positive width is in world units, facing the camera.
    void DrawLine(glm::vec3 from, glm::vec3 to, Colour colour, float width = 0.0f);

    // Overlay draws in pixels, y up, in call order. The clip applies to the draws that follow it.
    void SetOverlayClip(std::optional<PixelRect> clip);
    void DrawRect(const PixelRect& rect, Colour colour);
    // An empty or destroyed texture draws the tint alone.
    void DrawImage(const PixelRect& rect, TextureId texture, Colour tint, float fill = 1.0f,
                   FillMethod method = FillMethod::Horizontal);
    void DrawText(std::string_view utf8, const PixelRect& rect, const TextStyle& style);
    // Text with no box: the alignment says which side of the anchor it sits on; never wraps.
    void DrawText(std::string_view utf8, glm::vec2 anchor, const TextStyle& style);
    // maxWidth > 0 wraps at spaces the way DrawText does in a box that wide.
    [[nodiscard]] glm::vec2 MeasureText(std::string_view utf8, float size, float maxWidth = 0.0f) const;
    // Replaces the default font; null keeps the current one.
    void SetFont(std::shared_ptr<Font> font);

    [[nodiscard]] TextureId CreateTexture(const Image& image, TextureOptions options = {});
    // Same size only (video frames and the like).
    [[nodiscard]] bool UpdateTexture(TextureId texture, const Image& image);
    void DestroyTexture(TextureId texture);
    [[nodiscard]] std::optional<glm::ivec2> TextureSize(TextureId texture) const;

    // The last finished frame, top row first; empty before the first EndFrame.
    [[nodiscard]] Image ReadPixels() const;
    [[nodiscard]] FrameStats LastFrameStats() const;

private:
    struct Impl;
    explicit Renderer(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_impl;
};

} // namespace eng

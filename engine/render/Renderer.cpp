/*
 * Gathers a frame's meshes, lines, images and text into a scene pass and an overlay pass, then
 * draws both into its own target and presents it. BeginFrame resets the passes, draw calls add to
 * them and do nothing outside a frame, and EndFrame does the GL drawing. Text is rasterised into
 * the font's CPU pages while it is queued, and those pages reach the GPU in EndFrame. Textures
 * dropped during a frame keep their GL names until it has been drawn, because queued quads may
 * still refer to them.
 */
#include "engine/render/Renderer.hpp"

#include "engine/render/detail/FrameTarget.hpp"
#include "engine/render/detail/GlFunctions.hpp"
#include "engine/render/detail/OverlayPass.hpp"
#include "engine/render/detail/ScenePass.hpp"
#include "engine/render/detail/TextureTable.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace eng {
namespace {

// A NaN or infinity here would otherwise spread into the vertex positions.
bool Finite(const PixelRect& rect) {
    return std::isfinite(rect.x) && std::isfinite(rect.y) && std::isfinite(rect.width) &&
           std::isfinite(rect.height);
}

bool Finite(glm::vec2 point) {
    return std::isfinite(point.x) && std::isfinite(point.y);
}

// The point where a ray from the centre of the square [-1, 1]^2, clockwise from straight up, leaves it.
glm::vec2 SquareEdge(float angle) {
    const glm::vec2 direction{std::sin(angle), std::cos(angle)};
    // Scales the longer component to 1: at 45 degrees (0.71, 0.71) becomes the corner (1, 1). The
    // divisor is at least about 0.71, so it can't be zero.
    return direction / std::max(std::abs(direction.x), std::abs(direction.y));
}

} // namespace

struct Renderer::Impl {
    detail::GlFunctions gl;
    detail::FrameTarget target;
    detail::ScenePass scene;
    detail::OverlayPass overlay;
    detail::TextureTable textures;
    GLuint white = 0;

    std::shared_ptr<Font> font;
    // Indexed by font page number, in step with pageVersions; 0 marks a page with no texture yet.
    std::vector<GLuint> pageTextures;
    std::vector<std::uint64_t> pageVersions; // what each GL page holds
    // Names to delete once no queued quad can use them.
    std::vector<GLuint> retiredPages;
    // Scratch space for DrawText, kept between calls to reuse its memory.
    std::vector<GlyphQuad> glyphs;

    // Set by BeginFrame only if the target could be sized; draw calls test it.
    bool inFrame = false;
    // Turns true at the first finished frame and stays so; ReadPixels depends on it.
    bool hasFrame = false;
    Colour clear{0.0f, 0.0f, 0.0f, 1.0f};
    FrameStats stats;
    // Copied at the end of a frame, so readers get whole totals while stats is being filled.
    FrameStats lastStats;

    // Makes the GL name and its sampling state on first use but gives it no pixels. The stored
    // version stays 0 until UploadPages sees a page with a newer one and fills the texture.
    GLuint PageTexture(int page) {
        const auto index = static_cast<std::size_t>(page);
        // Pages may be asked for in any order; slots skipped over are filled with 0.
        if (index >= pageTextures.size()) {
            pageTextures.resize(index + 1, 0);
            pageVersions.resize(index + 1, 0);
        }
        if (pageTextures[index] == 0) {
            gl.GenTextures(1, &pageTextures[index]);
            gl.BindTexture(GL_TEXTURE_2D, pageTextures[index]);
            gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            // Coverage becomes alpha under white, so text tints like any image.
            gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_R, GL_ONE);
            gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_G, GL_ONE);
            gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_B, GL_ONE);
            gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, GL_RED);
        }
        return pageTextures[index];
    }

    void UploadPages() {
        if (!font) return;
        // Coverage rows are packed at one byte a pixel. GL's default alignment of 4 would misread
        // pages whose width is not a multiple of 4.
        gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
        for (std::size_t i = 0; i < pageTextures.size(); ++i) {
            const FontPage& page = font->Page(static_cast<int>(i));
            if (pageTextures[i] == 0 || pageVersions[i] == page.version || page.coverage.empty()) continue;
            gl.BindTexture(GL_TEXTURE_2D, pageTextures[i]);
            // Sends the whole page, so however many glyphs were added since the last upload, it
            // costs one call.
            gl.TexImage2D(GL_TEXTURE_2D, 0, GL_R8, page.width, page.height, 0, GL_RED, GL_UNSIGNED_BYTE,
                          page.coverage.data());
            pageVersions[i] = page.version;
        }
    }

    // Needs the GL context to be current. Create also calls this after a partial setup, when white
    // may still be 0.
    void Release() {
        scene.Release();
        overlay.Release();
        textures.Release();
        target.Release();
        retiredPages.insert(retiredPages.end(), pageTextures.begin(), pageTextures.end());
        retiredPages.push_back(white);
        DeleteRetired();
    }

    void DeleteRetired() {
        // Zeros come from page slots that never got a texture, or from a setup that stopped before
        // white was made.
        std::erase(retiredPages, 0u);
        if (!retiredPages.empty())
            gl.DeleteTextures(static_cast<GLsizei>(retiredPages.size()), retiredPages.data());
        retiredPages.clear();
    }
};

Renderer::Renderer(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}

// The context must outlive the renderer, since GL objects are deleted here.
Renderer::~Renderer() {
    m_impl->Release();
}

Renderer::CreateResult Renderer::Create(GlProcLoader loader) {
    auto impl = std::make_unique<Impl>();
    detail::GlFunctions& gl = impl->gl;
    // Comes first because no GL function can be called until its pointer is loaded.
    if (const std::string missing = gl.Load(loader); !missing.empty())
        return {nullptr, "OpenGL functions not found: " + missing};
    GLint major = 0;
    GLint minor = 0;
    gl.GetIntegerv(GL_MAJOR_VERSION, &major);
    gl.GetIntegerv(GL_MINOR_VERSION, &minor);
    // Joins the two numbers for one comparison: 3.3 becomes 33 and passes, 3.2 becomes 32 and is
    // refused.
    if (major * 10 + minor < 33) return {nullptr, "OpenGL 3.3 core needed"};

    std::string error;
    impl->target.Init(gl);
    impl->textures.Init(gl);
    if (!impl->scene.Init(gl, error) || !impl->overlay.Init(gl, error)) {
        // No Renderer exists yet whose destructor would do this, so failures after setup has begun
        // release by hand.
        impl->Release();
        return {nullptr, error};
    }
    // White multiplied by a tint is the tint itself, so plain rects can take the same path as
    // images.
    const std::uint8_t whitePixel[4] = {255, 255, 255, 255};
    gl.GenTextures(1, &impl->white);
    gl.BindTexture(GL_TEXTURE_2D, impl->white);
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, whitePixel);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // GL keeps its error flag until asked, so one check here covers the setup calls above.
    if (const GLenum glError = gl.GetError(); glError != GL_NO_ERROR) {
        impl->Release();
        return {nullptr, "OpenGL error " + std::to_string(glError) + " while setting up"};
    }
    // A null font is not a failure: text then draws nothing and measures zero until SetFont
    // supplies one.
    impl->font = Font::LoadFile(DEFAULT_FONT_PATH);
    return {std::unique_ptr<Renderer>(new Renderer(std::move(impl))), {}};
}

void Renderer::BeginFrame(int width, int height, Colour clear) {
    Impl& r = *m_impl;
    // If the target can't be sized, the frame never starts: draw calls are ignored and EndFrame
    // returns at once.
    r.inFrame = r.target.Resize(width, height);
    r.clear = clear;
    r.stats = {};
    r.scene.Begin();
    r.overlay.Begin(r.target.Width(), r.target.Height());
}

void Renderer::EndFrame() {
    Impl& r = *m_impl;
    if (!r.inFrame) return;
    r.inFrame = false;
    detail::GlFunctions& gl = r.gl;
    // Must follow the last DrawText, which may add glyphs, and come before the overlay samples the
    // pages.
    r.UploadPages();
    gl.BindFramebuffer(GL_FRAMEBUFFER, r.target.Framebuffer());
    gl.Viewport(0, 0, r.target.Width(), r.target.Height());
    // Clearing obeys the scissor and the write masks, so state left by earlier drawing could keep
    // parts of the old frame.
    gl.Disable(GL_SCISSOR_TEST);
    gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    gl.DepthMask(GL_TRUE);
    const Colour clear = glm::clamp(r.clear, Colour{0.0f}, Colour{1.0f});
    gl.ClearColor(clear.r, clear.g, clear.b, clear.a);
    gl.ClearDepth(1.0);
    gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    r.scene.Draw(r.target.Framebuffer(), r.target.Width(), r.target.Height(), r.stats);
    // After the scene, so the overlay lands on top of it.
    r.overlay.Draw(r.stats);
    r.target.PresentToWindow();
    // The queued quads have been drawn, so the textures they named can go.
    r.textures.FlushDestroyed();
    r.DeleteRetired();
    r.lastStats = r.stats;
    r.hasFrame = true;
}

// Passed on even outside a frame, unlike the draw calls below.
void Renderer::SetCamera(const glm::mat4& view, const glm::mat4& projection) {
    m_impl->scene.SetCamera(view, projection);
}

void Renderer::SetLight(const DirectionalLight& light) {
    m_impl->scene.SetLight(light);
}

void Renderer::DrawMesh(PrimitiveMesh mesh, const glm::mat4& model, const Material& material) {
    if (m_impl->inFrame) m_impl->scene.AddMesh(mesh, model, material);
}

void Renderer::DrawBlobShadow(glm::vec3 centre, float radius, float opacity) {
    if (m_impl->inFrame) m_impl->scene.AddBlob(centre, radius, opacity);
}

void Renderer::DrawLine(glm::vec3 from, glm::vec3 to, Colour colour, float width) {
    if (m_impl->inFrame) m_impl->scene.AddLine(from, to, colour, width);
}

void Renderer::SetOverlayClip(std::optional<PixelRect> clip) {
    if (!m_impl->inFrame) return;
    if (clip && !Finite(*clip)) clip = PixelRect{}; // nonsense clips everything rather than nothing
    m_impl->overlay.SetClip(clip);
}

void Renderer::DrawRect(const PixelRect& rect, Colour colour) {
    DrawImage(rect, {}, colour);
}

void Renderer::DrawImage(const PixelRect& rect, TextureId texture, Colour tint, float fill,
                         FillMethod method) {
    Impl& r = *m_impl;
    // Written as a negated test so that a NaN fill is refused too; fill <= 0 would let it through.
    if (!r.inFrame || !Finite(rect) || !(fill > 0.0f)) return;
    fill = std::min(fill, 1.0f);
    GLuint name = r.textures.Resolve(texture);
    // An id with no texture draws as white, leaving just the tint. DrawRect relies on this with
    // its empty id.
    if (name == 0) name = r.white;
    ++r.stats.overlayQuads;

    const float x0 = rect.x;
    const float y0 = rect.y;
    float x1 = rect.Right();
    float y1 = rect.Top();
    float uRight = 1.0f;
    float vTop = 0.0f; // image rows run top down
    if (fill < 1.0f && method == FillMethod::Horizontal) {
        // Position and u are cut by the same share, so the image is cropped, not squeezed. A rect
        // 200 wide at fill 0.25 draws 50 pixels with u from 0 to 0.25.
        x1 = x0 + rect.width * fill;
        uRight = fill;
    } else if (fill < 1.0f && method == FillMethod::Vertical) {
        y1 = y0 + rect.height * fill;
        // Fills from the bottom up: at 0.25 the quad shows v from 0.75 to 1, the lowest quarter of
        // the image.
        vTop = 1.0f - fill;
    } else if (fill < 1.0f && method == FillMethod::Radial) {
        // Fan from the centre through the square's corners up to the fill angle, mapped onto the rect.
        constexpr float TAU = 2.0f * std::numbers::pi_v<float>;
        const float end = fill * TAU;
        // Angles where the fan bends: the start, each corner passed, and the end. Half full gives
        // 0, 0.125, 0.375 and 0.5 turns, so three triangles. Without the corner stops, a
        // triangle's straight edge would cut the corner off.
        std::array<float, 6> stops{0.0f};
        std::size_t stopCount = 1;
        for (const float corner : {0.125f, 0.375f, 0.625f, 0.875f})
            if (corner * TAU < end) stops[stopCount++] = corner * TAU;
        stops[stopCount++] = end;
        const glm::vec2 centre = rect.Centre();
        const glm::vec2 half{rect.width * 0.5f, rect.height * 0.5f};
        // Flips y, since v grows downwards: the top left (-1, 1) maps to (0, 0).
        const auto toUv = [](glm::vec2 q) { return glm::vec2{(q.x + 1.0f) * 0.5f, (1.0f - q.y) * 0.5f}; };
        // At most 6 stops make 5 triangles, hence 15 vertices.
        std::array<glm::vec2, 15> positions{};
        std::array<glm::vec2, 15> uvs{};
        std::size_t count = 0;
        for (std::size_t i = 0; i + 1 < stopCount; ++i, count += 3) {
            const glm::vec2 a = SquareEdge(stops[i]);
            const glm::vec2 b = SquareEdge(stops[i + 1]);
            positions[count] = centre;
            positions[count + 1] = centre + a * half;
            positions[count + 2] = centre + b * half;
            uvs[count] = glm::vec2{0.5f};
            uvs[count + 1] = toUv(a);
            uvs[count + 2] = toUv(b);
        }
        r.overlay.AddTriangles(name, std::span(positions).first(count), std::span(uvs).first(count), tint);
        return;
    }
    // Corners run from the bottom left to bottom right, top right and top left; v is 1 along the
    // bottom.
    r.overlay.AddQuad(name, {glm::vec2{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}},
                      {glm::vec2{0.0f, 1.0f}, {uRight, 1.0f}, {uRight, vTop}, {0.0f, vTop}}, tint);
}

void Renderer::DrawText(std::string_view utf8, const PixelRect& rect, const TextStyle& style) {
    Impl& r = *m_impl;
    if (!r.inFrame || !r.font || !Finite(rect) || utf8.empty()) return;
    // Layout appends, so glyphs of the previous call must go first.
    r.glyphs.clear();
    r.font->Layout(utf8, rect, {style.size, style.horizontal, style.vertical, style.wrap}, r.glyphs);
    for (const GlyphQuad& glyph : r.glyphs) {
        // Positions are y-up but v grows down the page, so the bottom corners pair with uvMax.y.
        // PageTexture may create an empty texture here; its pixels follow in EndFrame.
        r.overlay.AddQuad(
            r.PageTexture(glyph.page),
            {glyph.min, glm::vec2{glyph.max.x, glyph.min.y}, glyph.max, glm::vec2{glyph.min.x, glyph.max.y}},
            {glm::vec2{glyph.uvMin.x, glyph.uvMax.y}, glyph.uvMax, glm::vec2{glyph.uvMax.x, glyph.uvMin.y},
             glyph.uvMin},
            style.colour);
    }
    r.stats.overlayQuads += static_cast<int>(r.glyphs.size());
}

void Renderer::DrawText(std::string_view utf8, glm::vec2 anchor, const TextStyle& style) {
    if (!Finite(anchor)) return;
    TextStyle unwrapped = style;
    unwrapped.wrap = false;
    // A box of no size, so alignment has only the anchor point to work from.
    DrawText(utf8, PixelRect{anchor.x, anchor.y, 0.0f, 0.0f}, unwrapped);
}

glm::vec2 Renderer::MeasureText(std::string_view utf8, float size, float maxWidth) const {
    return m_impl->font ? m_impl->font->Measure(utf8, size, maxWidth) : glm::vec2{0.0f};
}

void Renderer::SetFont(std::shared_ptr<Font> font) {
    Impl& r = *m_impl;
    // Null keeps the current font, and setting the same one again keeps its uploaded pages.
    if (!font || font == r.font) return;
    r.font = std::move(font);
    // Retired rather than deleted, because quads queued earlier in this frame may name these
    // textures.
    r.retiredPages.insert(r.retiredPages.end(), r.pageTextures.begin(), r.pageTextures.end());
    r.pageTextures.clear();
    r.pageVersions.clear();
    // Outside a frame no quad is waiting, so they can go at once.
    if (!r.inFrame) r.DeleteRetired();
}

TextureId Renderer::CreateTexture(const Image& image, TextureOptions options) {
    return m_impl->textures.Create(image, options);
}

bool Renderer::UpdateTexture(TextureId texture, const Image& image) {
    return m_impl->textures.Update(texture, image);
}

void Renderer::DestroyTexture(TextureId texture) {
    m_impl->textures.Destroy(texture);
    // During a frame the deletion waits for EndFrame, in case a queued image uses the texture.
    if (!m_impl->inFrame) m_impl->textures.FlushDestroyed();
}

std::optional<glm::ivec2> Renderer::TextureSize(TextureId texture) const {
    return m_impl->textures.Size(texture);
}

Image Renderer::ReadPixels() const {
    // Before the first finished frame the result is an empty image, for which Valid() is false.
    return m_impl->hasFrame ? m_impl->target.Read() : Image{};
}

FrameStats Renderer::LastFrameStats() const {
    return m_impl->lastStats;
}

} // namespace eng

// Draws the UI (engine service): a Render-phase system that walks the root canvases in sorting order and
// paints their graphics through the attached Renderer's 2D overlay, after the 3D systems. Draws nothing
// while no renderer is attached (tests, headless). Needs eng_core and eng_render.
#pragma once

#include "engine/core/Engine.hpp"
#include "engine/render/Texture.hpp"

#include <memory>
#include <unordered_map>

namespace eng {

class Renderer;
class Sprite;
struct Image;
class UIPainter;

// What a graphic paints with.
class UIPaintContext {
public:
    [[nodiscard]] Renderer& GetRenderer() const noexcept { return *m_renderer; }
    // The texture that shows a sprite (its pixels are uploaded on first use); empty for none.
    [[nodiscard]] TextureId TextureOf(const Sprite& sprite);

private:
    friend class UIPainter;
    UIPaintContext(Renderer& renderer, UIPainter& painter) : m_renderer(&renderer), m_painter(&painter) {}
    Renderer* m_renderer;
    UIPainter* m_painter;
};

class UIPainter final : public EngineService {
public:
    // Render-phase order: 3D systems use lower orders, so the UI lands on top.
    static constexpr int RENDER_ORDER = 1000;

    explicit UIPainter(Engine& engine);
    ~UIPainter() override;
    UIPainter(const UIPainter&) = delete;
    UIPainter& operator=(const UIPainter&) = delete;

    [[nodiscard]] static UIPainter& Get();
    [[nodiscard]] static UIPainter* Find() noexcept;

    // Paint through `renderer` from now on; nullptr stops. The caller keeps it alive while attached and
    // detaches before destroying it (sprite textures made on it are released then).
    void Attach(Renderer* renderer);
    [[nodiscard]] Renderer* AttachedRenderer() const noexcept { return m_renderer; }

    // Paints every root canvas now, between the renderer's BeginFrame and EndFrame (the Render-phase
    // system does this each frame).
    void Paint();

private:
    friend class UIPaintContext;
    TextureId TextureOf(const Sprite& sprite);
    void ReleaseTextures(bool unusedOnly);

    Engine* m_engine;
    SystemId m_system = 0;
    Renderer* m_renderer = nullptr;
    struct CachedTexture {
        std::weak_ptr<const Image> pixels;
        TextureId texture;
    };
    std::unordered_map<const Image*, CachedTexture> m_textures;
};

} // namespace eng

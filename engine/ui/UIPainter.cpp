/*
 * Paints the root canvases each Render phase and owns the textures made for sprite pixels. Each
 * canvas is refreshed, then its tree is walked and its graphics paint through a context that leads
 * back to the texture cache. The cache is keyed by image address and holds the pixels weakly, so
 * it does not keep them alive; entries whose image is gone are dropped after each paint.
 */
#include "engine/ui/UIPainter.hpp"

#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"
#include "engine/render/Renderer.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/Sprite.hpp"
#include "engine/ui/UIGraphic.hpp"
#include "engine/ui/UIRect.hpp"
#include "engine/ui/detail/UITree.hpp"

#include <exception>

namespace eng {

TextureId UIPaintContext::TextureOf(const Sprite& sprite) {
    return m_painter->TextureOf(sprite);
}

UIPainter::UIPainter(Engine& engine) : m_engine(&engine) {
    m_system = engine.AddSystem(
        Phase::Render, "ui.paint", [this] { Paint(); }, RENDER_ORDER);
}

UIPainter::~UIPainter() {
    // Destroys the cached textures, which needs the renderer to be still alive.
    Attach(nullptr);
    m_engine->RemoveSystem(m_system);
}

UIPainter& UIPainter::Get() {
    return Engine::Current()->Service<UIPainter>();
}

UIPainter* UIPainter::Find() noexcept {
    Engine* engine = Engine::Current();
    return engine ? engine->FindService<UIPainter>() : nullptr;
}

void UIPainter::Attach(Renderer* renderer) {
    // Attaching the same renderer again keeps its textures.
    if (renderer == m_renderer) return;
    // The cached textures belong to the old renderer, so they go before the pointer changes.
    ReleaseTextures(false);
    m_renderer = renderer;
}

TextureId UIPainter::TextureOf(const Sprite& sprite) {
    // A sprite's own texture wins over its pixels. Without pixels or a renderer there is nothing
    // to upload, and the id returned is empty.
    if (!sprite.Texture().Empty() || !sprite.Pixels() || !m_renderer) return sprite.Texture();
    const Image* key = sprite.Pixels().get();
    auto found = m_textures.find(key);
    if (found != m_textures.end()) {
        // A freed image's address can come back for a new one: only a live owner counts.
        if (found->second.pixels.lock().get() == key) return found->second.texture;
        m_renderer->DestroyTexture(found->second.texture);
        m_textures.erase(found);
    }
    const TextureId texture = m_renderer->CreateTexture(*sprite.Pixels());
    m_textures.emplace(key, CachedTexture{sprite.Pixels(), texture});
    return texture;
}

void UIPainter::ReleaseTextures(bool unusedOnly) {
    for (auto it = m_textures.begin(); it != m_textures.end();) {
        // An entry counts as unused once the last shared owner of its pixels is gone.
        if (unusedOnly && !it->second.pixels.expired()) {
            ++it;
            continue;
        }
        if (m_renderer) m_renderer->DestroyTexture(it->second.texture);
        it = m_textures.erase(it);
    }
}

void UIPainter::Paint() {
    if (!m_renderer) return;
    m_renderer->SetOverlayClip(std::nullopt);
    UIPaintContext context(*m_renderer, *this);
    auto paint = [&context](Object& object, const detail::UIGroupState& state) {
        // Fully transparent objects are skipped before their graphics can upload textures.
        if (state.alpha <= 0.0f) return;
        for (UIGraphic* graphic : object.GetComponents<UIGraphic>()) {
            if (!graphic->IsActiveAndEnabled()) continue;
            // A standard exception from one graphic is logged, and the rest of the UI is still
            // painted.
            try {
                graphic->Paint(context, graphic->Rect().ScreenRect(), Colour{1.0f, 1.0f, 1.0f, state.alpha});
            } catch (const std::exception& error) {
                Log(LogLevel::Error, "ui", "painting '" + object.Name() + "' threw: " + error.what());
            }
        }
    };
    for (Canvas* canvas : Canvas::RootCanvases()) {
        // Refreshing first lets layouts settle before the rectangles are read.
        canvas->Refresh();
        detail::WalkUI(canvas->Owner(), {}, paint);
    }
    ReleaseTextures(true);
}

} // namespace eng

// A UI picture (component): a sprite (or none: a plain rectangle of its colour), colour with alpha, and a
// fill amount for bars and radial timers. Needs eng_core and eng_render.
#pragma once

#include "engine/render/Renderer.hpp"
#include "engine/ui/Sprite.hpp"
#include "engine/ui/UIGraphic.hpp"

#include <optional>

namespace eng {

enum class UIImageType : std::uint8_t {
    Simple, // the whole sprite
    Filled, // only FillAmount() of it, along FillMethod()
};

class UIImage : public UIGraphic {
public:
    [[nodiscard]] const std::optional<Sprite>& GetSprite() const noexcept { return m_sprite; }
    void SetSprite(std::optional<Sprite> sprite) { m_sprite = std::move(sprite); }
    [[nodiscard]] UIImageType Type() const noexcept { return m_type; }
    void SetType(UIImageType type) noexcept { m_type = type; }
    [[nodiscard]] FillMethod GetFillMethod() const noexcept { return m_fillMethod; }
    void SetFillMethod(FillMethod method) noexcept { m_fillMethod = method; }
    // 0..1 (clamped); drawn only for Filled images.
    [[nodiscard]] float FillAmount() const noexcept { return m_fillAmount; }
    void SetFillAmount(float amount) noexcept;
    // Sizes the rectangle to the sprite's pixel size (no sprite: unchanged).
    void SetNativeSize();

protected:
    void Paint(UIPaintContext& context, const PixelRect& screenRect, const Colour& multiply) const override;

private:
    std::optional<Sprite> m_sprite;
    UIImageType m_type = UIImageType::Simple;
    FillMethod m_fillMethod = FillMethod::Horizontal;
    float m_fillAmount = 1.0f;
};

} // namespace eng

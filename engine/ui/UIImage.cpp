/*
 * Draws a sprite or plain rectangle through the renderer, cut down to the fill amount when the
 * type is Filled.
 */
#include "engine/ui/UIImage.hpp"

#include "engine/ui/UIPainter.hpp"
#include "engine/ui/UIRect.hpp"

#include <algorithm>
#include <cmath>

namespace eng {

void UIImage::SetFillAmount(float amount) noexcept {
    // Clamping would let NaN through, so a value that is not finite becomes an empty fill.
    m_fillAmount = std::isfinite(amount) ? std::clamp(amount, 0.0f, 1.0f) : 0.0f;
}

void UIImage::SetNativeSize() {
    if (!m_sprite || m_sprite->Size().x <= 0 || m_sprite->Size().y <= 0) return;
    Rect().SetSizeDelta(glm::vec2(m_sprite->Size()));
}

void UIImage::Paint(UIPaintContext& context, const PixelRect& screenRect, const Colour& multiply) const {
    const Colour colour = TintedColour() * multiply;
    const float fill = m_type == UIImageType::Filled ? m_fillAmount : 1.0f;
    // Leaving here also keeps an invisible image from uploading its sprite's pixels.
    if (colour.a <= 0.0f || fill <= 0.0f) return;
    const TextureId texture = m_sprite ? context.TextureOf(*m_sprite) : TextureId{};
    context.GetRenderer().DrawImage(screenRect, texture, colour, fill, m_fillMethod);
}

} // namespace eng

/*
 * Works out the size a string is drawn at and hands it to the renderer. Paint takes the resolved
 * size, which with auto size on comes from a binary search that measures the displayed text
 * against the rectangle. Measuring and drawing both use DisplayedText, so removed tags take up no
 * room.
 */
#include "engine/ui/UIText.hpp"

#include "engine/core/Object.hpp"
#include "engine/render/Renderer.hpp"
#include "engine/ui/RichText.hpp"
#include "engine/ui/UIPainter.hpp"
#include "engine/ui/UIRect.hpp"
#include "engine/ui/detail/UIFont.hpp"

#include <algorithm>
#include <cmath>

namespace eng {
namespace {

// Layout rounds glyph positions, so allow a hair over the box.
constexpr float FIT_SLACK = 0.5f;

// A wrap width of 0 measures the text unwrapped, so without wrapping long lines fail on width.
bool Fits(const Font& font, const std::string& text, float size, glm::vec2 box, bool wrap) {
    const glm::vec2 measured = font.Measure(text, size, wrap ? box.x : 0.0f);
    return measured.x <= box.x + FIT_SLACK && measured.y <= box.y + FIT_SLACK;
}

} // namespace

void UIText::SetFontSize(float size) noexcept {
    if (std::isfinite(size) && size > 0.0f) m_fontSize = size;
}

void UIText::SetAutoSizeRange(float min, float max) noexcept {
    // One bad bound rejects the pair and keeps the old range. Storing them in order matters, as
    // std::clamp needs min <= max.
    if (!std::isfinite(min) || !std::isfinite(max) || min <= 0.0f || max <= 0.0f) return;
    m_autoSizeMin = std::min(min, max);
    m_autoSizeMax = std::max(min, max);
}

void UIText::SetAlignment(HorizontalAlign horizontal, VerticalAlign vertical) noexcept {
    m_horizontal = horizontal;
    m_vertical = vertical;
}

std::string UIText::DisplayedText() const {
    return m_richText ? StripRichTextTags(m_text) : m_text;
}

float UIText::ResolvedFontSize() const {
    if (!m_autoSize) return m_fontSize;
    const Font* font = detail::SharedUIFont();
    if (!font) return std::clamp(m_fontSize, m_autoSizeMin, m_autoSizeMax);

    const std::string text = DisplayedText();
    const glm::vec2 box = Rect().Size();
    AutoSizeCache& cache = m_cache;
    // The key holds the displayed text, so toggling rich text searches again only if that changes
    // the result. FontSize() is left out because the search does not use it.
    if (cache.text == text && cache.box == box && cache.min == m_autoSizeMin && cache.max == m_autoSizeMax &&
        cache.wrap == m_wrap)
        return cache.size;

    // Largest whole size that fits; the text's extent grows with the size.
    int low = static_cast<int>(std::ceil(m_autoSizeMin));
    // With 18 to 72 the first try is 45; if it fits, the search goes on in 46 to 72, next at 59. A
    // range holding no whole size, such as 18.2 to 18.8, skips the loop and gives the minimum.
    int high = static_cast<int>(std::floor(m_autoSizeMax));
    float best = m_autoSizeMin;
    while (low <= high) {
        const int mid = low + (high - low) / 2;
        if (Fits(*font, text, static_cast<float>(mid), box, m_wrap)) {
            best = static_cast<float>(mid);
            low = mid + 1;
        } else {
            high = mid - 1;
        }
    }
    cache = {text, box, m_autoSizeMin, m_autoSizeMax, m_wrap, best};
    return best;
}

glm::vec2 UIText::PreferredSize(float maxWidth) const {
    const Font* font = detail::SharedUIFont();
    if (!font) return {0.0f, m_fontSize};
    return font->Measure(DisplayedText(), m_fontSize, maxWidth);
}

void UIText::Paint(UIPaintContext& context, const PixelRect& screenRect, const Colour& multiply) const {
    const Colour colour = TintedColour() * multiply;
    if (colour.a <= 0.0f || m_text.empty()) return;
    TextStyle style;
    // The absolute value keeps the size positive under a mirrored scale; a scale of zero draws
    // nothing.
    style.size = ResolvedFontSize() * std::abs(GetTransform().LossyScale().y);
    style.colour = colour;
    style.horizontal = m_horizontal;
    style.vertical = m_vertical;
    style.wrap = m_wrap;
    if (style.size <= 0.0f) return;
    context.GetRenderer().DrawText(DisplayedText(), screenRect, style);
}

} // namespace eng

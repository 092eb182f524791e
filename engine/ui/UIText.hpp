// UI text (component): a string in its rectangle with a font size (or the largest in a range that fits),
// colour, alignment, wrapping, and markup tags removed when rich text is on; sizes in canvas units.
// Needs eng_core and eng_render (DejaVu Sans measured on the CPU, so auto size works headless too).
#pragma once

#include "engine/render/Font.hpp"
#include "engine/ui/UIGraphic.hpp"

#include <string>

#include <glm/vec2.hpp>

namespace eng {

class UIText : public UIGraphic {
public:
    [[nodiscard]] const std::string& Text() const noexcept { return m_text; }
    void SetText(std::string text) { m_text = std::move(text); }
    [[nodiscard]] float FontSize() const noexcept { return m_fontSize; }
    // Values <= 0 are ignored.
    void SetFontSize(float size) noexcept;
    [[nodiscard]] bool AutoSize() const noexcept { return m_autoSize; }
    void SetAutoSize(bool autoSize) noexcept { m_autoSize = autoSize; }
    [[nodiscard]] float AutoSizeMin() const noexcept { return m_autoSizeMin; }
    [[nodiscard]] float AutoSizeMax() const noexcept { return m_autoSizeMax; }
    // Swapped when given the wrong way round; values <= 0 are ignored.
    void SetAutoSizeRange(float min, float max) noexcept;
    [[nodiscard]] HorizontalAlign GetHorizontalAlign() const noexcept { return m_horizontal; }
    [[nodiscard]] VerticalAlign GetVerticalAlign() const noexcept { return m_vertical; }
    void SetAlignment(HorizontalAlign horizontal, VerticalAlign vertical) noexcept;
    [[nodiscard]] bool RichText() const noexcept { return m_richText; }
    void SetRichText(bool rich) noexcept { m_richText = rich; }
    [[nodiscard]] bool Wrap() const noexcept { return m_wrap; }
    void SetWrap(bool wrap) noexcept { m_wrap = wrap; }

    // The text as shown: tags removed when rich text is on.
    [[nodiscard]] std::string DisplayedText() const;
    // The size it draws at: FontSize(), or with auto size the largest whole size in the range at which
    // the displayed text fits the rectangle (the minimum when none fits).
    [[nodiscard]] float ResolvedFontSize() const;
    // Width and height of the displayed text at FontSize(); maxWidth > 0 wraps at that width.
    [[nodiscard]] glm::vec2 PreferredSize(float maxWidth = 0.0f) const;

protected:
    void Paint(UIPaintContext& context, const PixelRect& screenRect, const Colour& multiply) const override;

private:
    std::string m_text;
    float m_fontSize = 36.0f;
    bool m_autoSize = false;
    float m_autoSizeMin = 18.0f;
    float m_autoSizeMax = 72.0f;
    HorizontalAlign m_horizontal = HorizontalAlign::Left;
    VerticalAlign m_vertical = VerticalAlign::Top;
    bool m_richText = true;
    bool m_wrap = true;

    // Auto size is a search over sizes; keep the last answer while its inputs stay the same.
    struct AutoSizeCache {
        std::string text;
        glm::vec2 box{-1.0f};
        float min = 0.0f;
        float max = 0.0f;
        bool wrap = false;
        float size = 0.0f;
    };
    mutable AutoSizeCache m_cache;
};

} // namespace eng

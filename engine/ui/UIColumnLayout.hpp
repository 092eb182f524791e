// Stacks the active children of its object top to bottom (component): padding, spacing, horizontal
// alignment, and optional control of the children's width and height. Runs in the canvas's refresh
// (before hit tests and drawing) or on Apply(). Needs eng_core.
#pragma once

#include "engine/core/Component.hpp"
#include "engine/render/Font.hpp"

namespace eng {

struct UIPadding {
    float left = 0.0f;
    float right = 0.0f;
    float top = 0.0f;
    float bottom = 0.0f;
};

// Children are given top-left anchors and placed by anchored position. Widths: with controlChildWidth, the
// full inner width when expandChildWidth, else the child's preferred width (its text's, or its current
// width). Heights: with controlChildHeight, an equal share of the inner height when expandChildHeight,
// else the preferred height (its text wrapped at its width, or its current height). Children that are
// not controlled keep their size.
class UIColumnLayout final : public Component {
public:
    UIPadding padding;
    float spacing = 0.0f;
    HorizontalAlign childAlignment = HorizontalAlign::Left;
    bool controlChildWidth = true;
    bool controlChildHeight = false;
    bool expandChildWidth = true;
    bool expandChildHeight = false;

    void Apply();
    // Padding, spacing and children's heights as of the last Apply.
    [[nodiscard]] float ContentHeight() const noexcept { return m_contentHeight; }

protected:
    void OnCreate() override;

private:
    float m_contentHeight = 0.0f;
};

} // namespace eng

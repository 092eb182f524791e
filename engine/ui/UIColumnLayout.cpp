/*
 * Stacks children in two passes: the first collects the active ones, since their number sets the
 * gaps and the equal share, and the second sizes and places each while a cursor moves down from
 * the top padding.
 */
#include "engine/ui/UIColumnLayout.hpp"

#include "engine/core/Object.hpp"
#include "engine/ui/UIRect.hpp"
#include "engine/ui/UIText.hpp"

#include <algorithm>
#include <vector>

namespace eng {

void UIColumnLayout::OnCreate() {
    UIRect::Of(Owner());
}

void UIColumnLayout::Apply() {
    const glm::vec2 size = UIRect::Of(Owner()).Size();
    const float innerWidth = std::max(0.0f, size.x - padding.left - padding.right);
    const float innerHeight = std::max(0.0f, size.y - padding.top - padding.bottom);

    std::vector<UIRect*> children;
    for (Object* child : Owner().Children()) {
        if (!child->ActiveSelf() || child->IsDestroyed()) continue;
        children.push_back(&UIRect::Of(*child));
    }
    const float gaps = children.empty() ? 0.0f : spacing * static_cast<float>(children.size() - 1);
    // With inner height 130, spacing 10 and four children, the gaps take 30 and each share is 25.
    const float share =
        children.empty() ? 0.0f : std::max(0.0f, (innerHeight - gaps) / static_cast<float>(children.size()));

    float cursor = padding.top;
    for (UIRect* child : children) {
        const UIText* text = child->Owner().GetComponent<UIText>();
        glm::vec2 childSize = child->Size();
        if (controlChildWidth) {
            if (expandChildWidth)
                childSize.x = innerWidth;
            else if (text)
                childSize.x = std::min(innerWidth, text->PreferredSize().x);
        }
        if (controlChildHeight) {
            if (expandChildHeight)
                childSize.y = share;
            else if (text)
                childSize.y = text->PreferredSize(childSize.x).y;
        }
        float x = padding.left;
        if (childAlignment == HorizontalAlign::Centre) x += (innerWidth - childSize.x) * 0.5f;
        if (childAlignment == HorizontalAlign::Right) x += innerWidth - childSize.x;

        // With both anchors on one point the size delta is the whole size.
        child->SetAnchors({0.0f, 1.0f}, {0.0f, 1.0f});
        child->SetSizeDelta(childSize);
        const glm::vec2 pivot = child->Pivot();
        // Y grows upwards, so going down is negative: cursor 10, height 20 and pivot 0.5 give -20.
        child->SetAnchoredPosition({x + pivot.x * childSize.x, -(cursor + (1.0f - pivot.y) * childSize.y)});
        cursor += childSize.y + spacing;
    }
    // Takes back the spacing added after the last child.
    m_contentHeight = children.empty() ? padding.top + padding.bottom : cursor - spacing + padding.bottom;
}

} // namespace eng

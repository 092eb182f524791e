// The canvas component on a scene's UI root. At its first frame it can register the scene's canvas as
// the core canvas (m_overrideCanvas), shows its background sprite, and insets the canvas's rectangle by
// the screen's safe area (again whenever the canvas hierarchy changes). Needs eng_core, eng_ui, eng_device.
#pragma once

#include "engine/core/Component.hpp"
#include "engine/core/Handle.hpp"
#include "engine/ui/Sprite.hpp"
#include "engine/ui/UIRect.hpp"

#include <optional>

namespace eng {
class Canvas;
class UIImage;
class UIRect;
} // namespace eng

namespace ZVCore {

class ZorvelCanvas : public eng::Component {
public:
    // Editor-set. Without m_canvas the canvas on this object is used.
    eng::Handle<eng::Canvas> m_canvas;
    eng::Handle<eng::UIImage> m_backgroundImage;
    std::optional<eng::Sprite> m_bgSprite;
    bool m_useTopSafeArea = true;
    bool m_useBottomSafeArea = true;
    // Editor only: no effect at run time.
    bool m_simulateIphoneX = false;
    bool m_overrideCanvas = false;

    // Fills the parent with the canvas's rectangle, then moves its bottom and top edges inside the
    // screen's safe area (each edge only when it has an inset and its flag is set).
    void UpdateSafeArea();
    // Takes the rectangle again and re-applies the safe area (after a setting changed).
    void OnSettingsChanged();

    [[nodiscard]] eng::UIRect* Rect() const noexcept { return m_rect.Get(); }

protected:
    void OnFirstFrame() override;
    void OnHierarchyChanged() override;

private:
    void TakeRect();

    eng::Handle<eng::UIRect> m_rect;
};

} // namespace ZVCore

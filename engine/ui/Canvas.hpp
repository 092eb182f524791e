// Root of a UI tree (component): scales a reference resolution to the device screen, gives the safe area,
// and orders canvases by sorting order; inside one, sibling order is the draw order. Needs eng_core and
// eng_device (screen size and safe area of the current profile). Main thread only.
#pragma once

#include "engine/core/Component.hpp"
#include "engine/render/PixelRect.hpp"

#include <vector>

#include <glm/vec2.hpp>

namespace eng {

enum class CanvasScaleMode : std::uint8_t {
    ConstantPixelSize,   // one canvas unit = ConstantScale() pixels
    ScaleWithScreenSize, // the reference resolution fitted to the screen (see MatchWidthOrHeight)
    // The whole reference resolution kept on the screen: scaled by the smaller of the two ratios, so a
    // layout made for a portrait screen keeps its heights on a landscape one and gains width.
    ExpandToScreen,
};

// A canvas with no Canvas above it is a root canvas: its object's transform maps canvas units to screen
// pixels (world position = pixels, scale = ScaleFactor()), and its rectangle sits in the whole screen.
// While its rectangle has point anchors the canvas sizes it to the screen (size delta = Size(), centred);
// give it stretch anchors and offsets to inset it (a safe area). A canvas inside another is laid out as a
// plain rectangle of its parent and drawn in its parent's order; disabling it hides its subtree.
class Canvas final : public Component {
public:
    static constexpr float DEFAULT_REFERENCE_WIDTH = 1080.0f;
    static constexpr float DEFAULT_REFERENCE_HEIGHT = 1920.0f;

    [[nodiscard]] glm::vec2 ReferenceResolution() const noexcept { return m_reference; }
    // Components <= 0 are ignored.
    void SetReferenceResolution(glm::vec2 resolution);
    [[nodiscard]] CanvasScaleMode ScaleMode() const noexcept { return m_scaleMode; }
    void SetScaleMode(CanvasScaleMode mode);
    // 0 fits the width, 1 the height, between them a logarithmic blend. Clamped to 0..1.
    [[nodiscard]] float MatchWidthOrHeight() const noexcept { return m_match; }
    void SetMatchWidthOrHeight(float match);
    [[nodiscard]] float ConstantScale() const noexcept { return m_constantScale; }
    void SetConstantScale(float scale);
    // Higher draws on top and takes touches first; equal orders keep the order canvases were enabled in.
    [[nodiscard]] int SortingOrder() const noexcept { return m_sortingOrder; }
    void SetSortingOrder(int order) noexcept { m_sortingOrder = order; }

    // As of the last Refresh (done on enable, before each hit test pass and each drawn frame).
    [[nodiscard]] glm::vec2 ScreenSize() const noexcept { return m_screen; }
    // Pixels per canvas unit (1 for an empty screen).
    [[nodiscard]] float ScaleFactor() const noexcept { return m_scale; }
    // The whole screen in canvas units.
    [[nodiscard]] glm::vec2 Size() const noexcept {
        return m_scale > 0.0f ? m_screen / m_scale : glm::vec2{0.0f};
    }
    // The device's safe area in screen pixels (y up), and the same in canvas units.
    [[nodiscard]] PixelRect SafeArea() const noexcept { return m_safeArea; }
    [[nodiscard]] PixelRect SafeAreaInCanvas() const noexcept;
    // Screen pixels to canvas units, both from the lower-left corner.
    [[nodiscard]] glm::vec2 ScreenToCanvasPoint(glm::vec2 screenPoint) const noexcept;

    [[nodiscard]] bool IsRoot() const;
    // The root canvas this one is drawn in (itself for a root).
    [[nodiscard]] Canvas* RootCanvas();

    // Reads the screen from the device profile, sizes the canvas, syncs every rectangle under it and
    // runs the layout groups, top down.
    void Refresh();

    // Active root canvases in draw order (lowest sorting order first).
    [[nodiscard]] static std::vector<Canvas*> RootCanvases();

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class UIRect;
    // Root canvas: puts the object's transform where the rectangle's pivot is (in canvas units).
    void PlaceRoot(glm::vec2 pivotInCanvas) const;
    void ComputeScale();

    glm::vec2 m_reference{DEFAULT_REFERENCE_WIDTH, DEFAULT_REFERENCE_HEIGHT};
    CanvasScaleMode m_scaleMode = CanvasScaleMode::ScaleWithScreenSize;
    float m_match = 0.0f;
    float m_constantScale = 1.0f;
    int m_sortingOrder = 0;
    glm::vec2 m_screen{0.0f};
    float m_scale = 1.0f;
    PixelRect m_safeArea;
};

} // namespace eng

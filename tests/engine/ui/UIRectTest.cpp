/*
 * Checks the arithmetic that turns anchors, pivot, offsets and size into rectangles, and how the
 * canvas scale carries them to the screen. Tables drive the placement and scale cases; single
 * tests follow edits to one rectangle, parent and child, screen-to-local mapping and the safe
 * area. Rectangles are x, y, width, height with the origin at the bottom left. After the device
 * screen changes, a canvas has to be refreshed before its rectangles are read.
 */
#include "UITestSupport.hpp"

#include <optional>
#include <ostream>
#include <utility>

namespace eng {
namespace {

using test::UITest;

// One layout with its expected rectangle on two screens. With offsets set, anchoredPosition and
// sizeDelta are ignored by the test.
struct Placement {
    const char* name;
    glm::vec2 anchorMin;
    glm::vec2 anchorMax;
    glm::vec2 pivot;
    // Either edge offsets or anchored position + size delta.
    std::optional<std::pair<glm::vec2, glm::vec2>> offsets;
    glm::vec2 anchoredPosition{0.0f};
    glm::vec2 sizeDelta{0.0f};
    PixelRect onPhone;     // canvas units on 1080x1920 (scale 1)
    PixelRect onTallPhone; // canvas units on 720x1560 (scale 2/3, canvas 1080x2340)
};

void PrintTo(const Placement& row, std::ostream* os) {
    *os << row.name;
}

// In the top-left row the anchor is (0, 1920), so the pivot lands at (50, 1860); being the
// top-left corner, it puts the bottom edge at 1760. On the taller canvas the same steps from 2340
// give 2180. In the bottom bar the anchors span 1080, so a size delta of -100 leaves a width of
// 980.
const Placement PLACEMENTS[] = {
    {"stretch with margins",
     {0, 0},
     {1, 1},
     {0.5f, 0.5f},
     std::pair{glm::vec2{10, 20}, glm::vec2{-30, -40}},
     {},
     {},
     {10, 20, 1040, 1860},
     {10, 20, 1040, 2280}},
    {"top-left corner",
     {0, 1},
     {0, 1},
     {0, 1},
     std::nullopt,
     {50, -60},
     {200, 100},
     {50, 1760, 200, 100},
     {50, 2180, 200, 100}},
    {"centre, pivot bottom-right",
     {0.5f, 0.5f},
     {0.5f, 0.5f},
     {1, 0},
     std::nullopt,
     {0, 100},
     {300, 200},
     {240, 1060, 300, 200},
     {240, 1270, 300, 200}},
    {"bottom bar",
     {0, 0},
     {1, 0},
     {0.5f, 0},
     std::nullopt,
     {0, 30},
     {-100, 150},
     {50, 30, 980, 150},
     {50, 30, 980, 150}},
};

class UIRectPlacement : public UITest, public testing::WithParamInterface<Placement> {};

TEST_P(UIRectPlacement, FollowsTheScreen) {
    const Placement& row = GetParam();
    Canvas& canvas = MakeCanvas();
    UIRect& rect = UIRect::Of(Object::Create("Panel", &canvas.Owner()));
    rect.SetAnchors(row.anchorMin, row.anchorMax);
    // Set before the offsets: changing the pivot keeps anchored position and size, so doing it
    // afterwards would shift the edges.
    rect.SetPivot(row.pivot);
    if (row.offsets) {
        rect.SetOffsetMin(row.offsets->first);
        rect.SetOffsetMax(row.offsets->second);
    } else {
        rect.SetSizeDelta(row.sizeDelta);
        rect.SetAnchoredPosition(row.anchoredPosition);
    }

    ExpectRect(rect.CanvasRect(), row.onPhone, "1080x1920");
    ExpectRect(rect.ScreenRect(), row.onPhone, "1080x1920 screen");

    test::SetScreen(720, 1560);
    // The canvas is laid out again for the new screen: 720 / 1080 gives scale 2/3, and 1560
    // divided by that gives a canvas height of 2340.
    canvas.Refresh();
    ExpectRect(rect.CanvasRect(), row.onTallPhone, "720x1560");
    const float scale = 720.0f / 1080.0f;
    const PixelRect& c = row.onTallPhone;
    ExpectRect(rect.ScreenRect(), {c.x * scale, c.y * scale, c.width * scale, c.height * scale},
               "720x1560 screen");
}

INSTANTIATE_TEST_SUITE_P(Placements, UIRectPlacement, testing::ValuesIn(PLACEMENTS), [](const auto& info) {
    std::string name = info.param.name;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
});

TEST_F(UITest, OffsetsAndAnchoredPositionDescribeTheSameEdges) {
    Canvas& canvas = MakeCanvas();
    UIRect& rect = MakeRect(canvas.Owner(), "Panel", {0.5f, 0.5f}, {200, 100}, {10, 0});
    // The anchored position stays at 10, so the rectangle itself slides: x -100 to 100 around the
    // pivot becomes -50 to 150.
    rect.SetPivot({0.25f, 0.5f});
    // Pivot at a quarter: the left edge is 50 left of the pivot, the right edge 150 right of it.
    EXPECT_EQ(rect.OffsetMin(), glm::vec2(10 - 50, -50));
    EXPECT_EQ(rect.OffsetMax(), glm::vec2(10 + 150, 50));

    // Moving one edge keeps the other where it was.
    rect.SetOffsetMax({260, 50});
    // The left edge stays at -40 while the width grows to 260 + 40 = 300, so the anchored position
    // has to move to keep the pivot at a quarter.
    EXPECT_EQ(rect.OffsetMin(), glm::vec2(-40, -50));
    EXPECT_EQ(rect.SizeDelta(), glm::vec2(300, 100));
    rect.SetOffsetMin({-140, -50});
    EXPECT_EQ(rect.OffsetMax(), glm::vec2(260, 50));
    EXPECT_EQ(rect.SizeDelta(), glm::vec2(400, 100));
    ExpectRect(rect.CanvasRect(), {540 - 140, 960 - 50, 400, 100}, "after both edges");
}

TEST_F(UITest, ChildKeepsItsPlaceWhenTheParentResizesAndFollowsTransformWrites) {
    Canvas& canvas = MakeCanvas();
    // Centred on (300, 300), the panel spans 100 to 500 both ways; the badge hangs from its
    // top-right corner.
    UIRect& panel = MakeRect(canvas.Owner(), "Panel", {0, 0}, {400, 400}, {300, 300});
    UIRect& badge = MakeRect(panel.Owner(), "Badge", {1, 1}, {40, 40}, {-30, -30});
    ExpectRect(badge.CanvasRect(), {100 + 400 - 30 - 20, 100 + 400 - 30 - 20, 40, 40}, "before");

    panel.SetSizeDelta({600, 400}); // grows to the right around its centre
    // The panel now spans x 0 to 600, so the corner moved from 500 to 600 and the badge's left
    // edge from 450 to 550.
    ExpectRect(badge.CanvasRect(), {0 + 600 - 50, 450, 40, 40}, "parent resized");
    EXPECT_EQ(badge.AnchoredPosition(), glm::vec2(-30, -30));

    // A tween or follower writes the transform: the rectangle and its anchored position go with it.
    const glm::vec3 local = badge.GetTransform().LocalPosition();
    // The write bypasses UIRect: moving the transform by -100 must show up as -130 in the anchored
    // position and as 450 in the canvas rectangle.
    badge.GetTransform().SetLocalPosition(local + glm::vec3{-100, 0, 0});
    EXPECT_EQ(badge.AnchoredPosition(), glm::vec2(-130, -30));
    ExpectRect(badge.CanvasRect(), {450, 450, 40, 40}, "transform moved");
}

TEST_F(UITest, ScreenPointsMapIntoTheRectangle) {
    Canvas& canvas = MakeCanvas();
    test::SetScreen(540, 960); // scale 0.5
    canvas.Refresh();
    UIRect& rect = MakeRect(canvas.Owner(), "Panel", {0, 0}, {200, 100}, {300, 200});
    // Pivot (centre) at canvas (300, 200) = screen (150, 100).
    EXPECT_EQ(rect.ScreenToLocalPoint({150, 100}), glm::vec2(0, 0));
    // The point is (50, 25) pixels from the pivot; divided by the scale of 0.5, that is (100, 50)
    // canvas units, the top-right corner.
    EXPECT_EQ(rect.ScreenToLocalPoint({200, 125}), glm::vec2(100, 50));
    // On screen the rectangle covers x 100 to 200 and y 75 to 125, so the two points test just
    // inside and just outside.
    EXPECT_TRUE(rect.ContainsScreenPoint({199, 124}));
    EXPECT_FALSE(rect.ContainsScreenPoint({201, 100}));
    // A zero scale can't be inverted to map a point back, so even the pivot must count as outside.
    rect.GetTransform().SetLocalScale({0, 0, 1}); // scaled away: covers nothing
    EXPECT_FALSE(rect.ContainsScreenPoint({150, 100}));
}

struct ScaleCase {
    int width;
    int height;
    CanvasScaleMode mode;
    // 0 follows the width, 1 the height, and values between blend the two ratios.
    float match;
    float scale;
};

void PrintTo(const ScaleCase& row, std::ostream* os) {
    *os << row.width << "x" << row.height;
}

class CanvasScale : public UITest, public testing::WithParamInterface<ScaleCase> {};

TEST_P(CanvasScale, FitsTheReferenceResolution) {
    const ScaleCase& row = GetParam();
    test::SetScreen(row.width, row.height);
    Canvas& canvas = MakeCanvas();
    canvas.SetScaleMode(row.mode);
    // Set for every row, though just the ConstantPixelSize row expects 2, which shows that the
    // other modes ignore it.
    canvas.SetConstantScale(2.0f);
    canvas.SetMatchWidthOrHeight(row.match);
    canvas.Refresh();
    EXPECT_NEAR(canvas.ScaleFactor(), row.scale, 1e-4f);
    // Canvas size is the screen divided by the scale: 800 pixels at scale 2 are 400 units.
    EXPECT_NEAR(canvas.Size().x * row.scale, static_cast<float>(row.width), 0.01f);
    // The root canvas's own rectangle covers the screen, size delta included.
    const UIRect& rect = UIRect::Of(canvas.Owner());
    ExpectRect(rect.ScreenRect(), {0, 0, static_cast<float>(row.width), static_cast<float>(row.height)},
               "root");
    EXPECT_EQ(rect.SizeDelta(), canvas.Size());
}

// The 2160x1920 row has ratios 2 and 1; halfway gives their geometric mean, the square root of 2,
// and not 1.5. Full height match gives 2340 / 1920 = 1.21875. In the expanding rows portrait gives
// 540 / 1080 = 0.5 and landscape 720 / 1920 = 0.375.
INSTANTIATE_TEST_SUITE_P(
    Screens, CanvasScale,
    testing::Values(ScaleCase{1080, 1920, CanvasScaleMode::ScaleWithScreenSize, 0, 1},
                    ScaleCase{540, 960, CanvasScaleMode::ScaleWithScreenSize, 0, 0.5f},
                    ScaleCase{2160, 1920, CanvasScaleMode::ScaleWithScreenSize, 0.5f, 1.41421f},
                    ScaleCase{1080, 2340, CanvasScaleMode::ScaleWithScreenSize, 1, 1.21875f},
                    ScaleCase{800, 600, CanvasScaleMode::ConstantPixelSize, 0, 2},
                    // Portrait keeps the width, landscape the height.
                    ScaleCase{540, 1200, CanvasScaleMode::ExpandToScreen, 0, 0.5f},
                    ScaleCase{1280, 720, CanvasScaleMode::ExpandToScreen, 0, 0.375f}));

TEST_F(UITest, SafeAreaInsetOnTheCanvasRectangleMovesEverythingInside) {
    // Leaves 60 pixels free at the bottom and, since 60 + 1780 = 1840, 80 at the top.
    Device::Edit([](DeviceProfile& profile) { profile.safeArea = {0, 60, 1080, 1780}; });
    Canvas& canvas = MakeCanvas();
    EXPECT_EQ(canvas.SafeArea().y, 60.0f);
    UIRect& root = UIRect::Of(canvas.Owner());
    root.SetAnchors({0, 0}, {1, 1});
    root.SetOffsetMin({0, canvas.SafeAreaInCanvas().y});
    // Offsets from the top anchor are negative inwards: 1840 - 1920 = -80.
    root.SetOffsetMax({0, canvas.SafeAreaInCanvas().Top() - canvas.Size().y});
    // Half its height below the anchor, the bar's top edge touches the top of the inset rectangle
    // at 1840.
    UIRect& top = MakeRect(canvas.Owner(), "TopBar", {0.5f, 1}, {100, 100}, {0, -50});
    canvas.Refresh(); // the canvas leaves an inset rectangle alone
    ExpectRect(root.CanvasRect(), {0, 60, 1080, 1780}, "inset canvas");
    ExpectRect(top.CanvasRect(), {490, 1840 - 100, 100, 100}, "top bar below the notch");
}

} // namespace
} // namespace eng

/*
 * Checks what ZorvelCanvas does to its canvas at the first frame: it insets the rect by the
 * device's safe area, registers the canvas with the core if asked to, and sets up the background
 * image. Its fields are filled after AddComponent but before Frame(), since that frame reads them.
 * The safe area tests compare the rect in canvas units and in pixels, so a mistake in the scaling
 * shows up in at least one of the two.
 */
#include "KitUITest.hpp"

#include "kit/ZVCore/Events/CoreEvents.hpp"
#include "kit/ZVCore/UI/ZorvelCanvas.hpp"

#include "engine/render/Image.hpp"
#include "engine/ui/UIImage.hpp"
#include "engine/ui/UIRect.hpp"

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace ZVCore {
namespace {

using test::KitUITest;

// A 1080x2340 phone with a 132 px notch at the top and a 102 px home bar at the bottom.
void UseNotchedPhone() {
    eng::Device::Edit([](eng::DeviceProfile& profile) {
        profile.screenWidth = 1080;
        profile.screenHeight = 2340;
        // The origin is at the bottom left: 102 px lie below the area, and 2340 - 102 - 2106 = 132
        // px remain above it.
        profile.safeArea = {0.0f, 102.0f, 1080.0f, 2106.0f};
    });
}

struct SafeAreaCase {
    std::string name;
    float match; // canvas scaling: 0 fits the width (1 px per unit), 1 the height (1.21875 px per unit)
    bool useBottom;
    bool useTop;
    // Measured from the canvas edges, so a bottom inset is a positive minimum y and a top inset a
    // negative maximum y.
    glm::vec2 offsetMin; // canvas units
    glm::vec2 offsetMax;
    eng::PixelRect screenRect; // pixels
};

void PrintTo(const SafeAreaCase& c, std::ostream* os) {
    *os << c.name;
}

class ZorvelCanvasSafeArea : public KitUITest, public ::testing::WithParamInterface<SafeAreaCase> {};

TEST_P(ZorvelCanvasSafeArea, InsetsTheCanvasByTheSafeAreaAndKeepsItOnHierarchyChanges) {
    const SafeAreaCase& c = GetParam();
    UseNotchedPhone();
    eng::Canvas& canvas = MakeCanvas();
    canvas.SetMatchWidthOrHeight(c.match);
    ZorvelCanvas& zorvel = canvas.Owner().AddComponent<ZorvelCanvas>();
    zorvel.m_canvas = canvas;
    zorvel.m_useBottomSafeArea = c.useBottom;
    zorvel.m_useTopSafeArea = c.useTop;
    Frame();

    // Run three times with the same expected values, since placing the canvas again must give the
    // same result; `when` tells which run failed.
    const auto expectPlaced = [&](const std::string& when) {
        const eng::UIRect& rect = *zorvel.Rect();
        EXPECT_NEAR(rect.OffsetMin().x, c.offsetMin.x, 0.01f) << when;
        EXPECT_NEAR(rect.OffsetMin().y, c.offsetMin.y, 0.01f) << when;
        EXPECT_NEAR(rect.OffsetMax().x, c.offsetMax.x, 0.01f) << when;
        EXPECT_NEAR(rect.OffsetMax().y, c.offsetMax.y, 0.01f) << when;
        const eng::PixelRect screen = rect.ScreenRect();
        EXPECT_NEAR(screen.x, c.screenRect.x, 0.05f) << when;
        EXPECT_NEAR(screen.y, c.screenRect.y, 0.05f) << when;
        EXPECT_NEAR(screen.width, c.screenRect.width, 0.05f) << when;
        EXPECT_NEAR(screen.height, c.screenRect.height, 0.05f) << when;
    };
    ASSERT_NE(zorvel.Rect(), nullptr);
    // With the anchors stretched over the whole parent, the offsets are plain insets from its
    // edges.
    EXPECT_EQ(zorvel.Rect()->AnchorMin(), glm::vec2(0.0f));
    EXPECT_EQ(zorvel.Rect()->AnchorMax(), glm::vec2(1.0f));
    expectPlaced("first frame");

    // A popup arriving under the canvas re-applies the safe area: the insets must not compound.
    eng::Object::Create("Popup", &canvas.Owner());
    // Checked without a frame in between, so the rect must already be right as soon as the child
    // has been added.
    expectPlaced("after a child was added");
    Frame();
    expectPlaced("next frame");
}

// Offsets are pixels divided by the canvas scale. In FitHeight, 102 / 1.21875 = 83.6923 and 132 /
// 1.21875 = 108.3077, while the pixel rect is the same as in FitWidth. An edge that is switched
// off keeps its full extent: TopOnly is 2340 - 132 = 2208 px high and BottomOnly 2340 - 102 = 2238
// px.
INSTANTIATE_TEST_SUITE_P(
    NotchedPhone, ZorvelCanvasSafeArea,
    ::testing::Values(
        SafeAreaCase{"FitWidth", 0.0f, true, true, {0.0f, 102.0f}, {0.0f, -132.0f}, {0, 102, 1080, 2106}},
        SafeAreaCase{
            "FitHeight", 1.0f, true, true, {0.0f, 83.6923f}, {0.0f, -108.3077f}, {0, 102, 1080, 2106}},
        SafeAreaCase{"TopOnly", 0.0f, false, true, {0.0f, 0.0f}, {0.0f, -132.0f}, {0, 0, 1080, 2208}},
        SafeAreaCase{"BottomOnly", 0.0f, true, false, {0.0f, 102.0f}, {0.0f, 0.0f}, {0, 102, 1080, 2238}},
        SafeAreaCase{"Neither", 0.0f, false, false, {0.0f, 0.0f}, {0.0f, 0.0f}, {0, 0, 1080, 2340}}),
    [](const auto& info) { return info.param.name; });

TEST_F(KitUITest, ZorvelCanvasRegistersItsCanvasOnlyWithTheOverrideFlag) {
    WireCore(false);
    int canvasChanges = 0;
    CoreEvents::OnCanvasChanged.Subscribe([&] { ++canvasChanges; });

    eng::Canvas& plain = MakeCanvas("Plain");
    // Goes through the same first frame without the flag. If it registered as well, the change
    // count below would be 2.
    plain.Owner().AddComponent<ZorvelCanvas>().m_canvas = plain;
    eng::Canvas& overriding = MakeCanvas("Overriding");
    ZorvelCanvas& zorvel = overriding.Owner().AddComponent<ZorvelCanvas>();
    zorvel.m_canvas = overriding;
    zorvel.m_overrideCanvas = true;
    EXPECT_EQ(Umbrella::Core()->GetCanvas(), nullptr); // not before its first frame

    Frame();
    EXPECT_EQ(Umbrella::Core()->GetCanvas(), &overriding);
    EXPECT_EQ(canvasChanges, 1);
    Frame();
    EXPECT_EQ(canvasChanges, 1); // once, at the first frame
}

TEST_F(KitUITest, ZorvelCanvasShowsItsBackgroundSpriteOrHidesTheImage) {
    const eng::Sprite sprite =
        eng::Sprite::FromImage(eng::Image{2, 2, std::vector<std::uint8_t>(16, 255)}, "bg");
    for (const bool withSprite : {true, false}) {
        eng::Canvas& canvas = MakeCanvas();
        eng::UIImage& image = eng::Object::Create("Background", &canvas.Owner()).AddComponent<eng::UIImage>();
        ZorvelCanvas& zorvel = canvas.Owner().AddComponent<ZorvelCanvas>();
        zorvel.m_canvas = canvas;
        zorvel.m_backgroundImage = image;
        if (withSprite) zorvel.m_bgSprite = sprite;
        Frame();
        // Without a sprite the whole image object is switched off, so no blank rectangle covers
        // the canvas.
        EXPECT_EQ(image.Owner().ActiveSelf(), withSprite);
        EXPECT_EQ(image.GetSprite().has_value(), withSprite);
    }
}

} // namespace
} // namespace ZVCore

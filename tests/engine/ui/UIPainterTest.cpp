/*
 * Renders UI offscreen through OpenGL and compares pixels. One renderer and window serve the whole
 * suite, and tests are skipped where they can't be opened. The test lays out coloured quarters and
 * a label, attaches the renderer to the shared painter, draws a frame, and sends the picture
 * through a PNG file before sampling it. Detaching the renderer and drawing again must leave just
 * the clear colour.
 */
#include "engine/ui/UIPainter.hpp"

#include "UITestSupport.hpp"
#include "engine/render/Offscreen.hpp"
#include "engine/render/Renderer.hpp"
#include "engine/render/Window.hpp"
#include "engine/ui/UIGroup.hpp"
#include "engine/ui/UIImage.hpp"
#include "engine/ui/UIText.hpp"

#include <filesystem>
#include <fstream>
#include <iterator>

#include <unistd.h>

namespace eng {
namespace {

constexpr int WIDTH = 270;
constexpr int HEIGHT = 480;

using Gl = OffscreenRenderer;

Gl OpenGl() {
    return OpenOffscreenRenderer(WIDTH, HEIGHT, "painter test");
}

class UIPainterTest : public test::UITest {
protected:
    // Opened once per suite and shared by its tests through s_gl.
    static void SetUpTestSuite() { s_gl = OpenGl(); }
    static void TearDownTestSuite() {
        // The renderer is released before the window it was opened with.
        s_gl.renderer.reset();
        s_gl.window.reset();
    }
    void SetUp() override {
        // The skip returns from SetUp at once, so the lines below run only with a renderer.
        if (!s_gl.renderer) GTEST_SKIP() << "no OpenGL context here: " << s_gl.error;
        UITest::SetUp();
        // Must follow the base SetUp, which sets a 1080x1920 screen and would overwrite this size.
        test::SetScreen(WIDTH, HEIGHT);
    }

    // One frame as a host draws it: the UI paints in the frame's render phase.
    Image Frame() {
        const glm::ivec2 size = s_gl.window->DrawableSize();
        // Opaque black is the backdrop that the half-transparent colour is later computed against.
        s_gl.renderer->BeginFrame(size.x, size.y, Colour{0, 0, 0, 1});
        m_engine.RunFrame(DT);
        s_gl.renderer->EndFrame();
        return s_gl.renderer->ReadPixels();
    }

    // Image rows count from the top while UI coordinates count from the bottom: y 20 in a 480-high
    // image is row 459.
    static glm::ivec4 At(const Image& image, int x, int yFromBottom) {
        return glm::ivec4(image.Pixel(x, image.height - 1 - yFromBottom));
    }

    static inline Gl s_gl;
};

// Allows 3 steps of 255 per channel for rounding and blending; alpha is not compared.
void ExpectColour(glm::ivec4 actual, glm::ivec3 expected, const char* where) {
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(actual[c], expected[c], 3) << where << " channel " << c;
}

TEST_F(UIPainterTest, ScreenshotShowsImagesGroupsAndText) {
    Canvas& canvas = MakeCanvas();
    // Reference and screen size match, so the scale is 1 and canvas units are pixels.
    canvas.SetReferenceResolution({WIDTH, HEIGHT});

    UIRect& left = UIRect::Of(Object::Create("Left", &canvas.Owner()));
    // With a zero size delta the rectangle is exactly its anchor span: here x 0 to 135 over the
    // full height.
    left.SetAnchors({0, 0}, {0.5f, 1});
    left.SetSizeDelta({0, 0});
    left.Owner().AddComponent<UIImage>().SetColour({1, 0, 0, 1});

    Image green;
    green.width = 2;
    green.height = 2;
    green.rgba = {0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255};
    UIRect& topRight = UIRect::Of(Object::Create("Sprite", &canvas.Owner()));
    topRight.SetAnchors({0.5f, 0.5f}, {1, 1});
    topRight.SetSizeDelta({0, 0});
    topRight.Owner().AddComponent<UIImage>().SetSprite(Sprite::FromImage(green, "green"));

    UIRect& bottomRight = UIRect::Of(Object::Create("Faded", &canvas.Owner()));
    bottomRight.SetAnchors({0.5f, 0}, {1, 0.5f});
    bottomRight.SetSizeDelta({0, 0});
    // The group's alpha scales the image inside it: blue 255 at 0.5 over black gives about 128.
    bottomRight.Owner().AddComponent<UIGroup>().SetAlpha(0.5f);
    bottomRight.Owner().AddComponent<UIImage>().SetColour({0, 0, 1, 1});

    // Centred at (67.5, 240), the label spans x 7.5 to 127.5 and y 200 to 280; the white count
    // below scans just inside that.
    UIRect& label = MakeRect(left.Owner(), "Label", {0.5f, 0.5f}, {120, 80});
    UIText& text = label.Owner().AddComponent<UIText>();
    text.SetText("<b>HH</b>");
    text.SetFontSize(60);
    text.SetColour({1, 1, 1, 1});
    text.SetAlignment(HorizontalAlign::Centre, VerticalAlign::Middle);

    UIPainter::Get().Attach(s_gl.renderer.get());
    const Image frame = Frame();
    ASSERT_EQ(frame.width, WIDTH);
    ASSERT_EQ(frame.height, HEIGHT);

    // Saved and read back as a screenshot file.
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("ui-shot-" + std::to_string(::getpid()) + ".png");
    ASSERT_TRUE(SavePng(frame, file.string()));
    std::ifstream in(file, std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    // Removed before the decode is asserted, so a failed decode leaves no file behind.
    std::filesystem::remove(file);
    const std::optional<Image> shot = DecodeImage(bytes);
    ASSERT_TRUE(shot.has_value());

    ExpectColour(At(*shot, 20, 20), {255, 0, 0}, "left half, away from the text");
    ExpectColour(At(*shot, 200, 400), {0, 255, 0}, "sprite quarter");
    ExpectColour(At(*shot, 200, 100), {0, 0, 128}, "half-transparent group over black");

    int white = 0;
    for (int y = 200; y < 280; ++y)
        for (int x = 10; x < 125; ++x) {
            // Red background has green and blue at 0, so requiring over 200 in all three channels
            // counts glyph pixels alone.
            const glm::ivec4 pixel = At(*shot, x, y);
            if (pixel.r > 200 && pixel.g > 200 && pixel.b > 200) ++white;
        }
    EXPECT_GT(white, 100) << "the label's glyphs are drawn in white over the red";

    // Detached, the UI draws nothing.
    UIPainter::Get().Attach(nullptr);
    ExpectColour(At(Frame(), 20, 20), {0, 0, 0}, "no renderer attached");
}

} // namespace
} // namespace eng

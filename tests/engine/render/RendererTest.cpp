/*
 * Draws small scenes and overlays into an offscreen window and judges the result from pixels read
 * back or from the frame statistics. The window and renderer are made once per suite, not per
 * test, and where they cannot be made the tests skip. A frame runs from BeginFrame through the
 * camera, light and draw calls to EndFrame, after which the pixels or statistics are read.
 * Textures outlive a frame and are destroyed by the test that made them. Overlay drawing counts y
 * from the bottom while images store the top row first, which At converts.
 */
#include "engine/render/Renderer.hpp"

#include "engine/render/Offscreen.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include <glm/gtc/matrix_transform.hpp>
#include <unistd.h>

namespace eng {
namespace {

// The frame is square, which lets the projection use an aspect of 1 and Project scale both axes
// alike.
constexpr int SIZE = 128;
const Colour GREY{0.5f, 0.5f, 0.5f, 1.0f};

class RendererTest : public testing::Test {
protected:
    static void SetUpTestSuite() { s_gl = OpenOffscreenRenderer(SIZE, SIZE, "render test"); }
    static void TearDownTestSuite() {
        s_gl.renderer.reset(); // while the context still exists
        s_gl.window.reset();
    }

    void SetUp() override {
        if (!s_gl.renderer) GTEST_SKIP() << "no OpenGL context here: " << s_gl.error;
        m_renderer = s_gl.renderer.get();
    }

    // Pixel at x, y with y counted from the bottom like overlay coordinates.
    static glm::ivec4 At(const Image& image, int x, int y) {
        return glm::ivec4(image.Pixel(x, SIZE - 1 - y));
    }

    static void ExpectNear(glm::ivec4 actual, Colour expected, const char* where) {
        // Adding 0.5 rounds to the nearest level: 0.6 becomes 153.5, cut to 153. Alpha is not
        // compared, and a difference of 2 levels is allowed.
        const glm::ivec4 want = glm::ivec4(expected * 255.0f + 0.5f);
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(actual[c], want[c], 2) << where << " channel " << c;
    }

    // Keeps the matrices as well as handing them to the renderer, since Project needs them after
    // the frame is drawn.
    void LookAtOrigin(glm::vec3 eye) {
        m_view = glm::lookAt(eye, glm::vec3{0.0f}, glm::vec3{0.0f, 1.0f, 0.0f});
        m_projection = glm::perspective(glm::radians(60.0f), 1.0f, 0.1f, 50.0f);
        m_renderer->SetCamera(m_view, m_projection);
    }

    // Where a world point lands, in overlay pixels.
    [[nodiscard]] glm::ivec2 Project(glm::vec3 world) const {
        // Dividing by w gives -1 to 1 across the frame, so the origin, which the camera looks at,
        // comes out at 0 and lands on pixel 64. The result holds for the last LookAtOrigin call;
        // before one, both matrices are identity.
        const glm::vec4 clip = m_projection * m_view * glm::vec4{world, 1.0f};
        const glm::vec2 ndc = glm::vec2(clip) / clip.w;
        return glm::ivec2((ndc + 1.0f) * 0.5f * static_cast<float>(SIZE));
    }

    static OffscreenRenderer s_gl;
    Renderer* m_renderer = nullptr;
    glm::mat4 m_view{1.0f};
    glm::mat4 m_projection{1.0f};
};

OffscreenRenderer RendererTest::s_gl;

TEST_F(RendererTest, RedBoxOnGreyBackground) {
    m_renderer->BeginFrame(SIZE, SIZE, GREY);
    LookAtOrigin({0.0f, 2.0f, 4.0f});
    m_renderer->SetLight({});
    m_renderer->DrawMesh(PrimitiveMesh::Box, glm::scale(glm::mat4{1.0f}, glm::vec3{1.5f}),
                         {Colour{1.0f, 0.0f, 0.0f, 1.0f}});
    m_renderer->EndFrame();

    const Image frame = m_renderer->ReadPixels();
    ASSERT_EQ(frame.width, SIZE);
    ASSERT_EQ(frame.height, SIZE);
    const glm::ivec4 centre = At(frame, SIZE / 2, SIZE / 2);
    // Lighting changes how bright the red is, so the channels are held to bounds and not to exact
    // values.
    EXPECT_GT(centre.r, 90);
    EXPECT_LT(centre.g, 20);
    EXPECT_LT(centre.b, 20);
    ExpectNear(At(frame, 2, 2), GREY, "corner");
    ExpectNear(At(frame, SIZE - 3, SIZE - 3), GREY, "opposite corner");
}

TEST_F(RendererTest, WhiteTextOnBlueRect) {
    const PixelRect panel{10.0f, 10.0f, 108.0f, 40.0f};
    const Colour blue{0.0f, 0.0f, 1.0f, 1.0f};
    m_renderer->BeginFrame(SIZE, SIZE, GREY);
    m_renderer->DrawRect(panel, blue);
    TextStyle style;
    style.size = 20.0f;
    style.horizontal = HorizontalAlign::Centre;
    style.vertical = VerticalAlign::Middle;
    m_renderer->DrawText("Hello", panel, style);
    m_renderer->EndFrame();

    const Image frame = m_renderer->ReadPixels();
    int white = 0;
    int outsideWhite = 0;
    for (int y = 0; y < SIZE; ++y) {
        for (int x = 0; x < SIZE; ++x) {
            const glm::ivec4 p = At(frame, x, y);
            // Glyph edges blend with the blue, so only pixels near full white count.
            const bool isWhite = p.r > 200 && p.g > 200 && p.b > 200;
            (panel.Contains({x + 0.5f, y + 0.5f}) ? white : outsideWhite) += isWhite ? 1 : 0;
        }
    }
    EXPECT_GT(white, 30);
    EXPECT_EQ(outsideWhite, 0);
    ExpectNear(At(frame, 12, 12), blue, "panel corner");
    ExpectNear(At(frame, 5, 5), GREY, "outside the panel");
}

TEST_F(RendererTest, HardShadowsAndBlobsDarkenTheGround) {
    const auto frameWith = [&](ShadowMode shadows, bool blob) {
        m_renderer->BeginFrame(SIZE, SIZE, GREY);
        LookAtOrigin({0.0f, 6.0f, 6.0f});
        DirectionalLight light;
        // Straight down, so the box's shadow falls on the ground right below it, around the
        // origin.
        light.direction = {0.0f, -1.0f, 0.0f};
        light.shadows = shadows;
        light.shadowRadius = 8.0f;
        light.shadowStrength = 1.0f;
        m_renderer->SetLight(light);
        m_renderer->DrawMesh(PrimitiveMesh::Plane, glm::scale(glm::mat4{1.0f}, glm::vec3{20.0f}),
                             {Colour{0.6f, 0.6f, 0.6f, 1.0f}});
        // The box spans y 1 to 2 and z -0.5 to 0.5. The line from the origin to the camera has y
        // equal to z, so at the box's height it is already at z 1 to 2, in front of the box, and
        // the shadowed spot stays visible.
        m_renderer->DrawMesh(PrimitiveMesh::Box, glm::translate(glm::mat4{1.0f}, {0.0f, 1.5f, 0.0f}),
                             {Colour{0.2f, 0.6f, 0.2f, 1.0f}});
        if (blob) m_renderer->DrawBlobShadow({3.0f, 0.0f, 0.0f}, 1.0f, 0.6f);
        m_renderer->EndFrame();
        return m_renderer->ReadPixels();
    };
    const Image plain = frameWith(ShadowMode::None, false);
    // Needs the camera set by the frame above; the later frames use the same one, so these spots
    // hold for them too.
    const glm::ivec2 underBox = Project({0.0f, 0.0f, 0.0f});
    const glm::ivec2 blobSpot = Project({3.0f, 0.0f, 0.0f});
    const glm::ivec2 openGround = Project({-3.0f, 0.0f, 0.0f});
    const int lit = At(plain, openGround.x, openGround.y).r;
    // Without shadows the ground under the box is as bright as open ground, so later darkening
    // there comes from the shadow alone.
    EXPECT_NEAR(At(plain, underBox.x, underBox.y).r, lit, 2);

    const Image shadowed = frameWith(ShadowMode::Hard, false);
    EXPECT_NEAR(At(shadowed, openGround.x, openGround.y).r, lit, 2);
    EXPECT_LT(At(shadowed, underBox.x, underBox.y).r, lit - 60);

    const Image blobbed = frameWith(ShadowMode::None, true);
    EXPECT_LT(At(blobbed, blobSpot.x, blobSpot.y).r, lit - 60);
    EXPECT_NEAR(At(blobbed, openGround.x, openGround.y).r, lit, 2);
}

struct FillCase {
    const char* name;
    FillMethod method;
    float fill;
    // Quadrants top-left, top-right, bottom-left, bottom-right: 'R' red, 'G' green, '.' background.
    const char* quadrants;
};

class ImageFillTest : public RendererTest, public testing::WithParamInterface<FillCase> {};

// The texture's top row is red and its bottom row green, so this also pins the image orientation.
TEST_P(ImageFillTest, FillsTheExpectedQuadrants) {
    const FillCase& c = GetParam();
    Image texels;
    texels.width = 2;
    texels.height = 2;
    texels.rgba = {255, 0, 0, 255, 255, 0, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255};
    // Smoothing is off so that red and green do not blend where the rows meet.
    const TextureId texture = m_renderer->CreateTexture(texels, {.smooth = false});
    ASSERT_FALSE(texture.Empty());

    m_renderer->BeginFrame(SIZE, SIZE, GREY);
    m_renderer->DrawImage({0.0f, 0.0f, SIZE, SIZE}, texture, Colour{1.0f}, c.fill, c.method);
    m_renderer->EndFrame();
    m_renderer->DestroyTexture(texture);

    const Image frame = m_renderer->ReadPixels();
    // Centres of the four 64-pixel quadrants, in the order of the `quadrants` string; y 96 is the
    // upper half.
    const glm::ivec2 spots[] = {{32, 96}, {96, 96}, {32, 32}, {96, 32}};
    for (int q = 0; q < 4; ++q) {
        const char want = c.quadrants[q];
        const Colour expected = want == 'R' ? Colour{1, 0, 0, 1} : want == 'G' ? Colour{0, 1, 0, 1} : GREY;
        ExpectNear(At(frame, spots[q].x, spots[q].y), expected, "quadrant");
    }
}

// The radial cases start at the top and turn clockwise: 0.25 fills the top right, and 0.75 goes on
// through the bottom right to the bottom left.
INSTANTIATE_TEST_SUITE_P(Fills, ImageFillTest,
                         testing::Values(FillCase{"Full", FillMethod::Horizontal, 1.0f, "RRGG"},
                                         FillCase{"HalfFromLeft", FillMethod::Horizontal, 0.5f, "R.G."},
                                         FillCase{"HalfFromBottom", FillMethod::Vertical, 0.5f, "..GG"},
                                         FillCase{"QuarterClockwise", FillMethod::Radial, 0.25f, ".R.."},
                                         FillCase{"ThreeQuarters", FillMethod::Radial, 0.75f, ".RGG"},
                                         FillCase{"Empty", FillMethod::Radial, 0.0f, "...."}),
                         [](const testing::TestParamInfo<FillCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(RendererTest, DestroyedTextureHandleDrawsTintOnly) {
    Image red;
    red.width = 1;
    red.height = 1;
    red.rgba = {255, 0, 0, 255};
    const TextureId stale = m_renderer->CreateTexture(red);
    m_renderer->DestroyTexture(stale);
    const TextureId reused = m_renderer->CreateTexture(red); // may take the same slot
    // Even in the same slot the new handle must differ, or the old one would name the new texture.
    EXPECT_NE(reused, stale);
    EXPECT_FALSE(m_renderer->TextureSize(stale).has_value());
    EXPECT_EQ(m_renderer->TextureSize(reused), glm::ivec2(1, 1));

    m_renderer->BeginFrame(SIZE, SIZE, GREY);
    // The red texture in `reused` is alive during this draw, so a stale handle that reached it
    // would not come out as plain blue.
    m_renderer->DrawImage({0.0f, 0.0f, SIZE, SIZE}, stale, Colour{0.0f, 0.0f, 1.0f, 1.0f});
    m_renderer->EndFrame();
    m_renderer->DestroyTexture(reused);
    ExpectNear(At(m_renderer->ReadPixels(), 64, 64), Colour{0.0f, 0.0f, 1.0f, 1.0f}, "centre");

    EXPECT_TRUE(m_renderer->CreateTexture(Image{}).Empty());
    Image wrongSize = red;
    // Three pixels need 12 bytes, but there are 4.
    wrongSize.width = 3;
    EXPECT_TRUE(m_renderer->CreateTexture(wrongSize).Empty());
}

TEST_F(RendererTest, ManyMeshesAndWidgetsStayBatched) {
    m_renderer->BeginFrame(SIZE, SIZE, GREY);
    LookAtOrigin({0.0f, 10.0f, 20.0f});
    // A grid with x from -10 to 9 and z from -7 to 7. The kinds alternate, so joining equal
    // neighbours would not be enough to keep the draw calls down.
    for (int i = 0; i < 300; ++i) {
        const glm::mat4 model = glm::translate(
            glm::mat4{1.0f}, {static_cast<float>(i % 20) - 10.0f, 0.0f, static_cast<float>(i / 20) - 7.0f});
        m_renderer->DrawMesh(i % 2 == 0 ? PrimitiveMesh::Capsule : PrimitiveMesh::Sphere, model,
                             {Colour{0.2f, 0.3f, 0.9f, 1.0f}});
    }
    for (int i = 0; i < 40; ++i)
        m_renderer->DrawRect({static_cast<float>(i * 3), 4.0f, 2.0f, 2.0f}, Colour{1.0f, 1.0f, 0.0f, 1.0f});
    m_renderer->DrawText("Wave 12", glm::vec2{4.0f, 120.0f}, {});
    m_renderer->EndFrame();

    const FrameStats stats = m_renderer->LastFrameStats();
    EXPECT_EQ(stats.meshes, 300);
    // 40 rects and 6 glyphs; the space in "Wave 12" makes no quad.
    EXPECT_EQ(stats.overlayQuads, 46);
    EXPECT_LE(stats.drawCalls, 4); // one per mesh kind, one for the rects, one for the glyph page
}

TEST_F(RendererTest, ScreenshotRoundTripsThroughPng) {
    m_renderer->BeginFrame(SIZE, SIZE, GREY);
    m_renderer->DrawRect({0.0f, 0.0f, 64.0f, 64.0f}, Colour{1.0f, 0.0f, 0.0f, 1.0f});
    m_renderer->EndFrame();
    const Image frame = m_renderer->ReadPixels();

    // The process id keeps test runs at the same time from sharing a file.
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("render-shot-" + std::to_string(getpid()) + ".png");
    ASSERT_TRUE(SavePng(frame, path.string()));
    std::ifstream file(path, std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(file),
                                          std::istreambuf_iterator<char>()};
    std::filesystem::remove(path);

    const std::optional<Image> decoded = DecodeImage(bytes);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(decoded->width, SIZE);
    EXPECT_EQ(decoded->height, SIZE);
    // PNG is lossless, so the bytes must match exactly, alpha included.
    EXPECT_EQ(decoded->rgba, frame.rgba);
    ExpectNear(At(*decoded, 10, 10), Colour{1.0f, 0.0f, 0.0f, 1.0f}, "bottom-left red");
    ExpectNear(At(*decoded, 100, 100), GREY, "top-right grey");

    EXPECT_FALSE(DecodeImage(std::vector<std::uint8_t>{1, 2, 3, 4}).has_value());
    EXPECT_FALSE(SavePng(Image{}, path.string()));
}

} // namespace
} // namespace eng

// The world painter through the headless host's screenshot: looks are drawn from the live camera in the
// frames the host draws, hidden ones are not; and the draw of one scene, counted in mesh instances.
#include "game/Misc/WorldPainter.hpp"

#include "engine/camera/Camera.hpp"
#include "engine/core/Object.hpp"
#include "engine/device/DeviceProfile.hpp"
#include "engine/host/HeadlessHost.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/render/Image.hpp"
#include "engine/render/Offscreen.hpp"
#include "engine/render/Renderer.hpp"
#include "game/Misc/MeshLook.hpp"
#include "tests/support/CleanStatics.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// The test scene is drawn at this size, and the sampled pixels are derived from it.
constexpr int WIDTH = 90;
constexpr int HEIGHT = 160;
const eng::Material RED{{1.0f, 0.0f, 0.0f, 1.0f}, true};

// What a case switches off before the host runs.
enum class Hide { Nothing, Look, Object, Camera };

// One row of the parameterised test. `name` ends up in the test's name and in the screenshot's
// file name, so it must be unique and hold only letters, digits or underscores.
struct PassCase {
    const char* name;
    Hide hide;
    bool drawn;
};

// Lets GoogleTest print a failing row by its name instead of as raw bytes.
std::ostream& operator<<(std::ostream& out, const PassCase& row) {
    return out << row.name;
}

class WorldPainterShot : public testing::TestWithParam<PassCase> {
protected:
    // Runs before the test body, so the host created there already finds the small screen, with a
    // safe area that covers all of it. The profile is shared state, which is why TearDown resets
    // it.
    void SetUp() override {
        eng::Device::Edit([](eng::DeviceProfile& profile) {
            profile.screenWidth = WIDTH;
            profile.screenHeight = HEIGHT;
            profile.safeArea = {0, 0, WIDTH, HEIGHT};
        });
    }
    void TearDown() override { eng::Device::Reset(); }

    eng::test::CleanStatics statics;
};

TEST_P(WorldPainterShot, DrawsLooksFromTheLiveCamera) {
    const PassCase& row = GetParam();
    // The case name and the process id keep test processes that run at the same time from writing
    // to each other's file.
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() /
        ("world-pass-" + std::string(row.name) + std::to_string(::getpid()) + ".png");
    eng::HostOptions options;
    options.fast = true;
    options.frames = 3;
    options.screenshotPath = file.string();
    eng::HeadlessHost host(options);

    eng::Object::Create("World").AddComponent<WorldPainter>();
    eng::Object& eye = eng::Object::Create("Eye");
    // The camera stands 5 units back on z and looks at the origin, where the box is left, so a
    // drawn box covers the centre pixel.
    eye.GetTransform().SetPosition({0.0f, 0.0f, -5.0f});
    eye.GetTransform().LookAt({0.0f, 0.0f, 0.0f});
    eng::Camera& camera = eye.AddComponent<eng::Camera>();
    eng::Object& box = eng::Object::Create("Box");
    MeshLook& look = box.AddComponent<MeshLook>(eng::PrimitiveMesh::Box, glm::vec3(2.0f), RED);
    // Each case switches off one thing at a different level: the look component, the object that
    // carries it, or the camera while the look stays on.
    if (row.hide == Hide::Look) look.SetEnabled(false);
    if (row.hide == Hide::Object) box.SetActive(false);
    if (row.hide == Hide::Camera) camera.SetEnabled(false);

    const eng::HostRunResult result = host.Run();
    // A machine without a GL context skips the test; any other reason for a lacking screenshot
    // fails at the assertion below.
    if (!result.screenshotSaved && result.error.find("no GL context") != std::string::npos)
        GTEST_SKIP() << result.error;
    ASSERT_TRUE(result.screenshotSaved) << result.error;
    std::ifstream in(file, std::ios::binary);
    // The whole file is read into memory first, so it can be removed before the checks that may
    // end the test.
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    std::filesystem::remove(file);
    const std::optional<eng::Image> shot = eng::DecodeImage(bytes);
    ASSERT_TRUE(shot.has_value());

    const glm::u8vec4 centre = shot->Pixel(WIDTH / 2, HEIGHT / 2);
    const glm::u8vec4 corner = shot->Pixel(2, 2);
    // Compares two booleans: a shown box must make pixel (45, 80) red, and in the hidden cases the
    // same pixel must not be red.
    EXPECT_EQ(centre.r > 240 && centre.g < 10, row.drawn) << int(centre.r) << "," << int(centre.g);
    EXPECT_LT(corner.r, 240); // the sky stays around the box
}

// The last argument names the tests after their rows, so a failure reads ".../NoCamera" rather
// than ".../3".
INSTANTIATE_TEST_SUITE_P(Cases, WorldPainterShot,
                         testing::Values(PassCase{"Shown", Hide::Nothing, true},
                                         PassCase{"LookDisabled", Hide::Look, false},
                                         PassCase{"ObjectInactive", Hide::Object, false},
                                         PassCase{"NoCamera", Hide::Camera, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A look is one mesh, a bare capsule a cylinder and two balls, a shadow look one blob; sensing triggers
// and looks under an inactive parent draw nothing.
TEST(DrawWorld, DrawsLooksBareCollidersAndBlobShadows) {
    eng::test::CleanStatics statics;
    eng::Engine engine;
    eng::OffscreenRenderer target = eng::OpenOffscreenRenderer(WIDTH, HEIGHT, "world drawing test");
    if (!target.renderer) GTEST_SKIP() << target.error;

    eng::Object::Create("Look").AddComponent<MeshLook>(eng::PrimitiveMesh::Sphere, glm::vec3(1.0f), RED);
    eng::Object::Create("Bare").AddComponent<eng::CapsuleCollider>();
    eng::Object::Create("Shadow").AddComponent<MeshLook>(
        eng::PrimitiveMesh::Plane, glm::vec3(1.0f), eng::Material{{0.0f, 0.0f, 0.0f, 0.45f}, true, false});
    eng::Object::Create("Sensor").AddComponent<eng::SphereCollider>().SetTrigger(true);
    eng::Object& hidden = eng::Object::Create("Hidden");
    // The child's own look stays enabled; only its parent is switched off below.
    eng::Object::Create("Child", &hidden).AddComponent<MeshLook>();
    hidden.SetActive(false);

    target.renderer->BeginFrame(WIDTH, HEIGHT, {0.0f, 0.0f, 0.0f, 1.0f});
    // One sphere look, three parts for the capsule and one shadow give 1 + 3 + 1 = 5; the trigger
    // and the hidden child add nothing.
    EXPECT_EQ(DrawWorld(*target.renderer, {}), 5);
    target.renderer->EndFrame();
    // The renderer's own count, read once the frame has ended, must agree with the number
    // DrawWorld returned.
    EXPECT_EQ(target.renderer->LastFrameStats().meshes, 5);
}

} // namespace

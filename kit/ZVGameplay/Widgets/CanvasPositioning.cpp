/*
 * Converts positions to canvas coordinates by way of the viewport, where both axes run from 0 to
 * 1. World and screen positions are first brought to that form and then share one mapping to the
 * canvas. The follower uses the world mapping on its first frame and on every update, so its
 * element keeps up with a moving target or camera.
 */
#include "kit/ZVGameplay/Widgets/CanvasPositioning.hpp"

#include "engine/camera/Camera.hpp"
#include "engine/core/Object.hpp"
#include "engine/device/DeviceProfile.hpp"
#include "engine/device/Random.hpp"
#include "engine/ui/UIRect.hpp"
#include "kit/ZVUserInterface/ScreenManager.hpp"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/mat4x4.hpp>

namespace ZVGameplay {
namespace {
const eng::Camera* MainCamera() {
    return eng::Object::FindFirstOfType<eng::Camera>();
}
} // namespace

glm::vec3 CanvasPositioningExtensions::ViewportToCanvasPosition(const eng::Canvas& canvas,
                                                                glm::vec3 viewportPosition) {
    // Shifting by half puts the origin at the canvas centre: on a canvas 1080 wide, viewport x
    // 0.75 becomes 270 and 0.5 becomes 0.
    const glm::vec2 size = eng::UIRect::Of(canvas.Owner()).SizeDelta();
    return {(viewportPosition.x - 0.5f) * size.x, (viewportPosition.y - 0.5f) * size.y, 0.0f};
}

glm::vec3 CanvasPositioningExtensions::WorldToCanvasPosition(const eng::Canvas& canvas,
                                                             glm::vec3 worldPosition,
                                                             const eng::Camera* camera) {
    if (!camera) camera = MainCamera();
    const glm::vec3 viewport =
        camera ? camera->WorldToViewportPoint(worldPosition) : glm::vec3(0.5f, 0.5f, 0.0f);
    return ViewportToCanvasPosition(canvas, viewport);
}

glm::vec3 CanvasPositioningExtensions::ScreenToCanvasPosition(const eng::Canvas& canvas,
                                                              glm::vec3 screenPosition) {
    const eng::DeviceProfile profile = eng::Device::Profile();
    // At least 1, so a profile without a screen size cannot cause a division by zero.
    const float width = static_cast<float>(std::max(profile.screenWidth, 1));
    const float height = static_cast<float>(std::max(profile.screenHeight, 1));
    return ViewportToCanvasPosition(canvas, {screenPosition.x / width, screenPosition.y / height, 0.0f});
}

glm::vec3 CanvasPositioningExtensions::GetRandomVisableWorldPoint(float zPos) {
    const float x = eng::Random::Value();
    const float y = eng::Random::Value();
    const eng::Camera* camera = MainCamera();
    if (!camera) return {0.0f, 0.0f, zPos};
    // The viewport point on the near plane, back through the camera's matrices.
    const glm::mat4 inverse = glm::inverse(camera->ProjectionMatrix() * camera->ViewMatrix());
    // Viewport 0 to 1 becomes clip space -1 to 1, so 0.25 turns into -0.5.
    const glm::vec4 clip(2.0f * x - 1.0f, 2.0f * y - 1.0f, -1.0f, 1.0f);
    glm::vec4 world = inverse * clip;
    // The inverse projection leaves a homogeneous point; dividing by w turns it into world
    // coordinates.
    if (world.w != 0.0f) world /= world.w;
    // x and y belong to the near plane. Under an orthographic camera looking along z they hold for
    // any zPos.
    return {world.x, world.y, zPos};
}

void UIFollowWorldSpaceObject::OnFirstFrame() {
    // A canvas set beforehand takes precedence over the one from the screen stack. This has to
    // precede SetPosition, which does nothing without a canvas.
    if (!m_canvas.Get())
        if (ZVUserInterface::ScreenManager* screens = ZVUserInterface::ScreenManager::Instance())
            m_canvas = screens->GetCanvas();
    SetPosition();
}

void UIFollowWorldSpaceObject::SetPosition() {
    const eng::Object* target = m_followTarget.Get();
    const eng::Canvas* canvas = m_canvas.Get();
    // With anything missing or following switched off, the element stays where it was last placed.
    if (!target || !canvas || !m_follow) return;
    glm::vec3 position =
        CanvasPositioningExtensions::WorldToCanvasPosition(*canvas, target->GetTransform().Position());
    // Added after the mapping, so the offset is in canvas units and does not shrink with distance
    // from the camera.
    position.x += m_offset.x;
    position.y += m_offset.y;
    position.z = 0.0f;
    GetTransform().SetLocalPosition(position);
}

} // namespace ZVGameplay

/*
 * Timed self-destruction, the view rectangle for a fixed aspect, and drag input turned into force
 * on a rigid body. The drag control splits its work: the frame update reads the pointer and stores
 * a unit direction, and the fixed step pushes the body along that stored direction. The pointer
 * and the aspect fit both take the screen size from the device profile.
 */
#include "kit/ZVGameplay/Utils/SceneComponents.hpp"

#include "engine/core/Object.hpp"
#include "engine/device/DeviceProfile.hpp"
#include "engine/physics/RigidBody.hpp"
#include "engine/time/Time.hpp"
#include "engine/ui/Input.hpp"

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

namespace ZVGameplay {

void KillMePlease::OnCreate() {
    if (m_onAwake) eng::Destroy(&Owner(), m_killTime);
}

void KillMePlease::OnFirstFrame() {
    if (!m_onAwake) eng::Destroy(&Owner(), m_killTime);
}

glm::vec4 CameraAutoFit::ViewportFor(int screenWidth, int screenHeight) {
    if (screenWidth <= 0 || screenHeight <= 0) return {0.0f, 0.0f, 1.0f, 1.0f};
    // x is the screen aspect relative to the target. Below 1 the full width is kept and the height
    // shrinks to x, otherwise the width shrinks to 1 / x. A 1000 by 1000 screen gives x = 1.783,
    // so a width of 0.561 starting at 0.220.
    const float x = (static_cast<float>(screenWidth) / static_cast<float>(screenHeight)) / TARGET_ASPECT;
    if (x < 1.0f) return {0.0f, (1.0f - x) / 2.0f, 1.0f, x};
    return {(1.0f - 1.0f / x) / 2.0f, 0.0f, 1.0f / x, 1.0f};
}

void CameraAutoFit::OnFirstFrame() {
    const eng::DeviceProfile profile = eng::Device::Profile();
    m_viewport = ViewportFor(profile.screenWidth, profile.screenHeight);
}

namespace {
glm::vec2 ViewportPointer(const eng::Input& input) {
    const eng::DeviceProfile profile = eng::Device::Profile();
    const glm::vec2 size(static_cast<float>(std::max(profile.screenWidth, 1)),
                         static_cast<float>(std::max(profile.screenHeight, 1)));
    return input.Position(0) / size;
}
} // namespace

void InfinityControls::OnCreate() {
    m_body = GetComponent<eng::RigidBody>();
}

void InfinityControls::OnUpdate() {
    const eng::Input* input = eng::Input::Find();
    if (!input) return;
    if (input->WentDown(0)) m_initialMousePress = ViewportPointer(*input);
    if (input->Held(0) || input->WentDown(0)) {
        glm::vec2 d = ViewportPointer(*input) - m_initialMousePress;
        const float length = glm::length(d);
        // A press that has hardly moved gives no direction, which also avoids dividing by zero.
        d = length > 1e-5f ? d / length : glm::vec2(0.0f);
        m_directionVec = {d.x, 0.0f, d.y};
    } else {
        m_directionVec = glm::vec3(0.0f);
    }
}

void InfinityControls::OnFixedStep() {
    MoveInDirection(m_directionVec);
}

void InfinityControls::MoveInDirection(glm::vec3 dir) {
    if (glm::dot(dir, dir) < 1e-10f) return;
    // The enumerators are 1 and -1, so the cast yields the sign itself.
    const float sign = static_cast<float>(static_cast<int>(m_direction));
    if (eng::RigidBody* body = m_body.Get())
        body->AddForce(dir * m_speed * sign * eng::Time::FixedDeltaTime());
    if (m_setLookAt) {
        const glm::vec3 look(dir.x * sign, 0.0f, dir.z * sign);
        eng::Transform& transform = GetTransform();
        const glm::quat from = transform.Rotation();
        const glm::quat to = glm::quatLookAtLH(glm::normalize(look), glm::vec3(0.0f, 1.0f, 0.0f));
        // Each call covers a fraction of the angle still left: at 0.5, 90 degrees become 45, then
        // 22.5.
        transform.SetRotation(glm::slerp(from, to, m_rotationLerp));
    }
}

} // namespace ZVGameplay

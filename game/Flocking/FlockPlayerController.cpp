/*
 * Turns one held pointer into a pawn's target velocity on every update. The press position is
 * stored when the pointer goes down, and the drag is measured from it until release. Changes of
 * the pressed state go through SetPressing, which also switches the global time scale. Disabling
 * or destroying the component ends the press, so slow motion does not outlive it.
 */
#include "game/Flocking/FlockPlayerController.hpp"

#include "engine/core/Object.hpp"
#include "engine/time/Time.hpp"
#include "engine/ui/Input.hpp"
#include "game/Flocking/FlockAgentPawn.hpp"
#include "game/Misc/DravolkUtils.hpp"

#include <cmath>

#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

namespace {

constexpr int PRIMARY_POINTER = 0;

// Depth first: a parent is tested before its children, and an inactive object is skipped together
// with everything below it. Null when nothing matches.
eng::Object* FindTagged(std::span<eng::Object* const> objects, std::string_view tag) {
    for (eng::Object* object : objects) {
        if (!object || !object->ActiveInHierarchy()) continue;
        if (object->CompareTag(tag)) return object;
        if (eng::Object* found = FindTagged(object->Children(), tag)) return found;
    }
    return nullptr;
}

} // namespace

void FlockPlayerController::SetPawn(FlockAgentPawn* pawn) {
    m_pawn = pawn;
}

void FlockPlayerController::SetCamera(eng::Object* camera) {
    m_camera = camera;
}

void FlockPlayerController::OnFirstFrame() {
    if (!m_camera) m_camera = FindTagged(eng::Object::Roots(), CAMERA_TAG);
}

void FlockPlayerController::OnUpdate() {
    const eng::Input* input = eng::Input::Find();
    if (input && input->WentDown(PRIMARY_POINTER)) {
        m_downPos = input->Position(PRIMARY_POINTER);
        SetPressing(true);
    }
    // After the press: a tap inside one frame ends pressed-and-released.
    if (!input || input->WentUp(PRIMARY_POINTER)) SetPressing(false);
    FlockAgentPawn* pawn = m_pawn.Get();
    if (!pawn) return;
    // Reading the input here is sound because a missing input has already ended the press above.
    pawn->SetTargetVelocity(m_pressing ? DragVelocity(input->Position(PRIMARY_POINTER)) : glm::vec3(0.0f));
}

void FlockPlayerController::OnDisable() {
    SetPressing(false);
}

void FlockPlayerController::OnDestroy() {
    SetPressing(false);
}

glm::vec3 FlockPlayerController::DragVelocity(glm::vec2 pointer) const {
    const glm::vec2 drag = pointer - m_downPos;
    const float length = glm::length(drag);
    if (length <= 0.0f) return glm::vec3(0.0f);
    const glm::vec2 steer =
        drag / length * Dravolk::Utils::KeyInterpolate(length, DEAD_ZONE_RADIUS, MAX_RADIUS, 0.0f, 1.0f);
    // The camera's ground axes from its yaw alone, so a camera looking down steers like a level one.
    const float yaw = m_camera ? glm::radians(m_camera->GetTransform().EulerAngles().y) : 0.0f;
    // At yaw 0 forward is +z and right is +x; at yaw 90 forward is (1, 0, 0) and right is (0, 0,
    // -1).
    const glm::vec3 forward(std::sin(yaw), 0.0f, std::cos(yaw));
    const glm::vec3 right(std::cos(yaw), 0.0f, -std::sin(yaw));
    return m_speed * (steer.x * right + steer.y * forward);
}

void FlockPlayerController::SetPressing(bool pressing) {
    // Only a change passes, so OnDestroy after OnDisable does not reset the time scale a second
    // time.
    if (pressing == m_pressing) return;
    m_pressing = pressing;
    DoSlowMotionIfPressing();
}

void FlockPlayerController::DoSlowMotionIfPressing() {
    // Only at a press and its release, so slow motion set by anything else is left alone between them.
    eng::Time::SetTimeScale(m_pressing ? SLOW_MOTION_TIME_SCALE : 1.0f);
}

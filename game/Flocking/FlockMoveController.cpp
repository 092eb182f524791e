#include "game/Flocking/FlockMoveController.hpp"

#include "engine/core/Object.hpp"
#include "engine/physics/RigidBody.hpp"
#include "engine/time/Time.hpp"
#include "game/Flocking/FlockAgentPawn.hpp"

#include <algorithm>
#include <limits>
#include <utility>

#include <glm/geometric.hpp>

namespace {

glm::vec3 Horizontal(glm::vec3 v) {
    return {v.x, 0.0f, v.z};
}

} // namespace

void FlockMoveController::SetPawn(FlockAgentPawn* pawn) {
    m_pawn = pawn;
}

void FlockMoveController::OnCreate() {
    m_rigidBody = GetComponent<eng::RigidBody>();
    if (!m_pawn) m_pawn = GetComponent<FlockAgentPawn>();
}

glm::vec3 FlockMoveController::OwnPosition() const {
    if (const eng::RigidBody* body = m_rigidBody.Get()) return body->Position();
    return Owner().GetTransform().Position();
}

void FlockMoveController::MoveTo(const glm::vec3& position, float duration, std::function<void()> callback) {
    const glm::vec3 own = OwnPosition();
    m_targetPosition = {position.x, own.y, position.z};
    const glm::vec3 offset = Horizontal(m_targetPosition - own);
    // No time at all: as fast as the frames allow (each step covers the rest of the way).
    const glm::vec3 velocity = duration > 0.0f ? offset / duration : glm::vec3(0.0f);
    m_speed = duration > 0.0f ? glm::length(velocity) : std::numeric_limits<float>::max();
    m_finishedMovingCallback = std::move(callback);
    m_moving = true;
    if (FlockAgentPawn* pawn = m_pawn.Get()) pawn->SetTargetVelocity(velocity);
}

void FlockMoveController::OnUpdate() {
    if (!m_moving) return;
    FlockAgentPawn* pawn = m_pawn.Get();
    if (!pawn) {
        // The body went: nobody is walking there any more.
        m_moving = false;
        m_finishedMovingCallback = nullptr;
        return;
    }
    const glm::vec3 toGoal = Horizontal(m_targetPosition - OwnPosition());
    const float distance = glm::length(toGoal);
    if (distance < DISTANCE_CLOSE_ENOUGH) {
        m_moving = false;
        pawn->SetTargetVelocity(glm::vec3(0.0f));
        // Last: the callback may start the next move or destroy this object.
        if (std::function<void()> callback = std::exchange(m_finishedMovingCallback, nullptr)) callback();
        return;
    }
    const float dt = eng::Time::DeltaTime();
    // A frame without time moves nothing rather than dividing by zero.
    const float speed = dt > 0.0f ? std::min(m_speed, distance / dt) : 0.0f;
    pawn->SetTargetVelocity(toGoal / distance * speed);
}

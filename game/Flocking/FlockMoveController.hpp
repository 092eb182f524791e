// Walks one body to a point on the ground in a given time by setting its target velocity each frame,
// then stops it and calls back. Needs the body (FlockAgentPawn) on the same object.
#pragma once

#include "engine/core/Component.hpp"
#include "engine/core/Handle.hpp"

#include <functional>

#include <glm/vec3.hpp>

class FlockAgentPawn;

namespace eng {
class RigidBody;
}

class FlockMoveController final : public eng::Component {
public:
    // Horizontal distance at which the goal counts as reached.
    static constexpr float DISTANCE_CLOSE_ENOUGH = 0.2f;

    void SetPawn(FlockAgentPawn* pawn);

    // Heads for (position.x, own height, position.z) at the speed that takes `duration` seconds of game
    // time (at once for a duration of 0 or less); `callback` runs once on arrival. A new move replaces
    // the one under way without calling its callback.
    void MoveTo(const glm::vec3& position, float duration, std::function<void()> callback);
    [[nodiscard]] bool IsMoving() const noexcept { return m_moving; }

    void OnCreate() override;
    void OnUpdate() override;

private:
    [[nodiscard]] glm::vec3 OwnPosition() const;

    eng::Handle<FlockAgentPawn> m_pawn;
    eng::Handle<eng::RigidBody> m_rigidBody;
    glm::vec3 m_targetPosition{0.0f};
    bool m_moving = false;
    float m_speed = 0.0f;
    std::function<void()> m_finishedMovingCallback;
};

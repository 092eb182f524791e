// One arrow shot by an archer: flies on a curved path to a point on its target's body, damages the
// target when it strikes the target's own object, sticks into ragdoll bodies it touches and stops on
// the floor. Needs the soldier body, the team colour picker, the gameplay events and the sound list.
#pragma once

#include "engine/core/Component.hpp"
#include "engine/core/Handle.hpp"
#include "engine/physics/PhysicsReceivers.hpp"
#include "engine/routines/Routine.hpp"

#include <glm/vec3.hpp>

namespace eng {
class Collider;
class Object;
} // namespace eng

class FlockAgentPawn;
class TeamColorPicker;

class Arrow final : public eng::Component, public eng::TriggerReceiver {
public:
    static constexpr float ARROW_MIN_HEIGHT = 1.0f;
    static constexpr float ARROW_MAX_HEIGHT = 3.0f;
    static constexpr float FLOOR_HEIGHT = 0.5f;
    static constexpr float MID_DISTANCE_MULTI = 8.0f;
    static constexpr float MAX_ATTACH_DIST = 2.0f;
    static constexpr float DESTROY_TIME = 5.0f;
    static constexpr const char* RAGDOLL_LAYER = "Ragdoll";
    static constexpr const char* FLOOR_LAYER = "Floor";

    Arrow();
    ~Arrow() override;

    // ---- set by the template ----
    void SetArrowSpeed(float speed) noexcept { m_arrowSpeed = speed; }
    [[nodiscard]] float ArrowSpeed() const noexcept { return m_arrowSpeed; }
    void SetCollider(eng::Collider* collider);
    void SetTeamColorPicker(TeamColorPicker* picker);

    // ---- operations ----
    // Starts the flight from where the arrow stands towards a random muscle of the target.
    void MoveToTarget(FlockAgentPawn* archer, FlockAgentPawn* target, bool willHit);
    // (1 - t)^2 start + 2 (1 - t) t heightPoint + t^2 end.
    [[nodiscard]] static glm::vec3 Bezier2(const glm::vec3& start, const glm::vec3& heightPoint,
                                           const glm::vec3& end, float t);

    // ---- event handlers ----
    void OnBattleStart();
    void OnPipReset();
    void OnTransitionComplete();
    void OnTriggerEnter(eng::Collider& other) override;

    // ---- state (tests, the renderer) ----
    [[nodiscard]] const glm::vec3& StartPoint() const noexcept { return m_startPoint; }
    [[nodiscard]] const glm::vec3& EndPoint() const noexcept { return m_endPoint; }
    // The curve's control point of the last flight step.
    [[nodiscard]] const glm::vec3& HeightPoint() const noexcept { return m_heightPoint; }
    [[nodiscard]] FlockAgentPawn* Target() const noexcept;
    [[nodiscard]] FlockAgentPawn* Archer() const noexcept;
    [[nodiscard]] bool CanMove() const noexcept { return m_canMove; }
    [[nodiscard]] bool IsAttached() const noexcept { return m_isAttached; }
    [[nodiscard]] eng::Object* AttachTransform() const noexcept;
    [[nodiscard]] bool IsFlying() const noexcept { return m_moveCoroutine.IsRunning(); }
    [[nodiscard]] bool WillHit() const noexcept { return m_willHit; }
    // The trail is drawn while the arrow flies free.
    [[nodiscard]] bool TrailEmitting() const noexcept { return m_trailEmitting; }

protected:
    void OnCreate() override;
    void OnUpdate() override;
    void OnDestroy() override;

private:
    eng::Routine MoveToTargetRoutine(eng::Handle<eng::Object> targetNode, bool willHit);
    [[nodiscard]] glm::vec3 ComputeHeightPoint(const glm::vec3& aimPoint) const;
    void StopFlightEffects();
    void PlayImpactSound();

    glm::vec3 m_startPoint{0.0f};
    glm::vec3 m_endPoint{0.0f};
    eng::Handle<FlockAgentPawn> m_target;
    eng::Handle<FlockAgentPawn> m_archer;
    float m_arrowSpeed = 20.0f;
    bool m_trailEmitting = true;
    eng::Handle<eng::Collider> m_collider;
    eng::Handle<TeamColorPicker> m_teamColorPicker;
    eng::RoutineHandle m_moveCoroutine;
    glm::vec3 m_lastPos{0.0f};
    bool m_canMove = false;
    eng::Handle<eng::Object> m_attachTransform;
    bool m_isAttached = false;
    glm::vec3 m_heightPoint{0.0f};
    bool m_willHit = false;
    bool m_subscribed = false;
};

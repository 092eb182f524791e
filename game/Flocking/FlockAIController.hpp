// Behaviour of one soldier (archers and riders too): a state machine that decides each frame where its
// body wants to go and when it attacks, falls, gets up, celebrates or runs to the castle. It only writes
// the body's target velocity and calls the body's operations. Needs the body, the flock manager, the
// teams manager, the gameplay events and the battle camera.
#pragma once

#include "engine/core/Component.hpp"
#include "engine/core/Handle.hpp"

#include <glm/vec3.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

namespace eng {
class RigidBody;
}

class FlockAgentPawn;
class Cavalry;
class StateMachine;

// Kind of unit; a rider is CAVALRY while on its horse.
enum class AiType : std::int32_t { SOLDIER = 0, CAVALRY = 1, ARCHER = 2 };

enum class BehaviourState : std::int32_t {
    SEARCH = 0,
    TURN = 1,
    CHARGE = 2,
    JUMP_ATTACK = 3,
    JUMPING_ON_GROUND = 4, // nothing sets it; it has no callbacks
    ATTACK = 5,
    RETREAT = 6,
    DEAD = 7,
    KNOCKED_DOWN = 8,
    IDLE = 9,
    CELEBRATE = 10,
    RUN_TO_CASTLE = 11,
    WAIT = 12,
    ON_HORSE = 13,
    FIND_DISTANT_TARGET = 14,
    FIRE_AT_TARGET = 15,
    MOVE_UP = 16,
    NSTATES = 17, // count, not a state
};

// The state's name as the unit label shows it ("SEARCH", ...).
[[nodiscard]] std::string_view BehaviourStateName(BehaviourState state);

class FlockAIController final : public eng::Component {
public:
    using AiType = ::AiType;
    using BehaviourState = ::BehaviourState;

    static constexpr float FIRST_CHARGING_SPEED = 2.0f;
    static constexpr float MELEE_CHARGING_SPEED = 1.4f;
    static constexpr float HIT_DISTANCE = 0.8f;
    static constexpr float ATTAK_JUMP_DISTANCE_FIRST = 4.0f;
    static constexpr float ATTAK_JUMP_DISTANCE = 2.0f;
    static constexpr float ATTACK_MELEE_DISTANCE = 1.4f;
    static constexpr float INITIAL_ARCHER_FIRE_TIME = 0.75f;
    static constexpr float MOVE_UP_TIME = 1.0f;
    static constexpr float DOOR_TO_CASTLE_OFFSET = 18.0f;
    static constexpr float ARCHER_CASTLE_RUN_SPEED = 3.0f;
    static constexpr float SOLDIER_CASTLE_RUN_SPEED = 2.0f;
    // RETREAT leaves every soldier with this battle radius until the next battle start.
    static constexpr float RETREAT_BATTLE_RADIUS = 6.0f;
    // An archer never shoots more often than this, whatever the settings say.
    static constexpr float MIN_ARCHER_FIRE_TIME = 0.1f;

    FlockAIController();
    ~FlockAIController() override;

    // ---- set by the unit's template ----
    void SetPawn(FlockAgentPawn* pawn);
    void SetFeet(const std::vector<eng::RigidBody*>& feet);
    void SetAiType(AiType type) noexcept { m_aiType = type; }
    [[nodiscard]] AiType GetAiType() const noexcept { return m_aiType; }

    // ---- operations other units call ----
    // Hands the machine a state (the cavalry gives its rider one).
    void ChangeStateRemotely(BehaviourState behaviourState);
    // The rider's set-up by its horse: no first charge, state ON_HORSE.
    void SetAsCavalry(Cavalry* cavalryParent);
    // Called one frame after a hit.
    void KnockDown();
    [[nodiscard]] FlockAgentPawn* GetControlledPawn() const noexcept;
    // Living soldiers of both teams.
    [[nodiscard]] int LivingPawnsCount() const;

    // ---- state (read by tests, the label and the camera) ----
    [[nodiscard]] BehaviourState GetState() const;
    [[nodiscard]] BehaviourState GetLastState() const;
    [[nodiscard]] float GetStateTime() const;
    [[nodiscard]] FlockAgentPawn* GetTargetPawn() const noexcept;
    [[nodiscard]] FlockAIController* GetTargetPawnController() const noexcept;
    [[nodiscard]] Cavalry* GetCavalryParent() const noexcept;
    [[nodiscard]] float BattleRadius() const noexcept { return m_battleRadius; }
    [[nodiscard]] float PersonalSpaceWeighting() const noexcept { return m_personalSpaceWeighting; }
    void SetPersonalSpaceWeighting(float weighting) noexcept { m_personalSpaceWeighting = weighting; }
    [[nodiscard]] bool FirstCharge() const noexcept { return m_firstCharge; }
    [[nodiscard]] float ArcherFireTime() const noexcept { return m_archerFireTime; }
    [[nodiscard]] int InitialLivingPawnsCount() const noexcept { return m_initialLivingPawnsCount; }
    [[nodiscard]] const glm::vec3& CastlePosition() const noexcept { return m_castlePosition; }
    // The first clash of this battle has started the slow-motion zoom.
    [[nodiscard]] static bool SlowedDown() noexcept { return s_slowedDown; }

    // ---- steering ----
    [[nodiscard]] glm::vec3 NeighbourRepulsion() const;
    [[nodiscard]] glm::vec3 FlockSpeed() const;
    // Target velocity = the neighbour repulsion; nothing during the first charge or for an archer.
    void Flock();
    [[nodiscard]] glm::vec3 TargetVelocity() const;
    [[nodiscard]] glm::vec3 TargetAttraction() const;
    [[nodiscard]] glm::vec3 PositionAttraction(const glm::vec3& position, float attraction) const;
    [[nodiscard]] glm::vec3 CalculateVelocityForRunningToPawn() const;
    [[nodiscard]] glm::vec3 CalculateRunToPositionVelocity(const glm::vec3& position, float attraction) const;
    [[nodiscard]] glm::vec3 CalculateVelocityForRunningToPoint(const glm::vec3& position, float range) const;
    void RunTowardsEnemy(float speed, float t);
    void RunAwayFromEnemy(float speed);
    // SEARCH: the pull stops within 1 of the battle centre.
    void RunTowardsCentreOfBattle(float speed);
    // RETREAT: the pull never stops.
    void RunTowardsCenterOfBattle(float speed);
    void RunTowardsCastle(float speed);
    void VeerTowardsPosition(const glm::vec3& position, float rotationRate);

    // ---- target search ----
    // The search radius: unlimited while nobody has died since battle start (or without an initial
    // count) and with one enemy left, else shrinking from the full radius to a quarter of it.
    [[nodiscard]] static float SearchRadius(int own, int other, int initialLiving, float maxDistance);
    void ChooseNearestEnemy(float maxDistanceFromBattleCentre);
    // A target is set and alive, or died at most 1 s ago.
    [[nodiscard]] bool IHaveAnEnemy() const;
    [[nodiscard]] float DistanceToEnemy() const;
    [[nodiscard]] float DistanceToCastle() const;

    // ---- event handlers ----
    void OnBattleStart();
    void OnRoundOver(bool hasWon);
    void OnRunToCastle(const glm::vec3& position);

protected:
    void OnCreate() override;
    void OnFirstFrame() override;
    void OnUpdate() override;
    void OnDestroy() override;

private:
    void SetState(BehaviourState state);
    void RegisterStates();
    [[nodiscard]] glm::vec3 OwnPosition() const;
    void ClearTarget();
    void SetFeetMass(bool jumping);

    // Shared by JUMP_ATTACK and ATTACK.
    void ShareAtackStart();
    void ShareAtackUpdate();

    void SearchEnter();
    void SearchUpdate();
    void TurnEnter();
    void TurnUpdate();
    void ChargeEnter();
    void ChargeUpdate();
    void JumpAttackEnter();
    void JumpAttackUpdate();
    void JumpAttackExit();
    void AttackEnter();
    void AttackUpdate();
    void RetreatEnter();
    void RetreatUpdate();
    void DeadEnter();
    void KnockedDownEnter();
    void KnockedDownUpdate();
    void CelebrateEnter();
    void CelebrateUpdate();
    void RunToCastleEnter();
    void RunToCastleUpdate();
    void WaitEnter();
    void WaitUpdate();
    void OnHorseEnter();
    void OnHorseExit();
    void FindDistantTargetEnter();
    void FindDistantTargetUpdate();
    void FireAtTargetEnter();
    void MoveUpEnter();
    void MoveUpUpdate();
    void MoveUpExit();

    static void ResetStatics();

    eng::Handle<FlockAgentPawn> m_pawn;
    std::vector<eng::Handle<eng::RigidBody>> m_feets;
    AiType m_aiType = AiType::SOLDIER;
    eng::Handle<FlockAgentPawn> m_targetPawn;
    eng::Handle<FlockAIController> m_targetPawnController;
    eng::Handle<Cavalry> m_cavalryParent;
    float m_battleRadius = 5.0f;
    float m_personalSpaceWeighting = 1.0f;
    float m_archerFireTime = 0.0f;
    int m_initialLivingPawnsCount = 0;
    bool m_firstCharge = true;
    bool m_initialArrowFire = false;
    glm::vec3 m_moveUpStartPos{0.0f};
    glm::vec3 m_moveUpEndPos{0.0f};
    std::unique_ptr<StateMachine> m_stateMachine;
    float m_waitTime = 0.0f;
    float m_searchTime = 0.0f;
    float m_turnTime = 0.0f;
    bool m_hasDamagedEnemy = false;
    float m_jumpRagdollTimer = 0.0f;
    std::vector<float> m_originalFeetMass;
    float m_knockTime = 1.0f;
    glm::vec3 m_targetVelocity{0.0f};
    glm::vec3 m_castlePosition{0.0f};
    bool m_throughDoor = false;
    // CHARGE's strike choice of this update.
    float m_strikeDistance = ATTAK_JUMP_DISTANCE_FIRST;
    bool m_strikeIsJump = true;
    bool m_statesRegistered = false;

    std::vector<std::function<void()>> m_unsubscribe;

    static inline bool s_slowedDown = false;
};

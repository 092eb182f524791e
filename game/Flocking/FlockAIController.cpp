/*
 * Drives one unit in battle through a state machine whose enter, update and exit callbacks are
 * methods of this class. Each frame OnUpdate first forces DEAD if the pawn has died, then runs the
 * current state, which steers by giving the pawn a target velocity. A soldier cycles SEARCH, TURN,
 * CHARGE, JUMP_ATTACK or ATTACK, then WAIT, RETREAT and SEARCH again; a jump or a hit passes
 * through KNOCKED_DOWN first. An archer alternates FIND_DISTANT_TARGET and FIRE_AT_TARGET, with
 * one MOVE_UP after its first arrow. Gameplay events switch states from outside, and one static
 * flag shared by all units limits the camera zoom to the first strike of a battle.
 */
#include "game/Flocking/FlockAIController.hpp"

#include "engine/core/Object.hpp"
#include "engine/device/Random.hpp"
#include "engine/physics/RigidBody.hpp"
#include "engine/routines/Routine.hpp"
#include "engine/time/Time.hpp"
#include "game/Flocking/Cavalry.hpp"
// The body's header needs these complete.
#include "engine/animation/Animator.hpp"
#include "engine/audio/AudioSource.hpp"
#include "engine/physics/Puppet.hpp"
#include "engine/physics/RigidBody.hpp"
#include "game/Flocking/FlockAgentPawn.hpp"
#include "game/Flocking/FlockManager.hpp"
#include "game/Gameplay/CameraController.hpp"
#include "game/Gameplay/GameManager.hpp"
#include "game/Gameplay/GameplayEvents.hpp"
#include "game/Gameplay/TeamsManager.hpp"
#include "game/Misc/DravolkUtils.hpp"
#include "game/Misc/MeshLook.hpp"
#include "game/Misc/StateMachine.hpp"
#include "game/UI/UnitHUD.hpp"
#include "kit/ZVCore/Zorvel/Zorvel.hpp"
#include "kit/ZVGameSettings/Game/ArcherSettings.hpp"
#include "kit/ZVGameSettings/Gameplay/GameplaySettings.hpp"

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace {

// Lengths at or below this count as zero, so that no direction is made by dividing by a vanishing
// length.
constexpr float NEAR_ZERO = 0.00001f;
constexpr float TWO_PI = glm::two_pi<float>();
constexpr float FEET_JUMP_MASS = 6.0f;
constexpr float JUMP_ATTACK_TIME = 0.4f;
constexpr float JUMP_FORCE_TIME = 0.1f;
constexpr float ATTACK_TIME = 0.8f;
constexpr float STANDARD_PIN = 0.9f;
// The personal space values multiply the repulsion from neighbours: a smaller one lets units crowd
// closer, which charging and knocked-down units need.
constexpr float PERSONAL_SPACE_CLOSE = 0.5f;
constexpr float PERSONAL_SPACE_KNOCKED = 0.1f;
constexpr float ENEMY_MEMORY_SECONDS = 1.0f;
constexpr float CELEBRATE_FLOCK_TIME = 0.2f;
constexpr float CASTLE_REACHED = 2.0f;

// Indexed by the numeric value of BehaviourState, so the order must match the enum. The array has
// NSTATES elements: one name too many does not compile, one too few leaves an empty name at the
// end.
constexpr std::array<std::string_view, static_cast<std::size_t>(BehaviourState::NSTATES)> STATE_NAMES = {
    "SEARCH",         "TURN",          "CHARGE", "JUMP_ATTACK",  "JUMPING_ON_GROUND",
    "ATTACK",         "RETREAT",       "DEAD",   "KNOCKED_DOWN", "IDLE",
    "CELEBRATE",      "RUN_TO_CASTLE", "WAIT",   "ON_HORSE",     "FIND_DISTANT_TARGET",
    "FIRE_AT_TARGET", "MOVE_UP"};

glm::vec3 Horizontal(const glm::vec3& v) {
    return {v.x, 0.0f, v.z};
}

// Height is ignored, so a unit in mid-jump or on a slope is measured by its ground distance alone.
float HorizontalDistance(const glm::vec3& a, const glm::vec3& b) {
    const float dx = b.x - a.x;
    const float dz = b.z - a.z;
    return std::sqrt(dx * dx + dz * dz);
}

// Horizontal unit vector from `from` to `to`; zero when they (nearly) coincide.
glm::vec3 HorizontalDirection(const glm::vec3& from, const glm::vec3& to) {
    // Height is dropped before normalising: an offset of (3, 7, 4) becomes (3, 0, 4) with length 5
    // and gives (0.6, 0, 0.8).
    const glm::vec3 d = Horizontal(to - from);
    const float length = glm::length(d);
    return length > NEAR_ZERO ? d / length : glm::vec3(0.0f);
}

// Subscribes a method and stores the matching unsubscribe call, so the two cannot drift apart. The
// closure keeps the event by reference and the owner as a raw pointer; both must still exist when
// OnDestroy runs it.
template <class E, class T, class M>
void Listen(std::vector<std::function<void()>>& unsubscribe, E& event, T* owner, M method) {
    event.Subscribe(owner, method);
    unsubscribe.emplace_back([&event, owner, method] { event.Unsubscribe(owner, method); });
}

// Takes a handle rather than a pointer because the target can be destroyed during the frame it
// waits; the handle is resolved only after resuming.
eng::Routine KnockDownNextFrame(eng::Handle<FlockAIController> target) {
    co_await eng::NextFrame();
    if (FlockAIController* controller = target.Get()) controller->KnockDown();
}

// Looks on the pawn's own object first, then up its parents, since the controller may sit higher
// in the unit's hierarchy. Null for a null pawn, so a failed search can be passed straight in.
FlockAIController* ControllerOf(FlockAgentPawn* pawn) {
    if (!pawn) return nullptr;
    if (auto* controller = pawn->GetComponent<FlockAIController>()) return controller;
    return pawn->GetComponentInParent<FlockAIController>(true);
}

// Gives 0 when any level of the settings is absent; OnFirstFrame raises that to the minimum fire
// time.
float SettingsArcherFireTime() {
    auto settings = ZVCore::Zorvel::GetGameSettings();
    if (!settings || !settings->gameplaySettings || !settings->gameplaySettings->archerSettings) return 0.0f;
    return settings->gameplaySettings->archerSettings->archerFireTime;
}

} // namespace

std::string_view BehaviourStateName(BehaviourState state) {
    // The cast to an unsigned index makes a negative value huge, so one bounds check catches
    // values on both sides of the table.
    const auto index = static_cast<std::size_t>(state);
    return index < STATE_NAMES.size() ? STATE_NAMES[index] : std::string_view("NONE");
}

FlockAIController::FlockAIController()
    : m_stateMachine(std::make_unique<StateMachine>(BehaviourState::NSTATES)) {
    // A function-local static, so the reset hook is registered once, by the first controller
    // built, and not again for each unit.
    [[maybe_unused]] static const eng::ResetHookId hook =
        eng::StaticRegistry::Register("FlockAIController", &FlockAIController::ResetStatics);
}

FlockAIController::~FlockAIController() = default;

void FlockAIController::ResetStatics() {
    s_slowedDown = false;
}

void FlockAIController::SetPawn(FlockAgentPawn* pawn) {
    m_pawn = pawn;
}

// Keeps m_originalFeetMass parallel to m_feets: a null foot still gets an entry of 1, or the
// masses after it would shift to the wrong foot. Call it outside JUMP_ATTACK, because during a
// jump the feet carry FEET_JUMP_MASS and that would be recorded as their own mass.
void FlockAIController::SetFeet(const std::vector<eng::RigidBody*>& feet) {
    m_feets.clear();
    // Their masses now too: feet given after creation must also get their own mass back after a jump.
    m_originalFeetMass.clear();
    for (eng::RigidBody* foot : feet) {
        m_feets.emplace_back(foot);
        m_originalFeetMass.push_back(foot ? foot->Mass() : 1.0f);
    }
}

// ---- life cycle ----

void FlockAIController::OnCreate() {
    Listen(m_unsubscribe, GameplayEvents::BattleStart, this, &FlockAIController::OnBattleStart);
    Listen(m_unsubscribe, GameplayEvents::RoundOver, this, &FlockAIController::OnRoundOver);
    Listen(m_unsubscribe, GameplayEvents::RunToCastle, this, &FlockAIController::OnRunToCastle);
    m_originalFeetMass.clear();
    for (const auto& foot : m_feets)
        m_originalFeetMass.push_back(foot ? foot->Mass() : 1.0f);
}

void FlockAIController::OnDestroy() {
    // The event lists hold raw pointers to this object, so it has to leave them before it goes
    // away.
    for (auto& unsubscribe : m_unsubscribe)
        unsubscribe();
    m_unsubscribe.clear();
}

void FlockAIController::OnFirstFrame() {
    // A per-unit spread so that neighbours do not all keep the same distance: a random value of
    // 0.5 gives 0.8 + 0.225 = 1.025.
    m_personalSpaceWeighting = 0.8f + 0.45f * eng::Random::Value();
    RegisterStates();
    // A mounted rider is skipped because SetAsCavalry may already have put it in ON_HORSE, and
    // IDLE would take it off again.
    if (m_aiType != AiType::CAVALRY) {
        SetState(BehaviourState::IDLE);
        if (m_aiType == AiType::ARCHER) {
            // Zero from the settings would shoot on every frame.
            m_archerFireTime = std::max(SettingsArcherFireTime(), MIN_ARCHER_FIRE_TIME);
        }
    }
    if (FlockAgentPawn* pawn = m_pawn.Get()) pawn->SetAiControllerType(m_aiType);
}

void FlockAIController::RegisterStates() {
    // The guard makes repeated calls harmless, so the callbacks are bound once per controller.
    if (m_statesRegistered) return;
    m_statesRegistered = true;
    // Turns a member function pointer into a callback, or into an empty one for nullptr, which
    // marks a phase the state has no work for. The callback captures this, which is sound because
    // the state machine is owned by this object.
    auto bind = [this](void (FlockAIController::*method)()) -> StateMachine::Function {
        if (!method) return {};
        return [this, method] { (this->*method)(); };
    };
    using C = FlockAIController;
    auto add = [&](BehaviourState state, void (C::*enter)(), void (C::*update)(), void (C::*exit)()) {
        m_stateMachine->RegisterState(state, bind(enter), bind(update), bind(exit));
    };
    add(BehaviourState::SEARCH, &C::SearchEnter, &C::SearchUpdate, nullptr);
    add(BehaviourState::TURN, &C::TurnEnter, &C::TurnUpdate, nullptr);
    add(BehaviourState::CHARGE, &C::ChargeEnter, &C::ChargeUpdate, nullptr);
    add(BehaviourState::JUMP_ATTACK, &C::JumpAttackEnter, &C::JumpAttackUpdate, &C::JumpAttackExit);
    add(BehaviourState::ATTACK, &C::AttackEnter, &C::AttackUpdate, nullptr);
    add(BehaviourState::RETREAT, &C::RetreatEnter, &C::RetreatUpdate, nullptr);
    add(BehaviourState::DEAD, &C::DeadEnter, nullptr, nullptr);
    add(BehaviourState::KNOCKED_DOWN, &C::KnockedDownEnter, &C::KnockedDownUpdate, nullptr);
    add(BehaviourState::IDLE, nullptr, nullptr, nullptr);
    add(BehaviourState::CELEBRATE, &C::CelebrateEnter, &C::CelebrateUpdate, nullptr);
    add(BehaviourState::WAIT, &C::WaitEnter, &C::WaitUpdate, nullptr);
    add(BehaviourState::RUN_TO_CASTLE, &C::RunToCastleEnter, &C::RunToCastleUpdate, nullptr);
    add(BehaviourState::ON_HORSE, &C::OnHorseEnter, nullptr, &C::OnHorseExit);
    add(BehaviourState::FIND_DISTANT_TARGET, &C::FindDistantTargetEnter, &C::FindDistantTargetUpdate,
        nullptr);
    // No update is needed: the enter step shoots and picks the next state itself.
    add(BehaviourState::FIRE_AT_TARGET, &C::FireAtTargetEnter, nullptr, nullptr);
    add(BehaviourState::MOVE_UP, &C::MoveUpEnter, &C::MoveUpUpdate, &C::MoveUpExit);
}

void FlockAIController::OnUpdate() {
    FlockAgentPawn* pawn = m_pawn.Get();
    if (!pawn) return;
    // Checked each frame before the state update, so death wins over whatever an event has set. A
    // dead unit sent to CELEBRATE by the end of the round is put back into DEAD here before
    // CelebrateUpdate could run.
    if (pawn->IsDead()) {
        SetState(BehaviourState::DEAD);
        pawn->ShowState("DEAD!!!!");
    } else {
        pawn->ShowState(BehaviourStateName(GetState()));
    }
    m_stateMachine->Update();
}

void FlockAIController::SetState(BehaviourState state) {
    m_stateMachine->SetState(state);
}

// ---- operations ----

void FlockAIController::ChangeStateRemotely(BehaviourState behaviourState) {
    SetState(behaviourState);
}

void FlockAIController::SetAsCavalry(Cavalry* cavalryParent) {
    // A rider does not get the long opening leap: once dismounted it charges at melee speed, and
    // Flock, which does nothing before the first charge is over, works for it at once.
    m_firstCharge = false;
    m_cavalryParent = cavalryParent;
    SetState(BehaviourState::ON_HORSE);
}

void FlockAIController::KnockDown() {
    SetState(BehaviourState::KNOCKED_DOWN);
}

FlockAgentPawn* FlockAIController::GetControlledPawn() const noexcept {
    return m_pawn.Get();
}

// Both teams together; 0 without a teams manager, which SearchRadius takes as no initial count.
int FlockAIController::LivingPawnsCount() const {
    TeamsManager* teams = TeamsManager::ExistingInstance();
    return teams ? teams->TeamLivingCount(0) + teams->TeamLivingCount(1) : 0;
}

BehaviourState FlockAIController::GetState() const {
    return static_cast<BehaviourState>(m_stateMachine->GetState());
}

BehaviourState FlockAIController::GetLastState() const {
    return static_cast<BehaviourState>(m_stateMachine->GetLastState());
}

float FlockAIController::GetStateTime() const {
    return m_stateMachine->GetStateTime();
}

FlockAgentPawn* FlockAIController::GetTargetPawn() const noexcept {
    return m_targetPawn.Get();
}

FlockAIController* FlockAIController::GetTargetPawnController() const noexcept {
    return m_targetPawnController.Get();
}

Cavalry* FlockAIController::GetCavalryParent() const noexcept {
    return m_cavalryParent.Get();
}

glm::vec3 FlockAIController::OwnPosition() const {
    return GetTransform().Position();
}

void FlockAIController::ClearTarget() {
    m_targetPawn.Reset();
    m_targetPawnController.Reset();
}

// Swaps the feet between the jump mass and their own, matched by index with the masses saved in
// SetFeet or OnCreate. Destroyed feet are skipped without disturbing the order.
void FlockAIController::SetFeetMass(bool jumping) {
    for (std::size_t i = 0; i < m_feets.size(); ++i) {
        eng::RigidBody* foot = m_feets[i].Get();
        if (!foot) continue;
        if (jumping) {
            foot->SetMass(FEET_JUMP_MASS);
        } else if (i < m_originalFeetMass.size()) {
            foot->SetMass(m_originalFeetMass[i]);
        }
    }
}

// ---- event handlers ----

void FlockAIController::OnBattleStart() {
    // A rider gets neither a battle radius nor an initial count here; its horse handles the start
    // of the battle.
    if (m_aiType != AiType::SOLDIER && m_aiType != AiType::ARCHER) return;
    // Every soldier and archer clears the shared flag, which is harmless as long as no strike has
    // happened yet, and arms the camera zoom for this battle.
    s_slowedDown = false;
    if (TeamsManager* teams = TeamsManager::ExistingInstance()) m_battleRadius = teams->BattleRadius();
    // Taken before anyone falls, as the reference against which SearchRadius measures losses.
    m_initialLivingPawnsCount = LivingPawnsCount();
    SetState(m_aiType == AiType::SOLDIER ? BehaviourState::SEARCH : BehaviourState::FIND_DISTANT_TARGET);
}

void FlockAIController::OnRoundOver(bool /*hasWon*/) {
    SetState(BehaviourState::CELEBRATE);
}

void FlockAIController::OnRunToCastle(const glm::vec3& position) {
    FlockAgentPawn* pawn = m_pawn.Get();
    // Only team 0 runs for the castle; the other team stays in its current state.
    if (!pawn || pawn->Team() != 0) return;
    pawn->SetHasTargetParam(false);
    SetState(BehaviourState::RUN_TO_CASTLE);
    // The first goal lies DOOR_TO_CASTLE_OFFSET short of the given position in z;
    // RunToCastleUpdate adds the offset back for the second leg. It may be set after the state
    // change because RunToCastleEnter does not read it.
    m_castlePosition = {position.x, position.y, position.z - DOOR_TO_CASTLE_OFFSET};
}

// ---- shared attack ----

void FlockAIController::ShareAtackStart() {
    FlockAgentPawn* pawn = m_pawn.Get();
    FlockAgentPawn* target = m_targetPawn.Get();
    // The flag is static, so among all units only the first strike of the battle moves the camera.
    // It is set even when there is no camera, or when the hit could not be centred for want of a
    // pawn or target.
    if (!s_slowedDown) {
        if (CameraController* camera = CameraController::ExistingInstance()) {
            if (pawn && target) camera->PositionCenterHit(&target->Owner(), &pawn->Owner());
            camera->ZoomBattleCamOnTarget(camera->CenterImpactTransform(), 10.0f, nullptr);
        }
        s_slowedDown = true;
    }
    // Rearms the hit for this strike; ShareAtackUpdate sets it again after one contact.
    m_hasDamagedEnemy = false;
}

// Runs each frame of a jump or melee strike and lands at most one hit per strike, the first time
// the target is within HIT_DISTANCE while both pawns live. Without the flag a strike lasting many
// frames would deal damage in each of them.
void FlockAIController::ShareAtackUpdate() {
    FlockAgentPawn* pawn = m_pawn.Get();
    FlockAgentPawn* target = m_targetPawn.Get();
    if (m_hasDamagedEnemy || !pawn || !target || pawn->IsDead() || target->IsDead()) return;
    if (!(DistanceToEnemy() < HIT_DISTANCE)) return;
    if (!target->IsInvincible()) pawn->DoDamage(target, -1.0f);
    // The hit knocks the target down one frame later, invincible or not.
    FlockAIController* controller = m_targetPawnController.Get();
    // The stored controller may be gone while the pawn remains, so it is looked up again from the
    // pawn.
    if (!controller) controller = ControllerOf(target);
    if (controller) StartRoutine(KnockDownNextFrame(eng::Handle<FlockAIController>(controller)));
    m_hasDamagedEnemy = true;
}

// ---- states ----

void FlockAIController::SearchEnter() {
    m_searchTime = 0.0f;
}

void FlockAIController::SearchUpdate() {
    if (!(GetStateTime() > m_searchTime)) return;
    // A target kept from an earlier round of the cycle is reused; a new search is made only when
    // it no longer counts as an enemy.
    if (!IHaveAnEnemy()) ChooseNearestEnemy(m_battleRadius);
    if (!IHaveAnEnemy()) {
        FlockAgentPawn* pawn = m_pawn.Get();
        TeamsManager* teams = TeamsManager::ExistingInstance();
        // With enemies alive but none in range, the unit heads for the centre, where the fight is,
        // and searches again on the next update. With no enemy left it keeps its last velocity.
        if (pawn && teams && teams->TeamLivingCount(1 - pawn->Team()) > 0) {
            FlockManager* flock = FlockManager::Instance();
            RunTowardsCentreOfBattle(flock ? flock->MaxVelocity() : 0.0f);
        }
    }
    if (IHaveAnEnemy()) SetState(BehaviourState::TURN);
}

void FlockAIController::TurnEnter() {
    m_turnTime = eng::Random::Range(0.2f, 0.4f);
    m_personalSpaceWeighting = PERSONAL_SPACE_CLOSE;
}

// Curves towards the target for 0.2 to 0.4 seconds before charging. At a full turn per second that
// is up to 72 to 144 degrees.
void FlockAIController::TurnUpdate() {
    FlockAgentPawn* target = m_targetPawn.Get();
    if (target && GetStateTime() < m_turnTime) {
        VeerTowardsPosition(target->GetPosition(), TWO_PI);
        return;
    }
    if (!target) {
        SetState(BehaviourState::SEARCH);
    } else if (!target->IsLyingDown()) {
        SetState(BehaviourState::CHARGE);
    }
    // A target lying down: wait here, not steering, until it gets up or is gone.
}

void FlockAIController::ChargeEnter() {
    if (FlockAgentPawn* pawn = m_pawn.Get()) pawn->SetRunningFlag();
    m_personalSpaceWeighting = PERSONAL_SPACE_CLOSE;
}

void FlockAIController::ChargeUpdate() {
    // The strike type is chosen anew in each update. The first charge always ends in a long leap;
    // later ones draw at random between a jump and a melee blow, so a unit that is in range for
    // one but not yet for the other strikes as soon as the draw allows it.
    if (m_firstCharge) {
        m_strikeDistance = ATTAK_JUMP_DISTANCE_FIRST;
        m_strikeIsJump = true;
    } else if (eng::Random::Range(0, 4) == 0) {
        m_strikeDistance = ATTAK_JUMP_DISTANCE;
        m_strikeIsJump = true;
    } else {
        m_strikeDistance = ATTACK_MELEE_DISTANCE;
        m_strikeIsJump = false;
    }
    FlockAgentPawn* target = m_targetPawn.Get();
    if (!target || target->IsDead()) {
        SetState(BehaviourState::SEARCH);
        return;
    }
    if (DistanceToEnemy() > m_strikeDistance) {
        FlockManager* flock = FlockManager::Instance();
        const float maxVelocity = flock ? flock->MaxVelocity() : 0.0f;
        const float factor = m_firstCharge ? FIRST_CHARGING_SPEED : MELEE_CHARGING_SPEED;
        RunTowardsEnemy(factor * maxVelocity, 1.0f);
        return;
    }
    // Reached only within the distance that belongs to this frame's draw, so the state matches the
    // distance just tested.
    SetState(m_strikeIsJump ? BehaviourState::JUMP_ATTACK : BehaviourState::ATTACK);
}

void FlockAIController::JumpAttackEnter() {
    ShareAtackStart();
    m_jumpRagdollTimer = JUMP_ATTACK_TIME;
    FlockAgentPawn* pawn = m_pawn.Get();
    if (pawn) {
        pawn->DoJumpAttack();
        const float fm = GameManager::FORCE_MULTIPLIER();
        const glm::vec3 velocity = pawn->GetTargetVelocity();
        glm::vec3 d = Horizontal(velocity);
        const float length = glm::length(d);
        d = length > NEAR_ZERO ? d / length : glm::vec3(0.0f);
        // The opening leap is thrown forward along the horizontal running direction, later ones go
        // straight up. A velocity of (3, 0, 4) gives the direction (0.6, 0, 0.8) and a force of
        // (45, 236, 60) times the multiplier; a standing unit gets only the upward part.
        const glm::vec3 force = m_firstCharge ? glm::vec3(d.x * 75.0f * fm, 236.0f * fm, d.z * 75.0f * fm)
                                              : glm::vec3(0.0f, 175.0f * fm, 0.0f);
        pawn->ApplyForceToWholeRagdollOverDuration(force, JUMP_FORCE_TIME);
    }
    SetFeetMass(true);
}

void FlockAIController::JumpAttackUpdate() {
    ShareAtackUpdate();
    // A jumper always ends on the ground, whether it hit or not, and gets up through KNOCKED_DOWN.
    if (GetStateTime() > m_jumpRagdollTimer) SetState(BehaviourState::KNOCKED_DOWN);
}

// Done on exit rather than at the end of the update, so that leaving early, for instance by dying
// in the air, also restores the feet. m_firstCharge is cleared only now because JumpAttackEnter
// still needs it to pick the force.
void FlockAIController::JumpAttackExit() {
    m_firstCharge = false;
    SetFeetMass(false);
}

void FlockAIController::AttackEnter() {
    if (FlockAgentPawn* pawn = m_pawn.Get()) {
        pawn->SetRunningFlag();
        pawn->PlayAttackAnim();
    }
    ShareAtackStart();
    if (FlockAgentPawn* pawn = m_pawn.Get()) pawn->SetPinWeight(STANDARD_PIN);
}

void FlockAIController::AttackUpdate() {
    // Keeps running at the target during the blow, since a melee strike may start outside
    // HIT_DISTANCE and a moving target would otherwise slip away.
    if (m_targetPawn) {
        FlockManager* flock = FlockManager::Instance();
        RunTowardsEnemy(flock ? flock->MaxVelocity() : 0.0f, 1.0f);
    }
    ShareAtackUpdate();
    if (GetStateTime() > ATTACK_TIME) {
        // Set before the state change because WaitEnter reads m_waitTime to decide whether to show
        // the idle pose.
        m_waitTime = 0.1f;
        SetState(BehaviourState::WAIT);
    }
}

void FlockAIController::WaitEnter() {
    FlockAgentPawn* pawn = m_pawn.Get();
    if (pawn) {
        pawn->SetPinWeight(STANDARD_PIN);
        pawn->SetTargetVelocity(glm::vec3(0.0f));
    }
    m_personalSpaceWeighting = PERSONAL_SPACE_CLOSE;
    if (pawn && m_waitTime > 0.0f) pawn->SetIdlingFlag();
}

void FlockAIController::WaitUpdate() {
    // Only repulsion acts while waiting, so units bunched up after a strike drift apart.
    Flock();
    if (GetStateTime() > m_waitTime) SetState(BehaviourState::RETREAT);
}

void FlockAIController::RetreatEnter() {
    // The search has to come before m_battleRadius is changed: this one still uses the old radius,
    // while later searches by this unit use RETREAT_BATTLE_RADIUS.
    ChooseNearestEnemy(m_battleRadius);
    if (FlockAgentPawn* pawn = m_pawn.Get()) pawn->SetRunningFlag();
    m_battleRadius = RETREAT_BATTLE_RADIUS;
    m_personalSpaceWeighting = 1.0f;
}

void FlockAIController::RetreatUpdate() {
    FlockAgentPawn* pawn = m_pawn.Get();
    // Only a unit outside the radius walks back. One already inside, or without a pawn, goes
    // straight on to SEARCH.
    if (pawn && pawn->DistanceToBattleCentre() > m_battleRadius) {
        FlockManager* flock = FlockManager::Instance();
        RunTowardsCenterOfBattle(flock ? flock->MaxVelocity() : 0.0f);
    } else {
        SetState(BehaviourState::SEARCH);
    }
}

void FlockAIController::DeadEnter() {
    if (FlockAgentPawn* pawn = m_pawn.Get()) pawn->SetTargetVelocity(glm::vec3(0.0f));
    // Releases the mark set in ChooseNearestEnemy, so the target does not keep a dead hunter.
    if (FlockAgentPawn* target = m_targetPawn.Get()) target->SetHunter(nullptr);
}

// The horse handle is cleared before EjectRider, which is given this same state: should that call
// lead back in here, the second pass finds no horse and does not eject again.
void FlockAIController::KnockedDownEnter() {
    if (Cavalry* horse = m_cavalryParent.Get()) {
        // The horse lets its rider go once.
        m_cavalryParent.Reset();
        horse->EjectRider(BehaviourState::KNOCKED_DOWN);
    }
    FlockAgentPawn* pawn = m_pawn.Get();
    if (pawn) {
        pawn->KnockDown();
        m_targetVelocity = pawn->GetTargetVelocity();
    }
    m_knockTime = 1.0f;
    m_personalSpaceWeighting = PERSONAL_SPACE_KNOCKED;
}

void FlockAIController::KnockedDownUpdate() {
    FlockAgentPawn* pawn = m_pawn.Get();
    const float time = GetStateTime();
    if (time <= m_knockTime) {
        const float s = std::clamp(1.0f - time / m_knockTime, 0.0f, 1.0f);
        if (pawn) pawn->SetTargetVelocity(m_targetVelocity + (glm::vec3(0.0f) - m_targetVelocity) * s);
        return;
    }
    if (pawn) pawn->GetUp();
    // Drawn before the change to WAIT, which reads it on entry; the short random spread keeps
    // units felled together from moving off in step.
    m_waitTime = eng::Random::Range(0.05f, 0.1f);
    SetState(BehaviourState::WAIT);
}

void FlockAIController::CelebrateEnter() {
    // Without a target, no leftover chase or hit can go on after the round.
    ClearTarget();
    if (FlockAgentPawn* pawn = m_pawn.Get()) {
        pawn->SetPinWeight(STANDARD_PIN);
        pawn->SetHasTargetParam(false);
        pawn->SetTargetVelocity(glm::vec3(0.0f));
        pawn->SetIdlingFlag();
        pawn->PlayCelebrateAnim();
    }
}

void FlockAIController::CelebrateUpdate() {
    // A brief push apart so that the celebrating units do not stand inside each other, then they
    // are held still.
    if (GetStateTime() < CELEBRATE_FLOCK_TIME) {
        Flock();
    } else if (FlockAgentPawn* pawn = m_pawn.Get()) {
        pawn->SetTargetVelocity(glm::vec3(0.0f));
    }
}

void FlockAIController::RunToCastleEnter() {
    FlockAgentPawn* pawn = m_pawn.Get();
    if (pawn) pawn->SetRunningFlag();
    // Drawn again because the fighting states have overwritten the value from the first frame.
    m_personalSpaceWeighting = 0.8f + 0.45f * eng::Random::Value();
    if (pawn) pawn->SetTargetVelocity(glm::vec3(0.0f));
}

void FlockAIController::RunToCastleUpdate() {
    FlockManager* flock = FlockManager::Instance();
    const float maxVelocity = flock ? flock->MaxVelocity() : 0.0f;
    const float speed =
        (m_aiType == AiType::ARCHER ? ARCHER_CASTLE_RUN_SPEED : SOLDIER_CASTLE_RUN_SPEED) * maxVelocity;
    if (DistanceToCastle() > CASTLE_REACHED) {
        RunTowardsCastle(speed);
    } else if (!m_throughDoor) {
        // First leg done: the goal moves on to the original position and the flag makes this
        // happen once, or it would recede by the offset at each arrival. The next arrival takes
        // the last branch and stops.
        m_castlePosition.z += DOOR_TO_CASTLE_OFFSET;
        RunTowardsCastle(speed);
        m_throughDoor = true;
    } else {
        FlockAgentPawn* pawn = m_pawn.Get();
        if (pawn) pawn->SetTargetVelocity(glm::vec3(0.0f));
        SetState(BehaviourState::IDLE);
        if (pawn) pawn->SetIdlingFlag();
    }
}

void FlockAIController::OnHorseEnter() {
    FlockAgentPawn* pawn = m_pawn.Get();
    if (pawn) pawn->SetTargetVelocity(glm::vec3(0.0f));
    // Zero cancels the neighbour repulsion, so the crowd does not push a rider about on its horse.
    m_personalSpaceWeighting = 0.0f;
    if (pawn) pawn->SetOnHorseFlag(true);
}

void FlockAIController::OnHorseExit() {
    if (FlockAgentPawn* pawn = m_pawn.Get()) pawn->SetOnHorseFlag(false);
}

void FlockAIController::FindDistantTargetEnter() {
    if (FlockAgentPawn* pawn = m_pawn.Get()) pawn->SetHasTargetParam(true);
}

void FlockAIController::FindDistantTargetUpdate() {
    if (!(GetStateTime() > m_searchTime)) return;
    FlockAgentPawn* pawn = m_pawn.Get();
    if (IHaveAnEnemy()) {
        if (pawn) pawn->TurnToTarget(&m_targetPawn->Owner());
    } else {
        // Infinity stays infinite through the scaling in SearchRadius, so an archer can pick a
        // target anywhere on the field.
        ChooseNearestEnemy(std::numeric_limits<float>::infinity());
    }
    // The first shot has its own delay, later ones the delay from the settings. Both count from
    // entering this state, which happens again after each shot.
    const float fireDelay = m_initialArrowFire ? m_archerFireTime : INITIAL_ARCHER_FIRE_TIME;
    if (GetStateTime() >= fireDelay && IHaveAnEnemy()) SetState(BehaviourState::FIRE_AT_TARGET);
}

void FlockAIController::FireAtTargetEnter() {
    FlockAgentPawn* pawn = m_pawn.Get();
    if (pawn) {
        pawn->SetHasTargetParam(false);
        pawn->PlayAttackAnim();
        if (FlockAgentPawn* target = m_targetPawn.Get()) pawn->FireArrow(target);
    }
    // The first arrow sends the archer forward to the front line once; after that it shoots from
    // where it stands.
    if (m_initialArrowFire) {
        SetState(BehaviourState::FIND_DISTANT_TARGET);
    } else {
        m_initialArrowFire = true;
        SetState(BehaviourState::MOVE_UP);
    }
}

void FlockAIController::MoveUpEnter() {
    FlockAgentPawn* pawn = m_pawn.Get();
    m_moveUpStartPos = pawn ? pawn->Owner().GetTransform().Position() : OwnPosition();
    // Falls back to the unit's own z, so without a teams manager the move starts and ends at the
    // same point.
    float frontZ = m_moveUpStartPos.z;
    if (TeamsManager* teams = TeamsManager::ExistingInstance(); teams && pawn)
        frontZ = teams->GetFrontLine(pawn->Team()).z;
    m_moveUpEndPos = {m_moveUpStartPos.x, m_moveUpStartPos.y, frontZ};
    if (pawn) pawn->SetRunningFlag();
}

void FlockAIController::MoveUpUpdate() {
    // Time is capped before dividing, so t ends at exactly 1 and the last step lands on the end
    // position even when a long frame overshoots. The position is written directly, past the flock
    // steering.
    const float t = std::min(GetStateTime(), MOVE_UP_TIME) / MOVE_UP_TIME;
    if (FlockAgentPawn* pawn = m_pawn.Get())
        pawn->Owner().GetTransform().SetPosition(m_moveUpStartPos + (m_moveUpEndPos - m_moveUpStartPos) * t);
    if (GetStateTime() >= MOVE_UP_TIME) SetState(BehaviourState::FIND_DISTANT_TARGET);
}

void FlockAIController::MoveUpExit() {
    if (FlockAgentPawn* pawn = m_pawn.Get()) pawn->SetIdlingFlag();
}

// ---- steering ----

glm::vec3 FlockAIController::NeighbourRepulsion() const {
    FlockManager* flock = FlockManager::Instance();
    FlockAgentPawn* pawn = m_pawn.Get();
    return flock && pawn ? flock->CumulativeRepulsiveForce(*pawn) : glm::vec3(0.0f);
}

glm::vec3 FlockAIController::FlockSpeed() const {
    FlockManager* flock = FlockManager::Instance();
    const float weighting = flock ? flock->RepulsionWeighting() : 0.0f;
    return NeighbourRepulsion() * weighting * m_personalSpaceWeighting;
}

void FlockAIController::Flock() {
    // Units before their first charge and archers hold their formation and take no push from
    // neighbours.
    if (m_firstCharge || m_aiType == AiType::ARCHER) return;
    if (FlockAgentPawn* pawn = m_pawn.Get()) pawn->SetTargetVelocity(FlockSpeed());
}

glm::vec3 FlockAIController::TargetVelocity() const {
    FlockAgentPawn* target = m_targetPawn.Get();
    return target ? target->GetVelocity() : glm::vec3(0.0f);
}

glm::vec3 FlockAIController::TargetAttraction() const {
    FlockAgentPawn* target = m_targetPawn.Get();
    return target ? HorizontalDirection(OwnPosition(), target->GetPosition()) : glm::vec3(0.0f);
}

glm::vec3 FlockAIController::PositionAttraction(const glm::vec3& position, float attraction) const {
    return HorizontalDirection(OwnPosition(), position) * attraction;
}

// Sums three pulls: match the target's velocity, close in on it, and keep away from neighbours.
// The sum has no upper bound, so callers limit it to a speed.
glm::vec3 FlockAIController::CalculateVelocityForRunningToPawn() const {
    FlockManager* flock = FlockManager::Instance();
    if (!flock) return glm::vec3(0.0f);
    return TargetVelocity() * flock->VelocityMatchWeighting() +
           TargetAttraction() * flock->AttractionWeighting() +
           NeighbourRepulsion() * flock->RepulsionWeighting() * m_personalSpaceWeighting;
}

// The horizontal pull has the same strength at any distance, so a unit does not slow down on
// approach; the caller decides when it has arrived.
glm::vec3 FlockAIController::CalculateRunToPositionVelocity(const glm::vec3& position,
                                                            float attraction) const {
    FlockManager* flock = FlockManager::Instance();
    if (!flock) return glm::vec3(0.0f);
    return PositionAttraction(position, attraction) * flock->AttractionWeighting() +
           NeighbourRepulsion() * flock->RepulsionWeighting() * m_personalSpaceWeighting;
}

// Unlike CalculateRunToPositionVelocity, this measures in three dimensions and drops the pull
// inside range, leaving only repulsion. Units sent to one point thus spread around it instead of
// pressing into it.
glm::vec3 FlockAIController::CalculateVelocityForRunningToPoint(const glm::vec3& position,
                                                                float range) const {
    FlockManager* flock = FlockManager::Instance();
    if (!flock) return glm::vec3(0.0f);
    const glm::vec3 delta = position - OwnPosition();
    const float distance = glm::length(delta);
    const glm::vec3 direction =
        (distance < range || distance <= NEAR_ZERO) ? glm::vec3(0.0f) : delta / distance;
    return direction * flock->AttractionWeighting() +
           NeighbourRepulsion() * flock->RepulsionWeighting() * m_personalSpaceWeighting;
}

void FlockAIController::RunTowardsEnemy(float speed, float t) {
    FlockAgentPawn* pawn = m_pawn.Get();
    // Without a target the pawn keeps the velocity it had; callers that need it to stop must say
    // so.
    if (!pawn || !m_targetPawn) return;
    pawn->SetTargetVelocity(Dravolk::Utils::LimitMagnitude(CalculateVelocityForRunningToPawn(), speed) * t);
}

void FlockAIController::RunAwayFromEnemy(float speed) {
    FlockAgentPawn* pawn = m_pawn.Get();
    if (!pawn || !m_targetPawn) return;
    pawn->SetTargetVelocity(Dravolk::Utils::LimitMagnitude(-CalculateVelocityForRunningToPawn(), speed));
}

// Used by SEARCH: the pull ends within 1 unit of the centre. RunTowardsCenterOfBattle, used by
// RETREAT, keeps pulling all the way.
void FlockAIController::RunTowardsCentreOfBattle(float speed) {
    FlockAgentPawn* pawn = m_pawn.Get();
    if (!pawn) return;
    pawn->SetTargetVelocity(Dravolk::Utils::LimitMagnitude(
        CalculateVelocityForRunningToPoint(pawn->BattleCentrePos(), 1.0f), speed));
}

void FlockAIController::RunTowardsCenterOfBattle(float speed) {
    FlockAgentPawn* pawn = m_pawn.Get();
    if (!pawn) return;
    pawn->SetTargetVelocity(
        Dravolk::Utils::LimitMagnitude(CalculateRunToPositionVelocity(pawn->BattleCentrePos(), 1.0f), speed));
}

void FlockAIController::RunTowardsCastle(float speed) {
    FlockAgentPawn* pawn = m_pawn.Get();
    if (!pawn) return;
    pawn->SetTargetVelocity(
        Dravolk::Utils::LimitMagnitude(CalculateRunToPositionVelocity(m_castlePosition, 1.0f), speed));
}

// Turns the target velocity towards the position at a fixed rate in radians per second and keeps
// its length. A pawn with zero velocity therefore stays at rest.
void FlockAIController::VeerTowardsPosition(const glm::vec3& position, float rotationRate) {
    FlockAgentPawn* pawn = m_pawn.Get();
    if (!pawn) return;
    const glm::vec3 velocity = pawn->GetTargetVelocity();
    float heading = std::atan2(velocity.z, velocity.x);
    const glm::vec3 from = pawn->GetPosition();
    const float desired = std::atan2(position.z - from.z, position.x - from.x);
    float diff = desired - heading;
    // Brings the difference into the range of half a turn either way, so the unit takes the
    // shorter side. From 170 to -170 degrees the raw difference is -340; adding 360 gives 20, a
    // small turn forward across the seam.
    while (diff > glm::pi<float>())
        diff -= TWO_PI;
    while (diff < -glm::pi<float>())
        diff += TWO_PI;
    const float step = eng::Time::DeltaTime() * rotationRate;
    if (diff < 0.0f) {
        heading -= step;
    } else if (diff > 0.0f) {
        heading += step;
    }
    const float length = glm::length(velocity);
    pawn->SetTargetVelocity(length * glm::vec3(std::cos(heading), 0.0f, std::sin(heading)));
}

// ---- target search ----

float FlockAIController::SearchRadius(int own, int other, int initialLiving, float maxDistance) {
    // A unit that missed the battle start (a dismounted rider) has no initial count: search everywhere.
    if (initialLiving <= 0 || own + other == initialLiving || other == 1)
        return std::numeric_limits<float>::max();
    // Losses shrink the radius, but never below a quarter. With 20 units at the start and 10 left
    // q is 0.5, the factor 0.375 + 0.25 = 0.625, and a distance of 40 becomes 25. A lone surviving
    // enemy is searched for everywhere, so the last fight cannot stall.
    const float q = static_cast<float>(own + other) / static_cast<float>(initialLiving);
    return (0.75f * q + 0.25f) * maxDistance;
}

// Replaces the target with the nearest enemy, and clears it when none is in range. Without a pawn
// or flock manager the old target stays.
void FlockAIController::ChooseNearestEnemy(float maxDistanceFromBattleCentre) {
    FlockAgentPawn* pawn = m_pawn.Get();
    FlockManager* flock = FlockManager::Instance();
    if (!pawn || !flock) return;
    TeamsManager* teams = TeamsManager::ExistingInstance();
    const int own = teams ? teams->TeamLivingCount(pawn->Team()) : 0;
    const int other = teams ? teams->TeamLivingCount(1 - pawn->Team()) : 0;
    const float radius = SearchRadius(own, other, m_initialLivingPawnsCount, maxDistanceFromBattleCentre);
    FlockAgentPawn* target = flock->FindNearestEnemy(*pawn, radius);
    m_targetPawn = target;
    // Stored together with the pawn so the two always describe the same unit; a null pawn gives a
    // null controller.
    m_targetPawnController = ControllerOf(target);
    if (target) target->SetHunter(pawn);
}

bool FlockAIController::IHaveAnEnemy() const {
    FlockAgentPawn* target = m_targetPawn.Get();
    if (!target) return false;
    // A target that has just died still counts for ENEMY_MEMORY_SECONDS, so the unit does not turn
    // to a new one the moment it falls. Striking is ruled out separately, by the IsDead checks in
    // ChargeUpdate and ShareAtackUpdate.
    return !target->IsDead() || !target->HasBeenDeadForAWhile(ENEMY_MEMORY_SECONDS);
}

float FlockAIController::DistanceToEnemy() const {
    FlockAgentPawn* target = m_targetPawn.Get();
    // The largest float fails the hit test, so no target can never be taken for one in reach.
    if (!target) return std::numeric_limits<float>::max();
    return HorizontalDistance(OwnPosition(), target->GetPosition());
}

float FlockAIController::DistanceToCastle() const {
    return HorizontalDistance(OwnPosition(), m_castlePosition);
}

/*
 * Drives a mounted charge through four states: idle, charge, dismount and flee. Battle start sends
 * the horse forward; on the way its trigger contacts hurt and knock down enemy soldiers, until
 * ChargeUpdate finds the stop line. EjectRider then splits the pair: the rider carries on under
 * its own AI controller while the horse gallops off and is destroyed after a set time. The rider
 * is kinematic and invincible from SetupRider until EjectRider. States exist only after the first
 * frame, so an earlier battle start is remembered and replayed.
 */
#include "game/Flocking/Cavalry.hpp"

#include "engine/animation/Animator.hpp"
#include "engine/audio/AudioSource.hpp"
#include "engine/core/Object.hpp"
#include "engine/device/Random.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/physics/Puppet.hpp"
#include "engine/physics/RigidBody.hpp"
#include "engine/routines/Routine.hpp"
#include "engine/time/Time.hpp"
#include "game/Flocking/FlockAgentPawn.hpp"
#include "game/Flocking/FlockManager.hpp"
#include "game/Gameplay/GameProgressManager.hpp"
#include "game/Gameplay/GameplayEvents.hpp"
#include "game/Gameplay/LevelManager.hpp"
#include "game/Misc/MeshLook.hpp"
#include "game/Misc/StateMachine.hpp"
#include "game/UI/UnitHUD.hpp"
#include "kit/ZVCore/Zorvel/Zorvel.hpp"
#include "kit/ZVGameSettings/Gameplay/GameplaySettings.hpp"

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>
#include <string>

namespace {

using State = Cavalry::BehaviourState;

// Compared with squared lengths, so it stands for a distance of 0.00001.
constexpr float TINY = 1e-10f;

// Rotation taking +Z to `direction` with +Y as close to `up` as possible.
glm::quat LookRotation(const glm::vec3& direction, const glm::vec3& up) {
    // The direction must not be zero, as normalising it would give NaN; FleeUpdate checks this
    // before calling.
    const glm::vec3 forward = glm::normalize(direction);
    glm::vec3 right = glm::cross(up, forward);
    // When `direction` runs parallel to `up` their cross product vanishes, so the X axis replaces
    // `up`.
    if (glm::dot(right, right) < TINY) right = glm::cross(glm::vec3(1, 0, 0), forward);
    right = glm::normalize(right);
    const glm::vec3 realUp = glm::cross(forward, right);
    // The matrix columns are where X, Y and Z end up. Looking along +X with +Y up gives right =
    // -Z.
    return glm::normalize(glm::quat_cast(glm::mat3(right, realUp, forward)));
}

// Without settings the bonus is 0 percent, which makes the charge damage computed in SetupRider 0
// as well.
float CavalryDamagePercent() {
    const auto settings = ZVCore::Zorvel::GetGameSettings();
    if (!settings || !settings->gameplaySettings) return 0.0f;
    return static_cast<float>(settings->gameplaySettings->cavalryDamagePercentIncrease);
}

std::string ActiveLevelTheme() {
    const LevelManager* levelManager = LevelManager::ExistingInstance();
    return levelManager ? levelManager->ActiveLevelThemeId() : std::string();
}

// Falls back to the world origin, so StopLineZ then equals m_maxZCharge alone.
glm::vec3 StageCentre() {
    const LevelManager* levelManager = LevelManager::ExistingInstance();
    return levelManager ? levelManager->GetPositionOfStage(GameProgressManager::CurrentStage())
                        : glm::vec3(0.0f);
}

// Holds a handle rather than a pointer because the soldier may be destroyed during the wait; the
// knockdown is then dropped.
eng::Routine DelayedKnockDown(eng::Handle<FlockAIController> soldier, float delay) {
    co_await eng::WaitSeconds(delay);
    if (FlockAIController* controller = soldier.Get()) controller->KnockDown();
}

} // namespace

Cavalry::Cavalry() : m_stateMachine(std::make_unique<StateMachine>(BehaviourState::NUM_STATES)) {}

Cavalry::~Cavalry() = default;

void Cavalry::SetRiderPawn(FlockAgentPawn* pawn) {
    m_riderPawn = pawn;
}
void Cavalry::SetAudioSource(eng::AudioSource* source) {
    m_audioSource = source;
}
void Cavalry::SetRiderAiController(FlockAIController* controller) {
    m_riderAiController = controller;
}
void Cavalry::SetCavalryAnimator(eng::Animator* animator) {
    m_cavalryAnimator = animator;
}
void Cavalry::SetRiderObject(eng::Object* rider) {
    m_riderObject = rider;
}
void Cavalry::SetHorseMeshRenderer(MeshLook* mesh) {
    m_horseMeshRenderer = mesh;
}
void Cavalry::SetUnitRoot(eng::Object* root) {
    m_unitRoot = root;
}
FlockAgentPawn* Cavalry::RiderPawn() const noexcept {
    return m_riderPawn.Get();
}
MeshLook* Cavalry::HorseMeshRenderer() const noexcept {
    return m_horseMeshRenderer.Get();
}
eng::AudioSource* Cavalry::GetAudioSource() const noexcept {
    return m_audioSource.Get();
}
eng::Object* Cavalry::RiderObject() const noexcept {
    return m_riderObject.Get();
}

void Cavalry::OnCreate() {
    GameplayEvents::BattleStart.Subscribe(this, &Cavalry::OnBattleStart);
    GameplayEvents::ZoomSlowDownActivated.Subscribe(this, &Cavalry::OnZoomSlowDownActivated);
    GameplayEvents::ZoomSlowDownFinished.Subscribe(this, &Cavalry::OnZoomSlowDownFinished);
    m_subscribed = true;
}

void Cavalry::OnDestroy() {
    if (m_subscribed) {
        GameplayEvents::BattleStart.Unsubscribe(this, &Cavalry::OnBattleStart);
        GameplayEvents::ZoomSlowDownActivated.Unsubscribe(this, &Cavalry::OnZoomSlowDownActivated);
        GameplayEvents::ZoomSlowDownFinished.Unsubscribe(this, &Cavalry::OnZoomSlowDownFinished);
        m_subscribed = false;
    }
    // Stands outside the subscription check, so the flock is told to drop this horse even if no
    // event was ever subscribed.
    if (FlockManager* flock = FlockManager::Instance()) flock->RemoveCavalry(this);
}

void Cavalry::OnFirstFrame() {
    // A battle start heard before the first frame still sends the horse off.
    const bool chargeRequested = m_chargeRequested;
    SetupStateMachine();
    // The rider is set up before a remembered charge begins, so damage, protection and the unused
    // swing are in place by the first contact.
    SetupRider();
    if (chargeRequested) SetState(State::CHARGE);
}

void Cavalry::OnUpdate() {
    m_stateMachine->Update();
}

void Cavalry::SetupStateMachine() {
    m_stateMachine->RegisterState(State::IDLE, {}, {}, {});
    m_stateMachine->RegisterState(
        State::CHARGE, [this] { ChargeEnter(); }, [this] { ChargeUpdate(); }, {});
    m_stateMachine->RegisterState(State::DISSEMBARK, [this] { DissembarkEnter(); }, {}, {});
    m_stateMachine->RegisterState(
        State::FLEE, [this] { FleeEnter(); }, [this] { FleeUpdate(); }, {});
    // From here on OnBattleStart changes the state itself instead of leaving a request.
    m_statesRegistered = true;
    SetState(State::IDLE);
}

void Cavalry::SetupRider() {
    FlockAgentPawn* rider = m_riderPawn.Get();
    if (rider) {
        m_riderRigidBody = rider->GetRigidbody();
        // A kinematic body is not pushed by forces, so physics does not throw the rider off the
        // moving horse.
        if (eng::RigidBody* body = m_riderRigidBody.Get()) body->SetKinematic(true);
    }
    if (FlockAIController* controller = m_riderAiController.Get()) controller->SetAsCavalry(this);
    if (rider) {
        rider->SetInvincible(true);
        // Worked out once from the attack power at this moment; later changes to it do not reach
        // the charge. An attack power of 50 at 20 percent gives 10.
        m_cavalryDamage = rider->AttackPower() * CavalryDamagePercent() / 100.0f;
    }
    ChangeHorseColour(RiderTeam());
    m_hasSwung = false;
}

void Cavalry::ChangeHorseColour(int team) {
    // The team indexes the materials, so values other than 0 and 1 leave the horse as it is.
    if (team < 0 || team > 1) return;
    if (MeshLook* mesh = m_horseMeshRenderer.Get())
        mesh->SetSharedMaterial(m_teamMaterials[static_cast<std::size_t>(team)]);
}

void Cavalry::PlayGallopSound() {
    if (eng::AudioSource* source = m_audioSource.Get()) source->Play();
}

Cavalry::BehaviourState Cavalry::GetState() const {
    return static_cast<BehaviourState>(m_stateMachine->GetState());
}

float Cavalry::GetStateTime() const {
    return m_stateMachine->GetStateTime();
}

void Cavalry::SetState(BehaviourState state) {
    m_stateMachine->SetState(state);
}

int Cavalry::RiderTeam() const {
    const FlockAgentPawn* rider = m_riderPawn.Get();
    // A horse without a rider counts as team 0, which also decides its stop line and its flee
    // direction.
    return rider ? rider->Team() : 0;
}

float Cavalry::StopLineZ() const {
    // Depends on ChargeEnter having set m_maxZCharge for the team. A stage centre at z 40 with an
    // offset of -3 puts the line at z 37.
    return StageCentre().z + m_maxZCharge;
}

// ---- events ----

void Cavalry::OnBattleStart() {
    if (IsDestroyed()) return;
    if (!m_statesRegistered) {
        m_chargeRequested = true;
        return;
    }
    SetState(State::CHARGE);
}

void Cavalry::OnZoomSlowDownActivated() {
    if (IsDestroyed()) return;
    if (eng::AudioSource* source = m_audioSource.Get()) source->Stop();
}

void Cavalry::OnZoomSlowDownFinished() {
    if (IsDestroyed()) return;
    if (eng::AudioSource* source = m_audioSource.Get()) source->Play();
}

// ---- charge ----

void Cavalry::ChargeEnter() {
    if (eng::Animator* animator = m_cavalryAnimator.Get()) animator->SetTrigger(PARAM_TRIGGER_START_RUNNING);
    // The opposite signs put the two teams' stop lines on opposite sides of the stage centre.
    m_maxZCharge = RiderTeam() == 0 ? CHARGE_Z_OFFSET : -CHARGE_Z_OFFSET;
    m_desiredHorseSpeed = eng::Random::Range(HORSE_SPEED_MIN, HORSE_SPEED_MAX);
    // Forgets any offset from before, so the first ChargeUpdate cannot mistake an old value for a
    // crossing.
    m_hasStopLineOffset = false;
    if (FlockAgentPawn* rider = m_riderPawn.Get()) rider->SetRunningFlag();
    if (eng::AudioSource* source = m_audioSource.Get()) {
        // A theme with no clip leaves the source's present clip in place, and that one is played.
        if (eng::AudioClipPtr clip = GallopClipFor(ActiveLevelTheme())) source->SetClip(std::move(clip));
        source->Play();
    }
}

eng::AudioClipPtr Cavalry::GallopClipFor(const std::string& theme) const {
    eng::AudioClipPtr chosen;
    for (const ThemedAudioClip& entry : m_audioClips) {
        // The loop does not stop at a match, so the last entry for a theme wins; no match returns
        // null.
        if (entry.theme == theme) chosen = entry.audioClip;
    }
    return chosen;
}

void Cavalry::ChargeUpdate() {
    const float dt = eng::Time::DeltaTime();
    // Speeds up linearly and stops at the desired speed. At a rate of 10 and a desired speed of
    // 12, a 0.5 s step takes 8 to 12, not 13.
    m_horseSpeed = std::max(0.0f, std::min(m_desiredHorseSpeed, m_horseSpeed + ACCELERATION_RATE * dt));
    eng::Transform& transform = GetTransform();
    transform.SetPosition(transform.Position() + transform.Forward() * (m_horseSpeed * dt));

    // Within the window, or across the line since the last frame (a long step can jump the window).
    const float offset = transform.Position().z - StopLineZ();
    // A change of side counts as arrival. With a window of 1, a step from offset -3 to +2 misses
    // the window, but the sides differ, so the horse still stops. The first frame has no earlier
    // offset to compare.
    const bool crossed = m_hasStopLineOffset && ((offset <= 0.0f) != (m_lastStopLineOffset <= 0.0f));
    // Must come after the comparison above, which needs the previous frame's value.
    m_lastStopLineOffset = offset;
    m_hasStopLineOffset = true;
    if (std::abs(offset) < STOP_LINE_WINDOW || crossed) SetState(State::DISSEMBARK);
}

void Cavalry::OnTriggerEnter(eng::Collider& other) {
    if (IsDestroyed() || !m_stateMachine->IsState(State::CHARGE)) return;
    eng::Object& otherObject = other.Owner();
    // The rider's own limbs brushing the saddle are no contact.
    if (const eng::Object* rider = m_riderObject.Get();
        rider && m_riderMounted && otherObject.IsChildOf(*rider))
        return;
    // One swing per rider setup, spent on the first contact that is not the rider's own body. It
    // comes before the team test, so a friend or a bare object also sets it off.
    if (!m_hasSwung) {
        m_hasSwung = true;
        if (FlockAgentPawn* rider = m_riderPawn.Get()) rider->PlayAttackAnim();
    }

    FlockAIController* soldier = otherObject.GetComponentInChildren<FlockAIController>();
    if (!soldier) return;
    FlockAgentPawn* target = soldier->GetControlledPawn();
    FlockAgentPawn* rider = m_riderPawn.Get();
    if (!target || !rider || target->Team() == rider->Team()) return;

    (void)rider->DoDamage(target, m_cavalryDamage);
    // Clears the wanted velocity at once, as the knockdown itself follows only after the random
    // delay.
    target->SetTargetVelocity(glm::vec3(0.0f));
    StartRoutine(DelayedKnockDown(soldier, eng::Random::Range(MIN_KNOCKDOWN_DELAY, MAX_KNOCKDOWN_DELAY)));
}

// ---- dismount and flee ----

void Cavalry::DissembarkEnter() {
    // EjectRider requests FLEE from within this enter callback, so the state machine has to cope
    // with a nested SetState.
    EjectRider(FlockAIController::BehaviourState::SEARCH);
}

void Cavalry::EjectRider(FlockAIController::BehaviourState state) {
    if (IsDestroyed() || !m_riderMounted) return;
    // Cleared before the calls below, so a second call returns early and the rider is released
    // only once.
    m_riderMounted = false;
    // Detached before the horse flees; as a child, the rider would be carried along.
    if (eng::Object* rider = m_riderObject.Get()) rider->DetachToRoot(true);
    if (eng::RigidBody* body = m_riderRigidBody.Get()) body->SetKinematic(false);
    if (FlockAIController* controller = m_riderAiController.Get()) controller->ChangeStateRemotely(state);
    SetState(State::FLEE);
    // Protection ends last, once the rider is detached, back under physics and in its new state.
    if (FlockAgentPawn* rider = m_riderPawn.Get()) rider->SetInvincible(false);
}

void Cavalry::FleeEnter() {
    const glm::vec3 position = GetTransform().Position();
    // Flees onward in z by team: team 0 towards larger z, team 1 towards smaller. The present
    // height is kept, so the goal adds no climb.
    const float z = RiderTeam() == 0 ? position.z + FLEE_Z_OFFSET : position.z - FLEE_Z_OFFSET;
    m_offScreenEndPos = glm::vec3(OFF_SCREEN_X, position.y, z);
}

void Cavalry::FleeUpdate() {
    const float dt = eng::Time::DeltaTime();
    eng::Transform& transform = GetTransform();
    const glm::vec3 toGoal = m_offScreenEndPos - transform.Position();
    if (glm::dot(toGoal, toGoal) > TINY) {
        // The share grows with the time in this state, so the turn starts gently and tightens.
        // After 1 s, with a multiplier of 0.5 and a 0.02 s frame, it is 0.04.
        const float blend = std::clamp(GetStateTime() / TURN_TIME_MULTI * dt, 0.0f, 1.0f);
        const glm::quat look = LookRotation(toGoal, glm::vec3(0.0f, 1.0f, 0.0f));
        // A quaternion and its negative describe the same rotation, so flipping the goal's sign
        // changes only the path of the blend.
        glm::quat current = transform.Rotation();
        // Blend along the short way round.
        glm::quat goal = glm::dot(current, look) < 0.0f ? -look : look;
        transform.SetRotation(glm::normalize(current * (1.0f - blend) + goal * blend));
    }
    // Moves along the current heading, not straight at the goal, so the horse rides a curve while
    // it turns.
    transform.SetPosition(transform.Position() + transform.Forward() * (HORSE_SPEED_MAX * dt));
    if (GetStateTime() > static_cast<float>(MAX_FLEE_TIME)) {
        eng::Object* root = m_unitRoot.Get();
        // Takes the whole unit away if the horse still sits under its root; otherwise only the
        // horse goes.
        eng::Destroy(root && Owner().IsChildOf(*root) ? root : &Owner());
    }
}

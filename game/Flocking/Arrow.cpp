/*
 * Flies an arrow along a quadratic curve and settles what its trigger touches. MoveToTarget
 * records the shooter, the target and the start point, then starts a coroutine that moves and
 * turns the arrow once per frame, following the aimed body part while the shot still counts as a
 * hit. OnTriggerEnter works beside that coroutine and deals the damage, sticks the arrow to a
 * ragdoll or ends the flight on the floor. Soldiers can vanish in mid-flight, so the loop resolves
 * its handles again on each step. Three gameplay events remove the arrow at whatever stage it is.
 */
#include "game/Flocking/Arrow.hpp"

#include "engine/animation/Animator.hpp"
#include "engine/core/Layers.hpp"
#include "engine/core/Object.hpp"
#include "engine/device/Random.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/physics/Puppet.hpp"
#include "engine/physics/RigidBody.hpp"
#include "engine/time/Time.hpp"
#include "game/Flocking/FlockAgentPawn.hpp"
#include "game/Gameplay/GameplayEvents.hpp"
#include "game/Misc/TeamColorPicker.hpp"
#include "game/UI/UnitHUD.hpp"
#include "kit/ZVCore/Umbrella/AudioAccess.hpp"
#include "kit/ZVCore/Umbrella/Umbrella.hpp"
#include "kit/ZVCore/Zorvel/Zorvel.hpp"

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>

namespace {

// Shortest step, in world units, that still gives a usable direction; below it the arrow keeps its
// rotation rather than dividing by a length near zero.
constexpr float DIRECTION_EPSILON = 0.00001f;

// Ignores height. ComputeHeightPoint falls back on it when the archer or the target is gone.
float HorizontalDistance(const glm::vec3& a, const glm::vec3& b) {
    const float dx = a.x - b.x;
    const float dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz);
}

// Shortest rotation taking unit vector `from` onto unit vector `to`.
glm::quat FromToRotation(const glm::vec3& from, const glm::vec3& to) {
    const float cosine = glm::dot(from, to);
    // For opposite vectors the cross product vanishes and the formula below would normalise a zero
    // quaternion. A half turn about any perpendicular axis does the job; the Z axis steps in when
    // `from` lies along X.
    if (cosine < -0.999999f) {
        glm::vec3 axis = glm::cross(glm::vec3(1, 0, 0), from);
        if (glm::dot(axis, axis) < 1e-8f) axis = glm::cross(glm::vec3(0, 0, 1), from);
        return glm::angleAxis(glm::pi<float>(), glm::normalize(axis));
    }
    const glm::vec3 axis = glm::cross(from, to);
    // Normalising (1 + cosine, cross) yields the half-angle form without trigonometry. Taking X
    // onto Y gives (1, 0, 0, 1), which becomes (0.707, 0, 0, 0.707): 90 degrees about Z.
    return glm::normalize(glm::quat(1.0f + cosine, axis.x, axis.y, axis.z));
}

// Spherical blend of two unit directions.
glm::vec3 SlerpDirection(const glm::vec3& from, const glm::vec3& to, float t) {
    // The caller passes speed times frame time, which can exceed 1: speed 20 with a 0.1 s frame
    // gives 2, clamped to a full turn.
    t = std::clamp(t, 0.0f, 1.0f);
    const glm::quat turn = glm::slerp(glm::quat(1.0f, 0.0f, 0.0f, 0.0f), FromToRotation(from, to), t);
    return glm::normalize(turn * from);
}

eng::Object* NodeOf(FlockAgentPawn* pawn) {
    return pawn ? &pawn->Owner() : nullptr;
}

} // namespace

Arrow::Arrow() = default;
Arrow::~Arrow() = default;

void Arrow::SetCollider(eng::Collider* collider) {
    m_collider = collider;
}
void Arrow::SetTeamColorPicker(TeamColorPicker* picker) {
    m_teamColorPicker = picker;
}
FlockAgentPawn* Arrow::Target() const noexcept {
    return m_target.Get();
}
FlockAgentPawn* Arrow::Archer() const noexcept {
    return m_archer.Get();
}
eng::Object* Arrow::AttachTransform() const noexcept {
    return m_attachTransform.Get();
}

glm::vec3 Arrow::Bezier2(const glm::vec3& start, const glm::vec3& heightPoint, const glm::vec3& end,
                         float t) {
    const float u = 1.0f - t;
    // The curve does not reach heightPoint itself. At t = 0.5 the weights are 0.25, 0.5 and 0.25,
    // so heights 1, 3 and 1 give 2.
    return u * u * start + 2.0f * u * t * heightPoint + t * t * end;
}

void Arrow::OnCreate() {
    GameplayEvents::BattleStart.Subscribe(this, &Arrow::OnBattleStart);
    GameplayEvents::PipReset.Subscribe(this, &Arrow::OnPipReset);
    GameplayEvents::TransitionComplete.Subscribe(this, &Arrow::OnTransitionComplete);
    m_subscribed = true;
}

void Arrow::OnDestroy() {
    if (!m_subscribed) return;
    GameplayEvents::BattleStart.Unsubscribe(this, &Arrow::OnBattleStart);
    GameplayEvents::PipReset.Unsubscribe(this, &Arrow::OnPipReset);
    GameplayEvents::TransitionComplete.Unsubscribe(this, &Arrow::OnTransitionComplete);
    m_subscribed = false;
}

void Arrow::OnBattleStart() {
    // The check keeps an arrow that is already going away from being destroyed twice; the next two
    // handlers do the same.
    if (!IsDestroyed()) eng::Destroy(&Owner());
}

void Arrow::OnPipReset() {
    if (!IsDestroyed()) eng::Destroy(&Owner());
}

void Arrow::OnTransitionComplete() {
    if (!IsDestroyed()) eng::Destroy(&Owner());
}

void Arrow::OnUpdate() {
    if (!m_isAttached) return;
    const eng::Object* node = m_attachTransform.Get();
    if (!node) return; // gone with its node
    // Measures from the arrow's origin to the origin of the body part, not to its surface.
    if (glm::distance(GetTransform().Position(), node->GetTransform().Position()) > MAX_ATTACH_DIST)
        eng::Destroy(&Owner());
}

void Arrow::MoveToTarget(FlockAgentPawn* archer, FlockAgentPawn* target, bool willHit) {
    if (IsDestroyed()) return;
    if (TeamColorPicker* picker = m_teamColorPicker.Get(); picker && archer)
        picker->ColorObject(archer->Team());
    m_startPoint = GetTransform().Position();
    // Starting at the launch point makes the first step's direction run from there.
    m_lastPos = m_startPoint;
    m_target = target;
    m_archer = archer;
    m_canMove = true;
    m_willHit = willHit;
    // The handle is kept so that a floor contact can stop the flight.
    m_moveCoroutine = StartRoutine(MoveToTargetRoutine(eng::Handle<eng::Object>(NodeOf(target)), willHit));
}

glm::vec3 Arrow::ComputeHeightPoint(const glm::vec3& aimPoint) const {
    // Height from how far apart archer and target stand; the curve bows in the vertical plane between
    // the start and the aim point.
    float separation = 0.0f;
    const eng::Object* archerNode = NodeOf(m_archer.Get());
    const eng::Object* targetNode = NodeOf(m_target.Get());
    if (archerNode && targetNode)
        separation =
            glm::distance(archerNode->GetTransform().Position(), targetNode->GetTransform().Position());
    else
        separation = HorizontalDistance(m_startPoint, aimPoint);
    // Half the separation, kept within 1 to 3: soldiers 4 apart give 2, 10 apart give 3 and 1
    // apart gives 1. The result is used as a world height, not added to the start height.
    const float height = std::clamp(separation / 2.0f, ARROW_MIN_HEIGHT, ARROW_MAX_HEIGHT);
    const glm::vec3 middle = (m_startPoint + aimPoint) * 0.5f;
    return glm::vec3(middle.x, height, middle.z);
}

eng::Routine Arrow::MoveToTargetRoutine(eng::Handle<eng::Object> targetNode, bool willHit) {
    FlockAgentPawn* target = m_target.Get();
    // Aim at a random muscle; a body without a ragdoll is aimed at as a whole.
    eng::Handle<eng::Object> aimNode = targetNode;
    if (target) {
        const int muscles = target->MuscleCount();
        if (muscles > 0) {
            if (eng::Object* muscle = target->GetMuscleTransform(eng::Random::Range(0, muscles)))
                aimNode = muscle;
        }
    }
    const eng::Object* aim = aimNode.Get();
    // With nothing left to aim at, the start point stands in, so the curve has no horizontal
    // travel.
    const glm::vec3 aimPoint = aim ? aim->GetTransform().Position() : m_startPoint;
    m_heightPoint = ComputeHeightPoint(aimPoint);
    // A miss lands on the floor under the aim point.
    m_endPoint = glm::vec3(aimPoint.x, FLOOR_HEIGHT, aimPoint.z);

    float travelTime = 0.0f;
    // The time is fixed at launch from the straight distance to the target's node: 30 units at
    // speed 20 take 1.5 s. If the aimed part moves later, the arrow's pace changes, not its
    // arrival time. A zero speed or a lost node leaves 0, which skips the loop and so its division
    // by travelTime.
    if (m_arrowSpeed > 0.0f && targetNode)
        travelTime = glm::distance(m_startPoint, targetNode->GetTransform().Position()) / m_arrowSpeed;
    float elapsed = 0.0f;

    while (elapsed < travelTime && m_canMove) {
        const float dt = eng::Time::DeltaTime();
        elapsed += dt;
        if (willHit) {
            const FlockAgentPawn* living = m_target.Get();
            const eng::Object* aimed = aimNode.Get();
            // The change to a miss is final for this flight, even if only the aimed part is gone.
            // The member is updated along with the local so WillHit() agrees.
            if (!living || living->IsDead() || !aimed) {
                // The end point stays at the last aimed spot.
                willHit = false;
                m_willHit = false;
            } else {
                m_endPoint = aimed->GetTransform().Position();
                // The arc is rebuilt from the fixed start point, since the end has moved with the
                // body part.
                m_heightPoint = ComputeHeightPoint(m_endPoint);
            }
        }

        eng::Transform& transform = GetTransform();
        const glm::vec3 position = Bezier2(m_startPoint, m_heightPoint, m_endPoint, elapsed / travelTime);
        transform.SetPosition(position);

        // Points from the new position to the old one. The arrow's local +Y is turned towards it,
        // so that axis trails behind the flight.
        glm::vec3 back = m_lastPos - position;
        const float length = glm::length(back);
        if (length > DIRECTION_EPSILON) {
            back /= length;
            // Turns only part of the way per frame: speed 20 at 60 frames per second covers a
            // third of the remaining angle.
            const glm::vec3 up = SlerpDirection(glm::normalize(transform.Up()), back, m_arrowSpeed * dt);
            transform.SetRotation(FromToRotation(glm::vec3(0.0f, 1.0f, 0.0f), up));
        }
        m_lastPos = position;
        co_await eng::NextFrame();
    }
    eng::Destroy(&Owner(), DESTROY_TIME);
}

void Arrow::OnTriggerEnter(eng::Collider& other) {
    if (IsDestroyed()) return;
    eng::Object& otherObject = other.Owner();
    FlockAgentPawn* target = m_target.Get();
    FlockAgentPawn* archer = m_archer.Get();
    // Leaving the bow, the arrow brushes its own archer (body and ragdoll sit under the unit's root).
    if (archer) {
        const eng::Object* unit = archer->Owner().Parent() ? archer->Owner().Parent() : &archer->Owner();
        if (otherObject.IsChildOf(*unit)) return;
    }

    // Matches the target's own object only; its limbs go on to the layer tests below. The hit flag
    // is not consulted, so a shot marked as a miss also deals damage on this contact.
    if (target && &otherObject == &target->Owner()) {
        if (archer) (void)archer->DoDamage(target, -1.0f);
        Owner().SetLayer(eng::Layers::DEFAULT);
        return;
    }
    const int layer = otherObject.Layer();
    // Only the first ragdoll contact counts; later ones neither move the arrow to another body
    // part nor repeat the sound.
    if (!m_isAttached && layer == eng::Layers::NameToLayer(RAGDOLL_LAYER)) {
        Owner().SetParent(&otherObject, true);
        m_attachTransform = otherObject;
        StopFlightEffects();
        PlayImpactSound();
        m_isAttached = true;
    } else if (layer == eng::Layers::NameToLayer(FLOOR_LAYER)) {
        // Clearing the flag ends the loop condition, and stopping the routine cancels the step
        // that is waiting for the next frame.
        m_canMove = false;
        StopRoutine(m_moveCoroutine);
        StopFlightEffects();
        PlayImpactSound();
    }
}

void Arrow::StopFlightEffects() {
    m_trailEmitting = false;
    // With its collider off, the arrow should report no new contacts after it has landed.
    if (eng::Collider* collider = m_collider.Get()) collider->SetEnabled(false);
}

void Arrow::PlayImpactSound() {
    ZVCore::Umbrella::AudioAccess* audio = ZVCore::Umbrella::Audio();
    const ZVAudio::AudioSoundList* sounds = audio ? audio->AudioSoundList() : nullptr;
    // An empty list must return here, as the random index below needs at least one clip.
    if (!sounds || sounds->ArrowImpact.empty()) return;
    const auto index = eng::Random::Range(0, static_cast<int>(sounds->ArrowImpact.size()));
    ZVCore::Zorvel::PlayOneShotSFX(&sounds->ArrowImpact[static_cast<std::size_t>(index)], 1.0f,
                                   ZVCore::Umbrella::AudioAccess::CHANNEL_SFX, 1.0f);
}

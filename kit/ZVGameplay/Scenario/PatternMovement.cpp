/*
 * Moves an object's position, rotation or scale between two values or along a spline, or just
 * waits, and chains such movements into sequences. Play only arms a movement; OnUpdate then
 * advances the timer, applies the eased value and, once no loops are left, passes the time it ran
 * over to the callback. Pattern takes over the movements of its own object on creation and uses
 * that callback to start the next one with the leftover time. SplinePlacer stands apart and spawns
 * copies along a spline once, on the first frame.
 */
#include "kit/ZVGameplay/Scenario/PatternMovement.hpp"

#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"
#include "engine/time/Time.hpp"
#include "kit/ZVGameplay/Scenario/Spline.hpp"

#include <glm/geometric.hpp>

#include <algorithm>

namespace ZVGameplay {

namespace {

glm::vec3 Direction(const eng::Transform& transform, DirectionVector direction) {
    switch (direction) {
    case DirectionVector::UP:
        return transform.Up();
    case DirectionVector::DOWN:
        return -transform.Up();
    case DirectionVector::FORWARD:
        return transform.Forward();
    case DirectionVector::BACKWARD:
        return -transform.Forward();
    case DirectionVector::LEFT:
        return -transform.Right();
    case DirectionVector::RIGHT:
        return transform.Right();
    }
    return transform.Up();
}

} // namespace

// ---- PatternMovement ----

void PatternMovement::OnCreate() {
    if (GetComponent<Pattern>()) HandOverToPattern();
}

void PatternMovement::HandOverToPattern() noexcept {
    // A pattern drives the movements of its object.
    m_playAtStart = false;
    // With loops left a movement would restart itself, and an endless one would never report back
    // to the pattern.
    m_loops = 0;
    m_timeOffset = 0.0f;
    m_pingpong = false;
}

void PatternMovement::OnFirstFrame() {
    if (m_playAtStart) Play(nullptr, m_timeOffset, 1.0f);
}

eng::Object& PatternMovement::MovementTransform() const {
    eng::Object* target = m_MovementTransform.Get();
    return target ? *target : Owner();
}

void PatternMovement::SetMovementTarget(eng::Object* target) {
    m_MovementTransform = target;
}

void PatternMovement::Play(std::function<void(float)> callback, float timeOffset, float speedMultiplier) {
    m_callback = std::move(callback);
    m_active = true;
    m_internalReversed = m_reversed;
    m_currentLoops = m_loops;
    // The run ends at m_duration + m_initialTime, so an offset that reaches past that finishes on
    // the next update.
    m_timer = m_initialTime + timeOffset;
    m_speedMultiplier = speedMultiplier;
}

void PatternMovement::PlayBackwards(std::function<void(float)> callback, float timeOffset,
                                    float speedMultiplier) {
    Play(std::move(callback), timeOffset, speedMultiplier);
    // Has to follow Play, which sets the direction from m_reversed; a movement that is already
    // reversed runs forwards here.
    m_internalReversed = !m_reversed;
}

// Rewinds the timer, direction and loops even without a reset, so a stopped run cannot be resumed;
// the callback is not called.
void PatternMovement::Stop(bool reset) {
    m_active = false;
    m_timer = m_initialTime;
    m_internalReversed = m_reversed;
    m_currentLoops = m_loops;
    if (!reset) return;
    eng::Transform& target = MovementTransform().GetTransform();
    switch (m_type) {
    case TYPE::ROTATION:
        target.SetLocalEulerAngles(m_initial);
        break;
    case TYPE::SCALE:
        target.SetLocalScale(m_initial);
        break;
    case TYPE::POSITION:
        target.SetLocalPosition(m_initial);
        break;
    case TYPE::SPLINE:
        if (const Spline* spline = m_spline.Get()) {
            target.SetLocalPosition(spline->GetPoint(0.0f));
            target.SetLocalRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
        }
        break;
    case TYPE::DELAY:
        break;
    }
}

float PatternMovement::Ease(float ratio) const {
    return m_curve ? m_curve(ratio) : ratio;
}

void PatternMovement::Apply(float ratio) {
    eng::Transform& target = MovementTransform().GetTransform();
    if (m_type == TYPE::SPLINE) {
        const Spline* spline = m_spline.Get();
        if (!spline) return;
        // Reversed, a spline replays the curve backwards, while the other types swap their ends
        // and keep the curve's shape. With a squaring curve a quarter of the way through, the
        // spline is at 0.5625, and the others have gone 0.0625 of the way back from the end.
        const float d = Ease(m_internalReversed ? 1.0f - ratio : ratio);
        target.SetLocalPosition(spline->GetPoint(d));
        if (m_orientateToSplineDirection) {
            const glm::vec3 velocity = spline->GetVelocity(d);
            // Normalizing a zero velocity would give NaN, so the rotation is left alone there.
            if (glm::length(velocity) > 1e-5f)
                target.LookAt(target.LocalPosition() + glm::normalize(velocity),
                              Direction(target, m_rotationDirectionVector));
        }
        return;
    }
    const glm::vec3 from = m_internalReversed ? m_end : m_initial;
    const glm::vec3 to = m_internalReversed ? m_initial : m_end;
    const glm::vec3 value = from + (to - from) * std::clamp(Ease(ratio), 0.0f, 1.0f);
    switch (m_type) {
    case TYPE::ROTATION:
        target.SetLocalEulerAngles(value);
        break;
    case TYPE::SCALE:
        target.SetLocalScale(value);
        break;
    case TYPE::POSITION:
        target.SetLocalPosition(value);
        break;
    default:
        break;
    }
}

void PatternMovement::OnUpdate() {
    if (!m_active) return;
    const float end = m_duration + m_initialTime;
    if (m_timer < end) {
        m_timer += eng::Time::DeltaTime() * m_speedMultiplier;
        float phase = m_timer;
        // m_initialTime shifts the phase: with a duration of 2 and an initial time of 0.5 the
        // timer goes from 0.5 to 2.5, and the part past 2 is shown as 0 to 0.5, so a loop restarts
        // where it ended.
        if (m_timer > m_duration && m_initialTime > 0.0f) phase -= m_duration;
        // A run of no length is at its end at once.
        if (m_type != TYPE::DELAY) Apply(m_duration > 0.0f ? std::min(phase / m_duration, 1.0f) : 1.0f);
    }
    if (m_timer >= end) {
        // A run of no length still lands on its end value.
        if (m_duration <= 0.0f && m_type != TYPE::DELAY) Apply(1.0f);
        const float overshoot = m_timer - end;
        if (m_currentLoops != 0) {
            // Zero loops mean one run, 2 mean three, and a negative count repeats for ever.
            if (m_currentLoops > 0) --m_currentLoops;
            m_timer = m_initialTime + overshoot;
            if (m_pingpong) m_internalReversed = !m_internalReversed;
        } else {
            // Cleared before the callback, which may play this same movement again, as a pattern
            // with one movement does.
            m_active = false;
            if (m_callback) {
                // The copy keeps the function alive while Play replaces m_callback.
                auto callback = m_callback;
                callback(overshoot);
            }
        }
    }
}

// ---- Pattern ----

void Pattern::OnCreate() {
    m_movements.clear();
    // Whichever was created first, the movements are the pattern's to drive.
    for (PatternMovement* movement : GetComponents<PatternMovement>()) {
        movement->HandOverToPattern();
        m_movements.emplace_back(movement);
    }
}

void Pattern::OnFirstFrame() {
    if (m_playOnStart) NextMovement();
}

void Pattern::StopPattern() {
    if (m_current < 0 || m_current >= static_cast<int>(m_movements.size())) return;
    if (PatternMovement* movement = m_movements[static_cast<std::size_t>(m_current)].Get())
        movement->Stop(false);
}

// With three movements, ping-pong plays 0, 1, 2, then 2, 1, 0 backwards, then 0 forwards again;
// without it, 2 is followed by 0.
void Pattern::NextMovement() {
    const int count = static_cast<int>(m_movements.size());
    if (count == 0) return;
    m_current += m_backWards ? -1 : 1;
    if (m_backWards && m_current < 0) {
        m_current = 0;
        m_backWards = false;
    } else if (!m_backWards && m_current >= count) {
        if (m_pingpong) {
            m_backWards = true;
            m_current = count - 1;
        } else {
            m_current = 0;
        }
    }
    PlayMovement();
}

void Pattern::PlayMovement() {
    PatternMovement* movement = m_movements[static_cast<std::size_t>(m_current)].Get();
    if (!movement) return;
    // Only movements with a length are skipped over, so an offset always comes to rest.
    const float duration = movement->Duration();
    if (m_timeOffset < 0.0f && duration > 0.0f) {
        m_timeOffset += duration;
        // Steps back so that NextMovement lands on the same movement: an offset of -0.5 with a
        // length of 2 starts it at 1.5.
        m_current += m_backWards ? 1 : -1;
        NextMovement();
        return;
    }
    // An offset of 5 over lengths of 2, 2 and 3 skips two movements and starts the third at 1.
    if (m_timeOffset >= duration && duration > 0.0f) {
        m_timeOffset -= duration;
        NextMovement();
        return;
    }
    // The movement keeps this callback and may outlive the pattern, so it holds a handle instead
    // of a bare pointer.
    eng::Handle<Pattern> self(this);
    auto done = [self](float overshoot) {
        if (Pattern* pattern = self.Get()) {
            pattern->m_timeOffset = overshoot;
            pattern->NextMovement();
        }
    };
    if (m_backWards) {
        movement->PlayBackwards(done, m_timeOffset, m_speedMultiplier);
    } else {
        movement->Play(done, m_timeOffset, m_speedMultiplier);
    }
}

// ---- SplinePlacer ----

void SplinePlacer::OnFirstFrame() {
    const Spline* spline = m_spline.Get();
    if (!spline) {
        eng::Log(eng::LogLevel::Error, "SplinePlacer", "Spline is null");
        return;
    }
    if (!m_objectToSpawn) {
        eng::Log(eng::LogLevel::Error, "SplinePlacer", "Object to spawn on spline is null");
        return;
    }
    // A density of 4 places copies at 0, 0.25, 0.5 and 0.75, leaving out the end; 0 or less places
    // none.
    for (int k = 0; static_cast<float>(k) < m_density; ++k) {
        const float t = static_cast<float>(k) / m_density;
        eng::Object* copy =
            m_objectToSpawn.Instantiate(&Owner(), spline->GetPoint(t), glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
        if (!copy || !m_faceDirection) continue;
        copy->GetTransform().LookAt(GetTransform().LocalPosition() + spline->GetVelocity(t),
                                    Direction(GetTransform(), m_rotationDirection));
    }
}

} // namespace ZVGameplay

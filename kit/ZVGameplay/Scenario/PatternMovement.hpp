// Timed movements of a target transform between two values (rotation, scale, position) or along a
// spline, with repeats, ping-pong and a phase offset; a pattern plays the movements of its object as a
// sequence, carrying each one's overshoot into the next; a placer copies an object along a spline.
// Needs eng_core and the spline.
#pragma once

#include "engine/core/Component.hpp"
#include "engine/core/Handle.hpp"
#include "engine/render/Colour.hpp"
#include "engine/scenes/Template.hpp"

#include <glm/vec3.hpp>

#include <functional>
#include <vector>

namespace eng {
class Object;
}

namespace ZVGameplay {

class Spline;

enum class DirectionVector : int { UP = 0, DOWN = 1, FORWARD = 2, BACKWARD = 3, LEFT = 4, RIGHT = 5 };

// Maps a run's progress (0..1) to a blend factor; linear when empty.
using EasingCurve = std::function<float(float)>;

class PatternMovement : public eng::Component {
public:
    enum class TYPE : int { DELAY = 0, ROTATION = 1, SCALE = 2, POSITION = 3, SPLINE = 4 };
    using DirectionVector = ZVGameplay::DirectionVector;

    // Editor-set.
    TYPE m_type = TYPE::DELAY;
    glm::vec3 m_initial{0.0f};
    glm::vec3 m_end{1.0f};
    bool m_pingpong = false;
    bool m_reversed = false;
    float m_duration = 0.0f;
    // Repeats after the first run; negative repeats without end.
    int m_loops = 0;
    EasingCurve m_curve;
    float m_initialTime = 0.0f;
    float m_timeOffset = 0.0f;
    bool m_playAtStart = false;
    eng::Handle<Spline> m_spline;
    DirectionVector m_rotationDirectionVector = DirectionVector::UP;
    bool m_orientateToSplineDirection = false;
    eng::Colour m_directionColour{0.0f, 1.0f, 0.0f, 1.0f};
    eng::Handle<eng::Object> m_MovementTransform;

    void Play(std::function<void(float)> callback, float timeOffset, float speedMultiplier);
    void PlayBackwards(std::function<void(float)> callback, float timeOffset, float speedMultiplier);
    void Pause() noexcept { m_active = false; }
    void Stop(bool reset);

    void SetPositionInitial(const glm::vec3& position) noexcept { m_initial = position; }
    void SetPositionEnd(const glm::vec3& position) noexcept { m_end = position; }
    void ApplyOffset(const glm::vec3& offset) noexcept {
        m_initial += offset;
        m_end += offset;
    }
    void SetLoops(int loops) noexcept { m_loops = loops; }
    void SetMovementTarget(eng::Object* target);
    [[nodiscard]] int Loops() const noexcept { return m_loops; }
    [[nodiscard]] TYPE GetPatternType() const noexcept { return m_type; }
    [[nodiscard]] bool PlayAtStart() const noexcept { return m_playAtStart; }
    [[nodiscard]] float Duration() const noexcept { return m_duration; }
    [[nodiscard]] bool IsActive() const noexcept { return m_active; }
    [[nodiscard]] eng::Object& MovementTransform() const;
    // Clears what the pattern decides: play at start, repeats, offset, ping-pong.
    void HandOverToPattern() noexcept;

protected:
    void OnCreate() override;
    void OnFirstFrame() override;
    void OnUpdate() override;

private:
    void Apply(float ratio);
    [[nodiscard]] float Ease(float ratio) const;

    float m_timer = 0.0f;
    bool m_active = false;
    bool m_internalReversed = false;
    int m_currentLoops = 0;
    std::function<void(float)> m_callback;
    float m_speedMultiplier = 1.0f;
};

class Pattern : public eng::Component {
public:
    // Editor-set.
    bool m_backWards = false;
    float m_speedMultiplier = 1.0f;
    float m_timeOffset = 0.0f;
    bool m_pingpong = false;
    bool m_playOnStart = true;

    void PlayPattern() { NextMovement(); }
    // Nothing before the first movement was played.
    void StopPattern();
    [[nodiscard]] int Current() const noexcept { return m_current; }

protected:
    void OnCreate() override;
    void OnFirstFrame() override;

private:
    void NextMovement();
    void PlayMovement();

    std::vector<eng::Handle<PatternMovement>> m_movements;
    int m_current = -1;
};

class SplinePlacer : public eng::Component {
public:
    using DirectionVector = ZVGameplay::DirectionVector;

    // Editor-set.
    eng::Handle<Spline> m_spline;
    float m_density = 3.0f;
    eng::Template m_objectToSpawn;
    bool m_faceDirection = false;
    DirectionVector m_rotationDirection = DirectionVector::UP;

protected:
    void OnFirstFrame() override;
};

} // namespace ZVGameplay

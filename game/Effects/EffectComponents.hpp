// The battle's small effect components: the pooled dust effect's return timer, a life timer, the
// sound-switch look, idle pose blending and a spinner. Needs eng_core, eng_routines, eng_animation and
// the game manager's dust pool.
#pragma once

#include "engine/core/Component.hpp"
#include "engine/core/Handle.hpp"
#include "engine/routines/Routine.hpp"

#include <cstdint>
#include <vector>

#include <glm/vec3.hpp>

namespace eng {
class Animator;
}
namespace ZVCore {
class UIAnimator;
}

// On the dust effect's template: every time the effect becomes active it goes back to the game
// manager's dust pool RETURN_SECONDS of game time later.
class PoolTimer final : public eng::Component {
public:
    static constexpr float RETURN_SECONDS = 4.0f;
    eng::Handle<eng::Object> m_particle;

protected:
    void OnEnable() override;

private:
    eng::Routine ReturnLater();
};

// Destroys its own object m_lifeTime seconds after its first frame.
class LifeTimer final : public eng::Component {
public:
    float m_lifeTime = 4.0f;

protected:
    void OnFirstFrame() override;
};

// Shows the sound switch on or off as the remote settings' audio flag says.
class AudioEnabledChecker final : public eng::Component {
public:
    static constexpr const char* ANIM_ON = "On";
    static constexpr const char* ANIM_OFF = "Off";
    eng::Handle<ZVCore::UIAnimator> m_soundUiAnimator;

protected:
    void OnCreate() override;
};

// Blends the animator's "IdleBlend" towards the next idle pose of the sequence each time the looping
// idle animation starts a new cycle.
class PlayRandomIdleAnims final : public eng::Component {
public:
    static constexpr const char* IDLE_BLEND_PARAM = "IdleBlend";
    std::int32_t m_numIdleAnims = 6;
    std::vector<std::int32_t> m_idleSequence;
    float m_lerpSpeed = 0.5f;

    [[nodiscard]] float Target() const noexcept { return m_target; }
    [[nodiscard]] float Interpolator() const noexcept { return m_interpolator; }

protected:
    void OnFirstFrame() override;
    void OnUpdate() override;

private:
    eng::Routine Cycle();
    [[nodiscard]] float CycleFraction() const;

    eng::Handle<eng::Animator> m_animator;
    float m_interpolator = 0.0f;
    float m_target = 0.0f;
};

// Spins its object about one axis at m_speed degrees per second.
class Rotate final : public eng::Component {
public:
    enum class Axis { X = 0, Y = 1, Z = 2 };
    Axis m_rotationAxis = Axis::Y;
    float m_speed = 90.0f;

protected:
    void OnFirstFrame() override;
    void OnUpdate() override;

private:
    glm::vec3 m_eulerAngles{0.0f};
};

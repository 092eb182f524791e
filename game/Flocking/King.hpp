// The enemy king on the castle: idles (taunting at the first stage of later app starts), panics when the
// army runs to the castle, and is hurled off as a limp ragdoll at the castle-end launch event. Needs the
// ragdoll puppet, the animator, the gameplay and timeline events and the sound list.
#pragma once

#include "engine/core/Component.hpp"
#include "engine/core/Handle.hpp"
#include "engine/routines/Routine.hpp"

#include <glm/vec3.hpp>

#include <functional>
#include <vector>

namespace eng {
class Animator;
class Object;
class Puppet;
class RigidBody;
} // namespace eng

class King final : public eng::Component {
public:
    static constexpr int NUM_IDLE_ANIMS = 3;
    static constexpr const char* IDLE_ANIM_PARAM_INT = "IdleAnim";
    static constexpr float KING_FORCE_UP = 125.0f;
    static constexpr float KING_FORCE_FORWARD = 50.0f;
    static constexpr float KING_FORCE_DURATION = 0.5f;
    static constexpr float KING_TORQUE_FORCE = 12500.0f;
    static constexpr const char* KING_PANIC_ANIM = "KingPanic";
    static constexpr float MIN_HEIGHT_FOR_SFX = 2.0f;
    static constexpr float DELAYED_TAUNT_TIME = 0.5f;
    // The timeline event that launches the king.
    static constexpr int LAUNCH_EXECUTION_ORDER = 1;

    // Editor-set.
    eng::Handle<eng::Puppet> m_puppetMaster;
    eng::Handle<eng::RigidBody> m_rigidBody;
    eng::Handle<eng::Animator> m_animator;
    float m_timeBetweenAnims = 3.0f;
    eng::Handle<eng::Object> m_particleObject;
    eng::Handle<eng::RigidBody> m_puppetMasterHips;

    ~King() override;

    [[nodiscard]] bool IsLaunched() const noexcept { return m_launches > 0; }
    [[nodiscard]] bool IsPanicking() const noexcept { return m_panicking; }
    [[nodiscard]] bool SplatPlayed() const noexcept { return m_splatPlayed; }

protected:
    void OnCreate() override;
    void OnFirstFrame() override;
    void OnUpdate() override;
    void OnDestroy() override;

private:
    eng::Routine PlayDelayedTaunt(float delay);
    eng::Routine StartRandomIdle();
    eng::Routine ApplyForceToWholeRagdollOverDuration(glm::vec3 force, float duration);
    void OnTimelineEvent(int executionOrder);
    void OnRunToCastle(glm::vec3 position);
    void Launch();

    bool m_canIdle = false;
    eng::RoutineHandle m_kingAnimCoroutine;
    bool m_canCheckSplat = false;
    bool m_panicking = false;
    bool m_splatPlayed = false;
    int m_launches = 0;
    std::vector<std::function<void()>> m_unsubscribe;
};

// Tracks which named UI animation state an eng::Animator is in, so code can play a state by name and be
// called back when it has finished ("Intro", "Outro" and the like). Optionally plays a state relative to
// where the object was, or blends from there into it. Needs eng_core and eng_animation.
#pragma once

#include "engine/core/Component.hpp"
#include "engine/core/Handle.hpp"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec3.hpp>

namespace eng {
class Animator;
struct StateStatus;
} // namespace eng

namespace ZVCore {

class UIAnimator : public eng::Component {
public:
    using FinishedCallback = std::function<void()>;

    struct UIAnimState {
        std::string animationName;
        bool isPositionRelative = false;
        bool overrideFirstPosition = false;
        // The animator's hash of the name; -1 until first needed.
        int animationNameHash = -1;

        [[nodiscard]] int Hash();
    };

    // Editor-set.
    std::vector<UIAnimState> m_animStates;
    // Found on the object at creation when not set.
    eng::Handle<eng::Animator> m_animator;
    bool m_useFirstFrameHack = false;
    bool m_continueAnimationOnEnable = true;
    bool m_turnOnAnimatorOnEnable = true;

    // Plays a known state; `finished` runs once it has finished (played to its end, or was replaced).
    // A replaced state's callback runs once the new state is in place, before this returns. False, with
    // nothing played and `finished` not kept, when the animator is missing, disabled or does not have
    // the state, when the object is inactive, when the state is unknown here, or when `skipIfPlaying`
    // and the layer already plays it.
    bool PlayAnimation(std::string_view name, FinishedCallback finished = nullptr, float startTime = 0.0f,
                       bool skipIfPlaying = false, int layer = 0, float crossFadeSeconds = 0.0f);

    // States played so far; a finished callback that finds it moved past its own play was replaced
    // (for callers that chain a state only after a natural end).
    [[nodiscard]] std::uint64_t PlayCount() const noexcept { return m_playCount; }

    [[nodiscard]] bool HasAnimationStateWithName(std::string_view name) const;
    // Pointers into m_animStates: valid until states are added.
    [[nodiscard]] UIAnimState* GetAnimStateFromAnimationName(std::string_view name);
    [[nodiscard]] UIAnimState* GetAnimStateFromAnimationNameHash(int hash);
    void AddState(std::string name);
    // Renames the state at `index` (ignored when out of range).
    void ChangeAnimaState(int index, std::string name);
    // The active state's name, or "".
    [[nodiscard]] std::string GetCurrentAnim() const;
    [[nodiscard]] std::vector<std::string> GetAnimationList() const;

    void SetAnimator(eng::Animator* animator);
    [[nodiscard]] eng::Animator* GetAnimator() const;
    void SetAnimatorSpeed(float speed);
    // Disables the animator (its states stop advancing).
    void StopAnimator();
    // Runs (and forgets) the finished callback now.
    void AnimationFinished();

protected:
    void OnCreate() override;
    void OnFirstFrame() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnUpdate() override;
    void OnLateUpdate() override;

private:
    // A null state calls `finished` at once.
    bool PlayAnimationInternal(UIAnimState* state, FinishedCallback finished, float startTime,
                               bool skipIfPlaying, int layer, float crossFadeSeconds);
    void UpdateAnimState();
    void UpdateAnimFinished(const eng::StateStatus& current);
    void UpdateAnimStarted(const eng::StateStatus& current);
    void SetupNewActiveAnimState(const UIAnimState& state);
    // The current state's position track at its time on `m_layer`, when it has one.
    [[nodiscard]] std::optional<glm::vec3> AnimatedPosition() const;

    glm::vec3 m_startPosition{0.0f};
    bool m_animStarted = false;
    FinishedCallback m_animFinishedCallback;
    std::optional<UIAnimState> m_activeUIAnimState;
    std::optional<UIAnimState> m_incomingUIAnimState;
    bool m_activeAnimHasFinished = true;
    float m_currentClipTime = 0.0f;
    bool m_isOverrideFirstPosition = false;
    bool m_isRelativePosition = false;
    int m_layer = 0;
    std::uint64_t m_playCount = 0;
};

} // namespace ZVCore

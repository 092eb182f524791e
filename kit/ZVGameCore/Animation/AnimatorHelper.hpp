// A wrapper over one object's animator: plays named states from its list (with an optional cross-fade
// and start time), tracks per layer which state is pending, active and finished, calls a completion
// callback once when the played state ends, and resumes the last states when re-enabled. A request the
// animator cannot play (unknown name, missing state, inactive object) does nothing and never calls back.
// Needs eng_animation. Main thread only.
#pragma once

#include "engine/animation/Animator.hpp"
#include "engine/core/Component.hpp"
#include "engine/core/Handle.hpp"

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace ZVGameCore {

class AnimatorHelper final : public eng::Component {
public:
    using Callback = std::function<void()>;

    struct AnimationHelperState {
        std::string animationName;
        int animationNameHash = -1;
        [[nodiscard]] int GetAnimNameHash();
        [[nodiscard]] const std::string& ToString() const noexcept { return animationName; }
    };

    struct LayerData {
        LayerData() = default;
        LayerData(const AnimationHelperState& state, Callback callback, float start)
            : nextAnimationState(state), hasNext(true), animationCompleteCallback(std::move(callback)),
              startTime(start) {}
        void SetupNewActiveState(const AnimationHelperState& state);

        AnimationHelperState nextAnimationState;
        bool hasNext = false;
        AnimationHelperState activeAnimationState;
        bool hasActive = false;
        Callback animationCompleteCallback;
        float startTime = 0.0f;
        float currentlClipTime = 0.0f;
        bool animationFinished = false;
        bool animationStarted = false;
    };

    bool m_continueAnimationOnEnable = true;
    bool m_turnOnAnimatorOnEnable = true;

    void SetStates(const std::vector<std::string>& names);
    [[nodiscard]] const std::vector<AnimationHelperState>& GetAnimationList() const noexcept {
        return m_animStates;
    }
    [[nodiscard]] const std::vector<AnimationHelperState>& AnimStates() const noexcept {
        return m_animStates;
    }
    void ChangeAnimaState(int index, std::string animationName);
    void SetAnimator(eng::Animator* animator) { m_animator = animator; }
    [[nodiscard]] eng::Animator* GetAnimator() const noexcept { return m_animator.Get(); }

    void Play(std::string_view stateName, Callback callback = {}, float startTime = 0.0f,
              bool checkFirst = false, float crossFade = 0.0f, int layer = 0);
    [[nodiscard]] bool HasAnimationStateWithName(std::string_view stateName) const;
    [[nodiscard]] std::string GetCurrentStateName(int layer) const;
    [[nodiscard]] float GetCurrentStateNormalisedTime(int layer) const;
    [[nodiscard]] bool IsTracking(int layer) const;
    void SetAnimatorSpeed(float speed);
    void StopAnimator();
    void SetBool(std::string_view name, bool value);
    void SetInt(std::string_view name, int value);
    void SetFloat(std::string_view name, float value);
    void SetTrigger(std::string_view name);

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnUpdate() override;

private:
    void PlayInternal(const AnimationHelperState* state, Callback callback, float startTime, float crossFade,
                      int layer);
    [[nodiscard]] AnimationHelperState* Find(std::string_view name);
    [[nodiscard]] bool Known(int hash) const;

    eng::Handle<eng::Animator> m_animator;
    std::vector<AnimationHelperState> m_animStates;
    std::map<int, LayerData> m_animatorLayerDatas;
    std::vector<int> m_activeKeys;
};

} // namespace ZVGameCore

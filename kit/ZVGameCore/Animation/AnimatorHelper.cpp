/*
 * Play checks that a request can run, and PlayInternal stores it as the layer's pending state
 * before handing it to the animator. OnUpdate then compares the animator's current state with that
 * record: pending becomes active once the hashes match, and active becomes finished when the state
 * ends or is left. m_activeKeys lists the layers still being watched, while m_animatorLayerDatas
 * keeps the record after the end, so that OnEnable can resume it. States must be listed through
 * SetStates before Play can find them.
 */
#include "kit/ZVGameCore/Animation/AnimatorHelper.hpp"

#include "engine/animation/AnimatorController.hpp"
#include "engine/core/Object.hpp"

#include <algorithm>
#include <limits>

namespace ZVGameCore {

// A hash of -1 means not computed yet. Code that changes the name has to put -1 back, as
// ChangeAnimaState does, or the old hash stays in use.
int AnimatorHelper::AnimationHelperState::GetAnimNameHash() {
    if (animationNameHash == -1) animationNameHash = eng::AnimationNameHash(animationName);
    return animationNameHash;
}

void AnimatorHelper::LayerData::SetupNewActiveState(const AnimationHelperState& state) {
    // The argument can be this layer's own nextAnimationState, as in OnUpdate, so it is copied
    // before the reset below empties it.
    activeAnimationState = state;
    hasActive = true;
    hasNext = false;
    nextAnimationState = {};
    currentlClipTime = startTime;
    animationFinished = false;
    animationStarted = true;
}

void AnimatorHelper::SetStates(const std::vector<std::string>& names) {
    m_animStates.clear();
    for (const std::string& name : names) {
        AnimationHelperState state{name};
        static_cast<void>(state.GetAnimNameHash());
        m_animStates.push_back(std::move(state));
    }
}

void AnimatorHelper::ChangeAnimaState(int index, std::string animationName) {
    if (index < 0 || static_cast<std::size_t>(index) >= m_animStates.size()) return;
    m_animStates[static_cast<std::size_t>(index)] = {std::move(animationName), -1};
}

AnimatorHelper::AnimationHelperState* AnimatorHelper::Find(std::string_view name) {
    for (AnimationHelperState& state : m_animStates)
        if (state.animationName == name) return &state;
    return nullptr;
}

bool AnimatorHelper::HasAnimationStateWithName(std::string_view stateName) const {
    return std::any_of(
        m_animStates.begin(), m_animStates.end(),
        [stateName](const AnimationHelperState& state) { return state.animationName == stateName; });
}

bool AnimatorHelper::Known(int hash) const {
    return std::any_of(m_animStates.begin(), m_animStates.end(), [hash](const AnimationHelperState& state) {
        return eng::AnimationNameHash(state.animationName) == hash;
    });
}

void AnimatorHelper::OnCreate() {
    if (!m_animator.Get()) m_animator = GetComponent<eng::Animator>();
}

void AnimatorHelper::OnEnable() {
    eng::Animator* animator = m_animator.Get();
    if (!animator) return;
    animator->SetEnabled(m_turnOnAnimatorOnEnable);
    if (!m_continueAnimationOnEnable) return;
    // Runs over the layer records, not m_activeKeys, so finished layers are played again too, from
    // their last recorded time. A record holds either a pending or an active state: a new request
    // starts without an active one, and activation clears the pending one.
    for (auto& [layer, data] : m_animatorLayerDatas) {
        const AnimationHelperState* state = data.hasActive ? &data.activeAnimationState
                                            : data.hasNext ? &data.nextAnimationState
                                                           : nullptr;
        if (state) animator->Play(state->animationName, layer, data.currentlClipTime);
    }
}

void AnimatorHelper::OnDisable() {
    if (eng::Animator* animator = m_animator.Get()) animator->SetEnabled(false);
}

void AnimatorHelper::Play(std::string_view stateName, Callback callback, float startTime, bool checkFirst,
                          float crossFade, int layer) {
    eng::Animator* animator = m_animator.Get();
    if (!animator || !animator->Enabled()) return;
    // Compares with the active state only. While a request is still pending the name is empty, so
    // a repeated Play replaces it; after the state has finished the name remains, so the same
    // request is skipped and its callback is not called.
    if (checkFirst && GetCurrentStateName(layer) == stateName) return;
    if (!Owner().ActiveSelf() || !Owner().ActiveInHierarchy()) return;
    AnimationHelperState* state = Find(stateName);
    if (!state || !animator->HasState(layer, state->GetAnimNameHash())) return;
    PlayInternal(state, std::move(callback), startTime, crossFade, layer);
}

void AnimatorHelper::PlayInternal(const AnimationHelperState* state, Callback callback, float startTime,
                                  float crossFade, int layer) {
    if (!state) {
        if (callback) callback();
        return;
    }
    // A newer request replaces the older one, whose callback is dropped.
    m_animatorLayerDatas[layer] = LayerData(*state, std::move(callback), startTime);
    // A finished layer was taken off the list by OnUpdate and has to be added again, while a layer
    // still being watched must not appear twice.
    if (std::find(m_activeKeys.begin(), m_activeKeys.end(), layer) == m_activeKeys.end())
        m_activeKeys.push_back(layer);
    eng::Animator* animator = m_animator.Get();
    if (!animator) return;
    if (crossFade > 0.0f) {
        // The fade is given as a share of the target state's length.
        float length = 0.0f;
        if (const eng::AnimatorController* controller = animator->Controller()) {
            const int index = controller->FindState(layer, eng::AnimationNameHash(state->animationName));
            // A negative index means the state was not found, and the cast below would turn it
            // into a huge one. The length then stays 0 and so does the fade. With a crossFade of
            // 0.25 and a length of 2.0 the fade is 0.5.
            if (index >= 0 && layer < controller->LayerCount())
                length = controller->Layers()[static_cast<std::size_t>(layer)]
                             .states[static_cast<std::size_t>(index)]
                             .length;
        }
        animator->CrossFade(state->animationName, crossFade * length, layer, startTime);
    } else {
        animator->Play(state->animationName, layer, startTime);
    }
}

std::string AnimatorHelper::GetCurrentStateName(int layer) const {
    const auto found = m_animatorLayerDatas.find(layer);
    if (found == m_animatorLayerDatas.end() || !found->second.hasActive) return {};
    return found->second.activeAnimationState.animationName;
}

// Asks the animator itself, whereas GetCurrentStateName reads this helper's record, so the two can
// refer to different states while a request is pending.
float AnimatorHelper::GetCurrentStateNormalisedTime(int layer) const {
    const eng::Animator* animator = m_animator.Get();
    const auto state = animator ? animator->CurrentState(layer) : std::nullopt;
    return state ? state->normalisedTime : 0.0f;
}

bool AnimatorHelper::IsTracking(int layer) const {
    return std::find(m_activeKeys.begin(), m_activeKeys.end(), layer) != m_activeKeys.end();
}

void AnimatorHelper::OnUpdate() {
    eng::Animator* animator = m_animator.Get();
    if (!animator) return;
    // Copied: a callback may play again and change the tracked layers.
    const std::vector<int> layers = m_activeKeys;
    for (const int layer : layers) {
        auto found = m_animatorLayerDatas.find(layer);
        if (found == m_animatorLayerDatas.end()) continue;
        LayerData& data = found->second;
        const auto current = animator->CurrentState(layer);
        data.currentlClipTime = current ? current->normalisedTime : 0.0f;
        const int currentHash = current ? current->hash : 0;
        // Until the requested state is the animator's current one, the end test is skipped;
        // otherwise the end of the previous state would complete the new request. Activation also
        // uses up this update, so completion comes in a later one at the earliest.
        if (data.hasNext) {
            if (current && currentHash == data.nextAnimationState.GetAnimNameHash())
                data.SetupNewActiveState(data.nextAnimationState);
            continue;
        }
        // The length test catches states of zero length, whose progress says nothing. A time of
        // 1.0 is one full pass, so a looping state also completes after its first. A change to
        // another state counts as the end as well.
        const bool ended = !current || current->length < std::numeric_limits<float>::min() ||
                           current->normalisedTime >= 1.0f || !data.hasActive ||
                           currentHash != data.activeAnimationState.GetAnimNameHash();
        if (ended && !data.animationFinished) {
            data.animationFinished = true;
            // The layer is removed and the callback moved out before the call, because the
            // callback may Play on this same layer. That overwrites the record, including the
            // stored callback, and adds the layer again; removing it afterwards would leave the
            // new request unwatched.
            std::erase(m_activeKeys, layer);
            Callback callback = std::move(data.animationCompleteCallback);
            data.animationCompleteCallback = nullptr;
            if (callback) callback();
            continue;
        }
        if (current && data.hasActive && currentHash != data.activeAnimationState.GetAnimNameHash() &&
            Known(currentHash))
            if (AnimationHelperState* state = Find(current->name)) data.SetupNewActiveState(*state);
    }
}

void AnimatorHelper::SetAnimatorSpeed(float speed) {
    if (eng::Animator* animator = m_animator.Get()) animator->SetSpeed(speed);
}

// Play returns early while the animator is disabled, so requests made after this are ignored until
// it is enabled again.
void AnimatorHelper::StopAnimator() {
    if (eng::Animator* animator = m_animator.Get()) animator->SetEnabled(false);
}

void AnimatorHelper::SetBool(std::string_view name, bool value) {
    if (eng::Animator* animator = m_animator.Get()) animator->SetBool(name, value);
}

void AnimatorHelper::SetInt(std::string_view name, int value) {
    if (eng::Animator* animator = m_animator.Get()) animator->SetInt(name, value);
}

void AnimatorHelper::SetFloat(std::string_view name, float value) {
    if (eng::Animator* animator = m_animator.Get()) animator->SetFloat(name, value);
}

void AnimatorHelper::SetTrigger(std::string_view name) {
    if (eng::Animator* animator = m_animator.Get()) animator->SetTrigger(name);
}

} // namespace ZVGameCore

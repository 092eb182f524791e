/*
 * Plays named states on an animator and finds out by polling when they start and end.
 * PlayAnimation stores the wanted state as incoming and starts it on the animator; OnUpdate then
 * compares hashes, makes the incoming state active once the layer reports it, and later runs the
 * finished callback. OnLateUpdate uses the position saved at the play request and the polled clip
 * time to place the object relative to, or blended from, where it stood.
 */
#include "kit/ZVCore/UI/UIAnimator.hpp"

#include "engine/animation/Animator.hpp"
#include "engine/core/Object.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace ZVCore {

// Caches the hash in the state; a name that really hashed to -1 would just be hashed again on each
// call.
int UIAnimator::UIAnimState::Hash() {
    if (animationNameHash == -1) animationNameHash = eng::Animator::StringToHash(animationName);
    return animationNameHash;
}

void UIAnimator::OnCreate() {
    if (!m_animator) m_animator = GetComponent<eng::Animator>();
}

void UIAnimator::OnFirstFrame() {
    if (!m_useFirstFrameHack) return;
    // One small step puts the default state's first pose on screen before anything is drawn.
    if (eng::Animator* animator = m_animator.Get()) animator->Update(0.02f);
}

// Resumes the active state at the clip time last polled, on the layer of the last play. With
// m_turnOnAnimatorOnEnable off the animator is switched off here, and PlayAnimation returns false
// until something enables it.
void UIAnimator::OnEnable() {
    eng::Animator* animator = m_animator.Get();
    if (!animator) return;
    animator->SetEnabled(m_turnOnAnimatorOnEnable);
    if (m_activeUIAnimState && m_continueAnimationOnEnable)
        animator->Play(m_activeUIAnimState->Hash(), m_layer, m_currentClipTime);
}

void UIAnimator::OnDisable() {
    if (eng::Animator* animator = m_animator.Get()) animator->SetEnabled(false);
}

bool UIAnimator::PlayAnimation(std::string_view name, FinishedCallback finished, float startTime,
                               bool skipIfPlaying, int layer, float crossFadeSeconds) {
    UIAnimState* state = GetAnimStateFromAnimationName(name);
    if (!state) return false;
    return PlayAnimationInternal(state, std::move(finished), startTime, skipIfPlaying, layer,
                                 crossFadeSeconds);
}

// The checks come before any playback field changes, so a refused play leaves the running clip and
// its callback as they were.
bool UIAnimator::PlayAnimationInternal(UIAnimState* state, FinishedCallback finished, float startTime,
                                       bool skipIfPlaying, int layer, float crossFadeSeconds) {
    if (!state) {
        if (finished) finished();
        return true;
    }
    eng::Animator* animator = m_animator.Get();
    if (!animator || !animator->Enabled()) return false;
    const int hash = state->Hash();
    if (skipIfPlaying) {
        if (const auto current = animator->CurrentState(layer); current && current->hash == hash)
            return false;
    }
    if (!Owner().ActiveInHierarchy()) return false;
    // A state the animator lacks would never become current, and its callback would never run.
    if (!animator->HasState(layer, hash)) return false;

    m_incomingUIAnimState = *state;
    // The clip being replaced hears of it only once this one is in place, so its callback may play
    // another clip without finding a half-replaced state.
    FinishedCallback replaced = std::exchange(m_animFinishedCallback, std::move(finished));
    // Counted before the replaced callback runs: if A was play 1 and B replaces it, A's callback
    // reads 2, while after a natural end it would read 1.
    ++m_playCount;
    m_startPosition = GetTransform().LocalPosition();
    m_isOverrideFirstPosition = state->overrideFirstPosition;
    m_isRelativePosition = state->isPositionRelative;
    m_layer = layer;
    if (crossFadeSeconds > 0.0f)
        animator->CrossFade(hash, crossFadeSeconds, layer);
    else
        animator->Play(hash, layer, startTime);
    m_currentClipTime = 0.0f;
    // Holds the override blend at 0 until the new state is reported, since OnUpdate may meanwhile
    // write the outgoing state's time into m_currentClipTime.
    m_animStarted = false;
    // Last: the callback may destroy this object.
    if (replaced) replaced();
    return true;
}

bool UIAnimator::HasAnimationStateWithName(std::string_view name) const {
    return std::any_of(m_animStates.begin(), m_animStates.end(),
                       [name](const UIAnimState& state) { return state.animationName == name; });
}

UIAnimator::UIAnimState* UIAnimator::GetAnimStateFromAnimationName(std::string_view name) {
    const auto it = std::find_if(m_animStates.begin(), m_animStates.end(),
                                 [name](const UIAnimState& state) { return state.animationName == name; });
    return it == m_animStates.end() ? nullptr : &*it;
}

UIAnimator::UIAnimState* UIAnimator::GetAnimStateFromAnimationNameHash(int hash) {
    const auto it = std::find_if(m_animStates.begin(), m_animStates.end(),
                                 [hash](UIAnimState& state) { return state.Hash() == hash; });
    return it == m_animStates.end() ? nullptr : &*it;
}

void UIAnimator::AddState(std::string name) {
    m_animStates.push_back(UIAnimState{std::move(name)});
}

void UIAnimator::ChangeAnimaState(int index, std::string name) {
    if (index < 0 || index >= static_cast<int>(m_animStates.size())) return;
    UIAnimState& state = m_animStates[static_cast<std::size_t>(index)];
    state.animationName = std::move(name);
    // Forces the new name to be hashed on next use; copies held as the active or incoming state
    // keep the old name.
    state.animationNameHash = -1;
}

std::string UIAnimator::GetCurrentAnim() const {
    return m_activeUIAnimState ? m_activeUIAnimState->animationName : std::string();
}

std::vector<std::string> UIAnimator::GetAnimationList() const {
    std::vector<std::string> names;
    names.reserve(m_animStates.size());
    for (const UIAnimState& state : m_animStates)
        names.push_back(state.animationName);
    return names;
}

void UIAnimator::SetAnimator(eng::Animator* animator) {
    m_animator = animator;
}

eng::Animator* UIAnimator::GetAnimator() const {
    return m_animator.Get();
}

void UIAnimator::SetAnimatorSpeed(float speed) {
    if (eng::Animator* animator = m_animator.Get()) animator->SetSpeed(speed);
}

void UIAnimator::StopAnimator() {
    if (eng::Animator* animator = m_animator.Get()) animator->SetEnabled(false);
}

void UIAnimator::AnimationFinished() {
    // Cleared before the call: the callback may play the next animation (and store a new one).
    const FinishedCallback callback = std::move(m_animFinishedCallback);
    // A moved-from std::function has an unspecified value, so it is emptied explicitly to keep the
    // callback from running twice.
    m_animFinishedCallback = nullptr;
    if (callback) callback();
}

void UIAnimator::OnUpdate() {
    UpdateAnimState();
}

void UIAnimator::UpdateAnimState() {
    const eng::Animator* animator = m_animator.Get();
    if (!animator) return;
    const std::optional<eng::StateStatus> current = animator->CurrentState(m_layer);
    if (!current) return;
    m_currentClipTime = current->normalisedTime;

    // The stored callback already belongs to the incoming state, so the finish check waits until
    // that state arrives; otherwise the end of the outgoing clip would run it too early.
    if (m_incomingUIAnimState) {
        if (current->hash == m_incomingUIAnimState->Hash()) {
            const UIAnimState incoming = *m_incomingUIAnimState;
            m_incomingUIAnimState.reset();
            SetupNewActiveAnimState(incoming);
        }
        return;
    }
    // Finish goes before start: SetupNewActiveAnimState overwrites the active state and clears the
    // finished flag, so in the other order leaving the old state would go unnoticed.
    UpdateAnimFinished(*current);
    UpdateAnimStarted(*current);
}

// A state ends when its clip has no length, its normalised time reaches 1, or the layer shows a
// different state. The flag limits this to once per activation, so a looping state reports its end
// after the first pass only.
void UIAnimator::UpdateAnimFinished(const eng::StateStatus& current) {
    if (m_activeAnimHasFinished) return;
    const bool emptyClip = current.length <= std::numeric_limits<float>::min();
    const bool otherState = !m_activeUIAnimState || current.hash != m_activeUIAnimState->Hash();
    if (!emptyClip && m_currentClipTime < 1.0f && !otherState) return;
    m_activeAnimHasFinished = true;
    AnimationFinished();
}

// Picks up a listed state that the animator entered without a play request; m_startPosition keeps
// the value from the last play. Unlisted states leave the active one unchanged.
void UIAnimator::UpdateAnimStarted(const eng::StateStatus& current) {
    if (m_activeUIAnimState && current.hash == m_activeUIAnimState->Hash()) return;
    if (UIAnimState* state = GetAnimStateFromAnimationNameHash(current.hash)) SetupNewActiveAnimState(*state);
}

void UIAnimator::SetupNewActiveAnimState(const UIAnimState& state) {
    m_activeUIAnimState = state;
    m_isOverrideFirstPosition = state.overrideFirstPosition;
    m_isRelativePosition = state.isPositionRelative;
    m_activeAnimHasFinished = false;
    m_animStarted = true;
}

std::optional<glm::vec3> UIAnimator::AnimatedPosition() const {
    const eng::Animator* animator = m_animator.Get();
    if (!animator || !animator->Controller()) return std::nullopt;
    const std::optional<eng::StateStatus> current = animator->CurrentState(m_layer);
    if (!current) return std::nullopt;
    const eng::AnimatorController& controller = *animator->Controller();
    const int index = controller.FindState(m_layer, current->hash);
    if (index < 0) return std::nullopt;
    const eng::StateSpec& state =
        controller.Layers()[static_cast<std::size_t>(m_layer)].states[static_cast<std::size_t>(index)];
    if (state.positionOffset.Empty()) return std::nullopt;
    float time = current->normalisedTime;
    // Looped time wraps to its fraction, so 2.25 samples at 0.25; other states pass their time on
    // unwrapped.
    if (state.loop) time -= std::floor(time);
    return state.positionOffset.Sample(time);
}

void UIAnimator::OnLateUpdate() {
    if (!m_isRelativePosition && !m_isOverrideFirstPosition) return;
    // The state's track is the position the animation means; where it does not move the object, the
    // object's own position is.
    const std::optional<glm::vec3> animated = AnimatedPosition();
    eng::Transform& transform = GetTransform();
    // Adding to the saved start, not the current position, keeps the offset from piling up: start
    // x 100 and track x 20 give 120 every frame. This mode wins when both flags are set.
    if (m_isRelativePosition) {
        if (animated) transform.SetLocalPosition(m_startPosition + *animated);
        return;
    }
    const glm::vec3 target = animated.value_or(transform.LocalPosition());
    // From x 100 towards 200 at clip time 0.25 this gives 125; the clamp keeps times past 1 at the
    // target.
    const float blend = m_animStarted ? std::clamp(m_currentClipTime, 0.0f, 1.0f) : 0.0f;
    transform.SetLocalPosition(m_startPosition + (target - m_startPosition) * blend);
}

} // namespace ZVCore

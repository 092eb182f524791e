/*
 * Builds the description that an Animator plays: layers holding states and their transitions, plus
 * one parameter list shared by the layers. Input is cleaned up as it is added, and names are
 * turned into hashes and then into indices, so a stored transition refers to its target and
 * parameters by position. That fixes the order of calls: a layer before its states, and states and
 * parameters before the transitions that name them. A refused call logs a warning, returns false
 * or -1 and leaves the controller unchanged.
 */
#include "engine/animation/AnimatorController.hpp"

#include "engine/core/Log.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

namespace eng {

namespace {

constexpr std::string_view LOG_CATEGORY = "Animator";

void Warn(std::string message) {
    Log(LogLevel::Warning, LOG_CATEGORY, message);
}

// The negated test also catches NaN, which std::min would pass on and which would break the
// ordering the sorts rely on. So -0.2 and NaN give 0, and 1.7 gives 1.
float ClampUnit(float t) {
    if (!(t > 0.0f)) return 0.0f;
    return std::min(t, 1.0f);
}

template <class T> void SortKeys(TweenTrack<T>& track) {
    for (auto& key : track.keys)
        key.time = ClampUnit(key.time);
    // Clamping can create ties: keys at 1.0 and 1.3 both end at 1. The stable sort keeps those in
    // the order they were added.
    std::stable_sort(track.keys.begin(), track.keys.end(),
                     [](const TweenKey<T>& a, const TweenKey<T>& b) { return a.time < b.time; });
}

// Decides which tests a parameter kind allows. A trigger can only be tested for being set, and
// equality is limited to ints, so a float needs Above or Below.
bool FitsType(ConditionMode mode, ParameterKind type) {
    switch (mode) {
    case ConditionMode::IsTrue:
        return type == ParameterKind::Bool || type == ParameterKind::Trigger;
    case ConditionMode::IsFalse:
        return type == ParameterKind::Bool;
    case ConditionMode::Above:
    case ConditionMode::Below:
        return type == ParameterKind::Int || type == ParameterKind::Float;
    case ConditionMode::EqualTo:
    case ConditionMode::NotEqualTo:
        return type == ParameterKind::Int;
    }
    return false;
}

} // namespace

// Layer 0 exists from the start, so states can be added without calling AddLayer, and a second
// layer named "Base" is refused as a duplicate.
AnimatorController::AnimatorController() {
    m_layers.push_back(LayerSpec{.name = "Base"});
}

int AnimatorController::AddLayer(std::string name) {
    if (FindLayer(name) >= 0) {
        Warn("duplicate layer '" + name + "'");
        return -1;
    }
    m_layers.push_back(LayerSpec{.name = std::move(name)});
    return LayerCount() - 1;
}

bool AnimatorController::AddState(StateSpec state, int layer) {
    if (layer < 0 || layer >= LayerCount()) {
        Warn("no layer " + std::to_string(layer) + " for state '" + state.name + "'");
        return false;
    }
    // Overwrites any hash the caller filled in. The duplicate test compares hashes, so two
    // different names with the same hash also count as duplicates.
    state.hash = AnimationNameHash(state.name);
    LayerSpec& target = m_layers[static_cast<std::size_t>(layer)];
    if (FindState(layer, state.hash) >= 0) {
        Warn("duplicate state '" + state.name + "'");
        return false;
    }
    // Zero, negative, NaN and infinite lengths all become 0.
    if (!(state.length > 0.0f) || !std::isfinite(state.length)) state.length = 0.0f;
    // Must come before the clamp, since std::max would let NaN through. A speed of -2 becomes 0,
    // but negative infinity becomes 1.
    if (!std::isfinite(state.speed)) state.speed = 1.0f;
    state.speed = std::max(state.speed, 0.0f);
    SortKeys(state.positionOffset);
    SortKeys(state.scale);
    for (auto& track : state.floats)
        SortKeys(track.track);
    for (auto& track : state.colours)
        SortKeys(track.track);
    for (auto& event : state.events)
        event.time = ClampUnit(event.time);
    std::stable_sort(state.events.begin(), state.events.end(),
                     [](const AnimationEventKey& a, const AnimationEventKey& b) { return a.time < b.time; });

    target.states.push_back(std::move(state));
    // Keeps `transitions` parallel to `states`: AddTransition indexes it with the state's index,
    // so the two must grow together.
    target.transitions.emplace_back();
    // The first state added to a layer becomes its default until SetDefaultState picks another.
    if (target.defaultState < 0) target.defaultState = 0;
    return true;
}

bool AnimatorController::SetDefaultState(std::string_view state, int layer) {
    const int index = FindState(layer, AnimationNameHash(state));
    if (index < 0) {
        Warn("no state '" + std::string(state) + "' to make the default");
        return false;
    }
    m_layers[static_cast<std::size_t>(layer)].defaultState = index;
    return true;
}

// Names are unique across kinds: a bool and a float cannot share one.
bool AnimatorController::AddParameter(ParameterSpec parameter) {
    parameter.hash = AnimationNameHash(parameter.name);
    if (FindParameter(parameter.hash) >= 0) {
        Warn("duplicate parameter '" + parameter.name + "'");
        return false;
    }
    m_parameters.push_back(std::move(parameter));
    return true;
}

bool AnimatorController::AddBool(std::string name, bool value) {
    return AddParameter({.name = std::move(name), .kind = ParameterKind::Bool, .defaultBool = value});
}

bool AnimatorController::AddInt(std::string name, int value) {
    return AddParameter({.name = std::move(name), .kind = ParameterKind::Int, .defaultInt = value});
}

bool AnimatorController::AddFloat(std::string name, float value) {
    return AddParameter({.name = std::move(name), .kind = ParameterKind::Float, .defaultFloat = value});
}

bool AnimatorController::AddTrigger(std::string name) {
    return AddParameter({.name = std::move(name), .kind = ParameterKind::Trigger});
}

// Resolves names to indices without changing the controller; the callers store the result. The
// destination must be in the same layer. One bad condition rejects the whole transition, because
// dropping just that condition would let it be taken too easily.
std::optional<TransitionRule> AnimatorController::Compile(const TransitionSpec& transition, int layer) const {
    TransitionRule rule;
    rule.destination = FindState(layer, AnimationNameHash(transition.destination));
    if (rule.destination < 0) {
        Warn("transition to unknown state '" + transition.destination + "'");
        return std::nullopt;
    }
    for (const ConditionSpec& condition : transition.conditions) {
        const int parameter = FindParameter(AnimationNameHash(condition.parameter));
        if (parameter < 0) {
            Warn("transition condition on unknown parameter '" + condition.parameter + "'");
            return std::nullopt;
        }
        if (!FitsType(condition.mode, m_parameters[static_cast<std::size_t>(parameter)].kind)) {
            Warn("condition does not fit the type of parameter '" + condition.parameter + "'");
            return std::nullopt;
        }
        // Holds a position in `m_parameters`, so reordering or removing parameters would make
        // existing rules test the wrong one.
        rule.conditions.push_back({parameter, condition.mode, condition.threshold});
    }
    rule.exitTime = transition.exitTime;
    if (rule.exitTime && !std::isfinite(*rule.exitTime)) rule.exitTime = 1.0f;
    // With neither an exit time nor a condition nothing would hold the transition back, so it
    // waits for normalised time 1, the end of the first pass. A finite exit time such as 2.5 is
    // kept as given.
    if (!rule.exitTime && rule.conditions.empty()) rule.exitTime = 1.0f;
    // NaN fails the comparison and infinity the finiteness test, so both give a fade of 0, as does
    // -0.5.
    rule.fadeSeconds = transition.fadeSeconds > 0.0f && std::isfinite(transition.fadeSeconds)
                           ? transition.fadeSeconds
                           : 0.0f;
    // Only finiteness is checked here: 1.5 or -0.25 passes through unclamped.
    rule.startTime = std::isfinite(transition.startTime) ? transition.startTime : 0.0f;
    rule.restartsSelf = transition.restartsSelf;
    return rule;
}

bool AnimatorController::AddTransition(std::string_view from, TransitionSpec transition, int layer) {
    // FindState also returns -1 for a layer out of range, so both indices used below are valid
    // once this test passes.
    const int source = FindState(layer, AnimationNameHash(from));
    if (source < 0) {
        Warn("transition from unknown state '" + std::string(from) + "'");
        return false;
    }
    auto rule = Compile(transition, layer);
    if (!rule) return false;
    m_layers[static_cast<std::size_t>(layer)].transitions[static_cast<std::size_t>(source)].push_back(
        std::move(*rule));
    return true;
}

bool AnimatorController::AddAnyStateTransition(TransitionSpec transition, int layer) {
    // There is no source state whose lookup would check the layer, so it is tested here before it
    // is used as an index.
    if (layer < 0 || layer >= LayerCount()) {
        Warn("no layer " + std::to_string(layer) + " for an any-state transition");
        return false;
    }
    auto rule = Compile(transition, layer);
    if (!rule) return false;
    m_layers[static_cast<std::size_t>(layer)].anyStateTransitions.push_back(std::move(*rule));
    return true;
}

int AnimatorController::FindLayer(std::string_view name) const noexcept {
    for (std::size_t i = 0; i < m_layers.size(); ++i) {
        if (m_layers[i].name == name) return static_cast<int>(i);
    }
    return -1;
}

// Accepts an unchecked layer, which callers rely on. The index found is valid only within that
// layer.
int AnimatorController::FindState(int layer, int hash) const noexcept {
    if (layer < 0 || layer >= LayerCount()) return -1;
    const auto& states = m_layers[static_cast<std::size_t>(layer)].states;
    for (std::size_t i = 0; i < states.size(); ++i) {
        if (states[i].hash == hash) return static_cast<int>(i);
    }
    return -1;
}

int AnimatorController::FindParameter(int hash) const noexcept {
    for (std::size_t i = 0; i < m_parameters.size(); ++i) {
        if (m_parameters[i].hash == hash) return static_cast<int>(i);
    }
    return -1;
}

} // namespace eng

// Description of an animation state machine: layers of named states (clip length, loop, speed, property
// tweens, events), the parameters, and the transitions between states. Built in code once and shared
// read-only by any number of Animators. Needs GLM.
#pragma once

#include "engine/animation/TweenTrack.hpp"

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

// Stable across runs and builds (32-bit FNV-1a); equal names give equal hashes.
[[nodiscard]] constexpr int AnimationNameHash(std::string_view name) noexcept {
    std::uint32_t hash = 2166136261u;
    for (const char c : name) {
        hash ^= static_cast<std::uint8_t>(c);
        hash *= 16777619u;
    }
    return static_cast<int>(hash);
}

// A named handler is called when the state's normalised time passes `time`.
struct AnimationEventKey {
    float time = 0.0f; // normalised, in [0, 1]
    std::string name{};
};

// Drives a float or colour the Animator cannot see itself (a group's alpha, an image colour): the
// property name is bound to a setter per Animator instance.
struct FloatTrack {
    std::string property{};
    TweenTrack<float> track{};
};
struct ColourTrack {
    std::string property{};
    TweenTrack<glm::vec4> track{};
};

struct StateSpec {
    std::string name{};
    int hash = 0;        // set by AddState from the name
    float length = 0.0f; // clip length in seconds; 0: the state ends as soon as it advances
    bool loop = false;
    float speed = 1.0f; // multiplies the Animator's speed; negative reads as 0
    // Added to the object's local position (the Animator moves it by the change of the offset, so code
    // that moves the object meanwhile keeps its move).
    TweenTrack<glm::vec3> positionOffset{};
    // Sets the object's local scale.
    TweenTrack<glm::vec3> scale{};
    std::vector<FloatTrack> floats{};
    std::vector<ColourTrack> colours{};
    std::vector<AnimationEventKey> events{};
};

enum class ParameterKind : std::uint8_t { Bool, Int, Float, Trigger };

struct ParameterSpec {
    std::string name{};
    int hash = 0;
    ParameterKind kind = ParameterKind::Bool;
    bool defaultBool = false;
    int defaultInt = 0;
    float defaultFloat = 0.0f;
};

enum class ConditionMode : std::uint8_t {
    IsTrue,     // bool true or trigger set (a trigger is consumed when its transition is taken)
    IsFalse,    // bool false
    Above,      // int or float above the threshold
    Below,      // int or float below the threshold
    EqualTo,    // int equal to the threshold
    NotEqualTo, // int different from the threshold
};

struct ConditionSpec {
    std::string parameter{};
    ConditionMode mode = ConditionMode::IsTrue;
    float threshold = 0.0f;
};

struct TransitionSpec {
    std::string destination{};
    std::vector<ConditionSpec> conditions{};
    // Normalised time of the source state before which the transition is not taken. Below 1 on a looping
    // state it is the point within each pass. Unset with no conditions: 1 (leave at the end).
    std::optional<float> exitTime{};
    float fadeSeconds = 0.0f; // cross-fade, seconds
    float startTime = 0.0f;   // normalised start time in the destination
    // Any-state transitions only: whether it may restart the state that is already current.
    bool restartsSelf = false;
};

// Transitions as the Animator evaluates them (names resolved to indices).
struct TransitionRule {
    struct Condition {
        int parameter = 0;
        ConditionMode mode = ConditionMode::IsTrue;
        float threshold = 0.0f;
    };
    int destination = 0;
    std::vector<Condition> conditions{};
    std::optional<float> exitTime{};
    float fadeSeconds = 0.0f;
    float startTime = 0.0f;
    bool restartsSelf = false;
};

struct LayerSpec {
    std::string name{};
    int defaultState = -1; // the first state added unless set
    std::vector<StateSpec> states{};
    std::vector<std::vector<TransitionRule>> transitions{}; // by source state
    std::vector<TransitionRule> anyStateTransitions{};      // checked first
};

class AnimatorController {
public:
    // Starts with one layer, "Base".
    AnimatorController();

    // Builders. A rejected entry (duplicate name, unknown layer, state or parameter, a condition that
    // does not fit the parameter's type) logs a warning and returns false / -1.
    int AddLayer(std::string name);
    // Sorts keys and events by time and clamps their times to [0, 1].
    bool AddState(StateSpec state, int layer = 0);
    bool SetDefaultState(std::string_view state, int layer = 0);
    bool AddBool(std::string name, bool value = false);
    bool AddInt(std::string name, int value = 0);
    bool AddFloat(std::string name, float value = 0.0f);
    bool AddTrigger(std::string name);
    // States and parameters the transition names must exist already.
    bool AddTransition(std::string_view from, TransitionSpec transition, int layer = 0);
    bool AddAnyStateTransition(TransitionSpec transition, int layer = 0);

    [[nodiscard]] std::span<const LayerSpec> Layers() const noexcept { return m_layers; }
    [[nodiscard]] int LayerCount() const noexcept { return static_cast<int>(m_layers.size()); }
    // -1 when absent.
    [[nodiscard]] int FindLayer(std::string_view name) const noexcept;
    [[nodiscard]] int FindState(int layer, int hash) const noexcept;
    [[nodiscard]] std::span<const ParameterSpec> Parameters() const noexcept { return m_parameters; }
    [[nodiscard]] int FindParameter(int hash) const noexcept;

private:
    bool AddParameter(ParameterSpec parameter);
    std::optional<TransitionRule> Compile(const TransitionSpec& transition, int layer) const;

    std::vector<LayerSpec> m_layers;
    std::vector<ParameterSpec> m_parameters;
};

} // namespace eng

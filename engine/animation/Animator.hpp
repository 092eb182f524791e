// Animator: a component that plays a shared AnimatorController on its object. Per layer it keeps the
// current state (and the one fading out), advances it each update, fires the state's events, takes
// transitions on the parameters and applies the state's tweens. Needs eng_core and GLM.
#pragma once

#include "engine/animation/AnimatorController.hpp"
#include "engine/core/Component.hpp"
#include "engine/core/Handle.hpp"

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

// Implemented by a component on the Animator's object to receive every animation event by name.
class AnimationEventReceiver {
public:
    virtual ~AnimationEventReceiver() = default;
    virtual void OnAnimationEvent(std::string_view name) = 0;
};

struct StateStatus {
    int layer = 0;
    int hash = 0;
    std::string_view name{}; // owned by the controller
    // Unclamped: 1 is the end of the first pass, 2.5 half-way through the third.
    float normalisedTime = 0.0f;
    float length = 0.0f;
    bool loop = false;
    float speed = 1.0f;

    [[nodiscard]] bool Is(std::string_view stateName) const noexcept { return name == stateName; }
    // A non-looping state that has played to its end.
    [[nodiscard]] bool HasEnded() const noexcept { return !loop && normalisedTime >= 1.0f; }
};

enum class AnimatorTimeMode : std::uint8_t {
    Scaled,   // follows the time scale (stops while the game is paused)
    Unscaled, // UI that must move while the game is paused
};

class Animator : public Component {
public:
    Animator() = default;
    explicit Animator(std::shared_ptr<const AnimatorController> controller);

    [[nodiscard]] static constexpr int StringToHash(std::string_view name) noexcept {
        return AnimationNameHash(name);
    }

    // Every layer goes to its default state at time 0 and the parameters to their defaults.
    void SetController(std::shared_ptr<const AnimatorController> controller);
    [[nodiscard]] const AnimatorController* Controller() const noexcept { return m_controller.get(); }
    void ResetToDefaults();

    // ---- parameters (unknown names and kinds are ignored; reads give the type's zero) ----
    void SetBool(std::string_view name, bool value) { SetBool(StringToHash(name), value); }
    void SetBool(int hash, bool value);
    [[nodiscard]] bool GetBool(std::string_view name) const { return GetBool(StringToHash(name)); }
    [[nodiscard]] bool GetBool(int hash) const;
    void SetInt(std::string_view name, int value) { SetInt(StringToHash(name), value); }
    void SetInt(int hash, int value);
    [[nodiscard]] int GetInt(std::string_view name) const { return GetInt(StringToHash(name)); }
    [[nodiscard]] int GetInt(int hash) const;
    void SetFloat(std::string_view name, float value) { SetFloat(StringToHash(name), value); }
    void SetFloat(int hash, float value);
    [[nodiscard]] float GetFloat(std::string_view name) const { return GetFloat(StringToHash(name)); }
    [[nodiscard]] float GetFloat(int hash) const;
    // A trigger stays set until a transition that tests it is taken, or it is reset.
    void SetTrigger(std::string_view name) { SetTrigger(StringToHash(name)); }
    void SetTrigger(int hash);
    void ResetTrigger(std::string_view name) { ResetTrigger(StringToHash(name)); }
    void ResetTrigger(int hash);
    [[nodiscard]] bool GetTrigger(std::string_view name) const { return GetTrigger(StringToHash(name)); }
    [[nodiscard]] bool GetTrigger(int hash) const;

    // ---- playback ----
    // Switches at once (any cross-fade on the layer ends) and applies the state's tweens at the start
    // time. Without a time the state starts at 0, or keeps going when it is already current. False (with
    // a warning) for an unknown state or layer.
    bool Play(std::string_view state, int layer = 0, std::optional<float> normalisedTime = std::nullopt) {
        return Play(StringToHash(state), layer, normalisedTime);
    }
    bool Play(int stateHash, int layer = 0, std::optional<float> normalisedTime = std::nullopt);
    // The state becomes current at once while the previous one plays on and fades out over `seconds`.
    bool CrossFade(std::string_view state, float seconds, int layer = 0, float normalisedTime = 0.0f) {
        return CrossFade(StringToHash(state), seconds, layer, normalisedTime);
    }
    bool CrossFade(int stateHash, float seconds, int layer = 0, float normalisedTime = 0.0f);

    [[nodiscard]] std::optional<StateStatus> CurrentState(int layer = 0) const;
    // The state fading out during a cross-fade.
    [[nodiscard]] std::optional<StateStatus> PreviousState(int layer = 0) const;
    [[nodiscard]] bool IsFading(int layer = 0) const;
    // Weight of the current state: 1 outside a cross-fade.
    [[nodiscard]] float BlendWeight(int layer = 0) const;
    [[nodiscard]] bool HasState(int layer, int stateHash) const;
    [[nodiscard]] int LayerCount() const noexcept;
    [[nodiscard]] int LayerIndex(std::string_view name) const;

    // Multiplies every state's speed; negative or NaN reads as 0.
    [[nodiscard]] float Speed() const noexcept { return m_speed; }
    void SetSpeed(float speed) noexcept;
    [[nodiscard]] AnimatorTimeMode TimeMode() const noexcept { return m_timeMode; }
    void SetTimeMode(AnimatorTimeMode mode) noexcept { m_timeMode = mode; }

    // Advances by `dt` seconds; the component calls it each update with the frame's scaled (or unscaled)
    // dt. Nothing happens while disabled. Events, end signals and bound setters are delivered at the end,
    // after every layer has been advanced.
    void Update(float dt);

    // ---- end signal ----
    // `callback(true)` once the state now current on `layer` has played to its end (non-looping,
    // normalised time >= 1: at the next update if it already has); `callback(false)` if another play
    // replaces it first. Dropped with the Animator. False when the layer has no current state.
    bool WhenStateEnds(int layer, std::function<void(bool reachedEnd)> callback);

    // ---- events ----
    // Called for events with this name. With an owner, the handler goes away with that component.
    void AddEventHandler(std::string name, std::function<void()> handler, Component* owner = nullptr);
    void RemoveEventHandlers(std::string_view name);

    // ---- property bindings for float and colour tracks (rebinding a property replaces its setter) ----
    void BindFloat(std::string property, std::function<void(float)> setter);
    void BindColour(std::string property, std::function<void(const glm::vec4&)> setter);

protected:
    void OnCreate() override;
    void OnUpdate() override;

private:
    struct Playback {
        int state = -1;
        double time = 0.0;     // normalised
        double before = 0.0;   // time before the latest update
        bool inclusive = true; // events exactly at `time` are still due (fresh start)
    };
    struct LayerRuntime {
        Playback current;
        std::optional<Playback> previous{};
        float fadeDuration = 0.0f;
        float fadeElapsed = 0.0f;
        bool settled = false; // ended and applied: tweens stop writing
        std::vector<std::function<void(bool)>> endCallbacks{};
    };
    struct ParameterValue {
        bool b = false; // bools and triggers
        int i = 0;
        float f = 0.0f;
    };
    struct EventHandler {
        std::string name{};
        std::function<void()> handler{};
        Handle<Component> owner{};
        bool hasOwner = false;
    };
    struct FloatBinding {
        std::string property{};
        std::function<void(float)> setter{};
    };
    struct ColourBinding {
        std::string property{};
        std::function<void(const glm::vec4&)> setter{};
    };
    // Calls out of the Animator wait here until its own state is consistent.
    struct Outgoing {
        enum class Kind : std::uint8_t { Event, End, Float, Colour } kind;
        std::string_view name{};                 // event
        std::function<void(bool)> endCallback{}; // end
        bool reachedEnd = false;                 // end
        std::size_t binding = 0;                 // float, colour
        glm::vec4 value{0.0f};                   // float (x), colour
    };

    [[nodiscard]] const StateSpec* StateOf(int layer, const Playback& playback) const;
    [[nodiscard]] StateStatus InfoOf(int layer, const Playback& playback) const;
    [[nodiscard]] int ParameterIndex(int hash, ParameterKind type) const;
    ParameterValue* Parameter(int hash, ParameterKind type);
    [[nodiscard]] const ParameterValue* Parameter(int hash, ParameterKind type) const;

    bool Enter(int stateHash, int layer, double time, float fadeSeconds, bool keepIfCurrent);
    void EnterIndex(int layer, int state, double time, float fadeSeconds);
    void Advance(int layer, Playback& playback, double seconds);
    void CollectEvents(const StateSpec& state, double from, double to, bool inclusive);
    void TakeTransition(int layer);
    [[nodiscard]] bool Holds(const TransitionRule& rule, const Playback& source,
                             const StateSpec& state) const;
    void ApplyTweens(int layer, bool force);
    void Flush();
    void Deliver(Outgoing& item);

    std::shared_ptr<const AnimatorController> m_controller;
    std::vector<LayerRuntime> m_layers;
    std::vector<ParameterValue> m_parameters;
    std::vector<EventHandler> m_handlers;
    std::vector<FloatBinding> m_floatBindings;
    std::vector<ColourBinding> m_colourBindings;
    std::vector<Outgoing> m_outbox;
    glm::vec3 m_appliedOffset{0.0f};
    float m_speed = 1.0f;
    AnimatorTimeMode m_timeMode = AnimatorTimeMode::Scaled;
    bool m_created = false;
    bool m_flushing = false;
};

} // namespace eng

/*
 * Plays a controller's states on one or more layers: a step advances the playback times, collects
 * events, tries transitions and writes the blended tweens. Callbacks, event handlers and bound
 * setters are queued in an outbox and run by Flush once the state is consistent, because they may
 * start another state or destroy the component. Play, CrossFade and transitions all change state
 * through EnterIndex. Times are normalised, 1 being one pass, and a loop counts on, so 2.25 is a
 * quarter into its third pass. Layer and parameter values are matched to the shared controller by
 * index, so both are rebuilt when it changes.
 */
#include "engine/animation/Animator.hpp"

#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"
#include "engine/core/Transform.hpp"
#include "engine/time/Time.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

namespace eng {

namespace {

constexpr std::string_view LOG_CATEGORY = "Animator";
// A frame that jumps over more passes of a looping state than this fires the events of the last ones
// only (a stalled frame must not flood the handlers).
constexpr double MAX_EVENT_PASSES = 16.0;

// Playback time keeps growing, but tracks are read within one pass: 2.25 becomes 0.25 in a loop
// and 1 in a one-shot.
double SampleTime(const StateSpec& state, double time) {
    if (state.loop) return time - std::floor(time);
    return std::clamp(time, 0.0, 1.0);
}

// Current track blended over the fading one; either alone when the other does not drive the property.
template <class T>
std::optional<T> Blend(const TweenTrack<T>* current, double currentTime, const TweenTrack<T>* previous,
                       double previousTime, float weight) {
    // An empty track counts as no track, so it does not pull the value towards a default.
    const bool hasCurrent = current && !current->Empty();
    const bool hasPrevious = previous && !previous->Empty();
    if (hasCurrent) {
        T value = current->Sample(static_cast<float>(currentTime));
        // Weight 0 shows the fading state and 1 the current one: from 2 to 6 at weight 0.25 gives
        // 3.
        if (hasPrevious) value = glm::mix(previous->Sample(static_cast<float>(previousTime)), value, weight);
        return value;
    }
    // With the fading track alone there is nothing to blend towards, so its value applies in full
    // until the fade ends.
    if (hasPrevious) return previous->Sample(static_cast<float>(previousTime));
    return std::nullopt;
}

template <class Track> const Track* FindTrack(const std::vector<Track>& tracks, std::string_view property) {
    for (const Track& track : tracks) {
        if (track.property == property) return &track;
    }
    return nullptr;
}

// Queued items store this index instead of a pointer, since the list may grow before they are
// delivered. Bindings are replaced or appended but not removed, so an index stays correct.
template <class Binding>
std::optional<std::size_t> FindBinding(const std::vector<Binding>& bindings, std::string_view property) {
    for (std::size_t i = 0; i < bindings.size(); ++i) {
        if (bindings[i].property == property) return i;
    }
    return std::nullopt;
}

} // namespace

// No tween is written at this point: ApplyTweens does nothing until OnCreate has run.
Animator::Animator(std::shared_ptr<const AnimatorController> controller) {
    SetController(std::move(controller));
}

// A null controller leaves no layers and no parameters; setters then do nothing and getters return
// their defaults.
void Animator::SetController(std::shared_ptr<const AnimatorController> controller) {
    m_controller = std::move(controller);
    ResetToDefaults();
}

void Animator::ResetToDefaults() {
    // Plays that are cut off still hear about it.
    for (LayerRuntime& layer : m_layers) {
        for (auto& callback : layer.endCallbacks)
            m_outbox.push_back({.kind = Outgoing::Kind::End, .endCallback = std::move(callback)});
    }
    m_layers.clear();
    m_parameters.clear();
    if (m_controller) {
        for (const LayerSpec& layer : m_controller->Layers()) {
            LayerRuntime runtime;
            // The default state is put in place directly, without a fade and without going through
            // EnterIndex.
            runtime.current.state = layer.defaultState;
            m_layers.push_back(std::move(runtime));
        }
        // The values must follow the controller's parameter order, because an index found there is
        // used here unchanged.
        for (const ParameterSpec& parameter : m_controller->Parameters())
            m_parameters.push_back({parameter.defaultBool, parameter.defaultInt, parameter.defaultFloat});
    }
    for (int layer = 0; layer < LayerCount(); ++layer)
        ApplyTweens(layer, true);
    // Flushing comes last so that the callbacks meet the rebuilt layers and not a half-cleared
    // animator.
    Flush();
}

// ---- parameters ----

int Animator::ParameterIndex(int hash, ParameterKind type) const {
    // A parameter of another kind is treated like an unknown one, so SetBool on a trigger changes
    // nothing and GetBool on it returns false.
    if (!m_controller) return -1;
    const int index = m_controller->FindParameter(hash);
    if (index < 0 || m_controller->Parameters()[static_cast<std::size_t>(index)].kind != type) return -1;
    return index;
}

// The pointer leads into the parameter list and is valid only until the next reset, so callers use
// it at once.
Animator::ParameterValue* Animator::Parameter(int hash, ParameterKind type) {
    const int index = ParameterIndex(hash, type);
    return index < 0 ? nullptr : &m_parameters[static_cast<std::size_t>(index)];
}

const Animator::ParameterValue* Animator::Parameter(int hash, ParameterKind type) const {
    const int index = ParameterIndex(hash, type);
    return index < 0 ? nullptr : &m_parameters[static_cast<std::size_t>(index)];
}

void Animator::SetBool(int hash, bool value) {
    if (auto* parameter = Parameter(hash, ParameterKind::Bool)) parameter->b = value;
}
bool Animator::GetBool(int hash) const {
    const auto* parameter = Parameter(hash, ParameterKind::Bool);
    return parameter && parameter->b;
}
void Animator::SetInt(int hash, int value) {
    if (auto* parameter = Parameter(hash, ParameterKind::Int)) parameter->i = value;
}
int Animator::GetInt(int hash) const {
    const auto* parameter = Parameter(hash, ParameterKind::Int);
    return parameter ? parameter->i : 0;
}
void Animator::SetFloat(int hash, float value) {
    if (auto* parameter = Parameter(hash, ParameterKind::Float)) parameter->f = value;
}
float Animator::GetFloat(int hash) const {
    const auto* parameter = Parameter(hash, ParameterKind::Float);
    return parameter ? parameter->f : 0.0f;
}
// A trigger shares the bool's storage, but it stays set only until a transition that names it is
// taken or ResetTrigger clears it.
void Animator::SetTrigger(int hash) {
    if (auto* parameter = Parameter(hash, ParameterKind::Trigger)) parameter->b = true;
}
void Animator::ResetTrigger(int hash) {
    if (auto* parameter = Parameter(hash, ParameterKind::Trigger)) parameter->b = false;
}
bool Animator::GetTrigger(int hash) const {
    const auto* parameter = Parameter(hash, ParameterKind::Trigger);
    return parameter && parameter->b;
}

// ---- playback ----

bool Animator::Play(int stateHash, int layer, std::optional<float> normalisedTime) {
    // Without a time, playing the state that already runs leaves it running. Any given time
    // restarts it, even 0; a non-finite one restarts it from 0.
    const bool keep = !normalisedTime.has_value();
    const double time = normalisedTime && std::isfinite(*normalisedTime) ? *normalisedTime : 0.0;
    const bool entered = Enter(stateHash, layer, time, 0.0f, keep);
    Flush();
    return entered;
}

bool Animator::CrossFade(int stateHash, float seconds, int layer, float normalisedTime) {
    // A zero, negative or non-finite duration becomes a hard cut. Fading to the state already
    // running restarts it and blends it with its own earlier playback.
    const float fade = seconds > 0.0f && std::isfinite(seconds) ? seconds : 0.0f;
    const double time = std::isfinite(normalisedTime) ? normalisedTime : 0.0;
    const bool entered = Enter(stateHash, layer, time, fade, false);
    Flush();
    return entered;
}

bool Animator::Enter(int stateHash, int layer, double time, float fadeSeconds, bool keepIfCurrent) {
    // The lookup must turn down a bad layer as well as an unknown state, as the layer indexes the
    // runtime list right after it.
    const int state = m_controller ? m_controller->FindState(layer, stateHash) : -1;
    if (state < 0) {
        Log(LogLevel::Warning, LOG_CATEGORY,
            "no state with hash " + std::to_string(stateHash) + " on layer " + std::to_string(layer));
        return false;
    }
    LayerRuntime& runtime = m_layers[static_cast<std::size_t>(layer)];
    if (keepIfCurrent && runtime.current.state == state) {
        // The state keeps its time and its end callbacks, but a fade still in progress is dropped,
        // so it shows at full weight at once.
        runtime.previous.reset();
    } else {
        EnterIndex(layer, state, time, fadeSeconds);
    }
    // The write is forced because a finished one-shot may be marked settled, and so that the
    // change shows without waiting for the next step.
    ApplyTweens(layer, true);
    return true;
}

void Animator::EnterIndex(int layer, int state, double time, float fadeSeconds) {
    LayerRuntime& runtime = m_layers[static_cast<std::size_t>(layer)];
    // Read before the playback is overwritten: the end callbacks need to know whether the old
    // state had finished. A replaced loop reports false, having no end to reach.
    const StateSpec* replaced = StateOf(layer, runtime.current);
    const bool replacedEnded = replaced && !replaced->loop && runtime.current.time >= 1.0;
    for (auto& callback : runtime.endCallbacks) {
        m_outbox.push_back(
            {.kind = Outgoing::Kind::End, .endCallback = std::move(callback), .reachedEnd = replacedEnded});
    }
    // The callbacks belonged to the replaced playback, so the new one must not inherit them.
    runtime.endCallbacks.clear();

    // Just two playbacks are kept per layer. If C is faded in while A still fades into B, A is
    // dropped and the new fade runs from B to C.
    if (fadeSeconds > 0.0f && replaced) {
        runtime.previous = runtime.current;
        runtime.fadeDuration = fadeSeconds;
        runtime.fadeElapsed = 0.0f;
    } else {
        runtime.previous.reset();
    }
    // The inclusive flag makes the first step count its own starting point, so an event at time 0
    // fires when the state starts from 0.
    runtime.current = Playback{.state = state, .time = time, .before = time, .inclusive = true};
    runtime.settled = false;
}

// Returns null without a controller or a state. The layer is not checked, so the caller has to
// pass a valid one.
const StateSpec* Animator::StateOf(int layer, const Playback& playback) const {
    if (!m_controller || playback.state < 0) return nullptr;
    return &m_controller->Layers()[static_cast<std::size_t>(layer)]
                .states[static_cast<std::size_t>(playback.state)];
}

// Dereferences the state without a test: the callers make sure beforehand that the playback has
// one. The time is passed on as it is, so a loop's may exceed 1.
StateStatus Animator::InfoOf(int layer, const Playback& playback) const {
    const StateSpec& state = *StateOf(layer, playback);
    return StateStatus{.layer = layer,
                       .hash = state.hash,
                       .name = state.name,
                       .normalisedTime = static_cast<float>(playback.time),
                       .length = state.length,
                       .loop = state.loop,
                       .speed = state.speed};
}

std::optional<StateStatus> Animator::CurrentState(int layer) const {
    if (layer < 0 || layer >= LayerCount()) return std::nullopt;
    const Playback& current = m_layers[static_cast<std::size_t>(layer)].current;
    if (current.state < 0) return std::nullopt;
    return InfoOf(layer, current);
}

// IsFading also checks the layer's range, so the direct access after it needs no test of its own.
std::optional<StateStatus> Animator::PreviousState(int layer) const {
    if (!IsFading(layer)) return std::nullopt;
    return InfoOf(layer, *m_layers[static_cast<std::size_t>(layer)].previous);
}

bool Animator::IsFading(int layer) const {
    return layer >= 0 && layer < LayerCount() &&
           m_layers[static_cast<std::size_t>(layer)].previous.has_value();
}

// Without a fade the current state has full weight. The division is sound because a previous
// playback is stored only with a positive duration: 0.1 of 0.4 seconds gives 0.25.
float Animator::BlendWeight(int layer) const {
    if (!IsFading(layer)) return 1.0f;
    const LayerRuntime& runtime = m_layers[static_cast<std::size_t>(layer)];
    return std::clamp(runtime.fadeElapsed / runtime.fadeDuration, 0.0f, 1.0f);
}

bool Animator::HasState(int layer, int stateHash) const {
    return m_controller && m_controller->FindState(layer, stateHash) >= 0;
}

int Animator::LayerCount() const noexcept {
    return static_cast<int>(m_layers.size());
}

int Animator::LayerIndex(std::string_view name) const {
    return m_controller ? m_controller->FindLayer(name) : -1;
}

// Negative and non-finite speeds become 0, which holds playback still; it cannot run backwards.
void Animator::SetSpeed(float speed) noexcept {
    m_speed = speed > 0.0f && std::isfinite(speed) ? speed : 0.0f;
}

// ---- the step ----

void Animator::OnCreate() {
    // This has to be set before the loop, since ApplyTweens returns early without it. The states
    // chosen before creation are then written for the first time.
    m_created = true;
    for (int layer = 0; layer < LayerCount(); ++layer)
        ApplyTweens(layer, true);
    Flush();
}

void Animator::OnUpdate() {
    Update(m_timeMode == AnimatorTimeMode::Unscaled ? Time::UnscaledDeltaTime() : Time::DeltaTime());
}

void Animator::Update(float dt) {
    if (!Enabled() || !m_controller) return;
    // A bad or zero time step counts as no time, yet the rest of the step still runs, so a trigger
    // set while time stands still can start a transition.
    const double seconds = dt > 0.0f && std::isfinite(dt) ? static_cast<double>(dt) * m_speed : 0.0;
    for (int layer = 0; layer < LayerCount(); ++layer) {
        LayerRuntime& runtime = m_layers[static_cast<std::size_t>(layer)];
        if (runtime.current.state < 0) continue;

        Advance(layer, runtime.current, seconds);
        if (runtime.previous) {
            // The fading state goes on playing and still fires its own events until the fade is
            // over.
            Advance(layer, *runtime.previous, seconds);
            // The fade runs on the animator's speed but not on the states' own: at speed 2 a 0.4
            // second fade takes 0.2 seconds.
            runtime.fadeElapsed += static_cast<float>(seconds);
            if (runtime.fadeElapsed >= runtime.fadeDuration) runtime.previous.reset();
        }

        const StateSpec& state = *StateOf(layer, runtime.current);
        // A finished one-shot may rest at its end for many steps; clearing the list makes each
        // callback run once.
        if (!state.loop && runtime.current.time >= 1.0 && !runtime.endCallbacks.empty()) {
            for (auto& callback : runtime.endCallbacks) {
                m_outbox.push_back(
                    {.kind = Outgoing::Kind::End, .endCallback = std::move(callback), .reachedEnd = true});
            }
            runtime.endCallbacks.clear();
        }

        // Transitions follow the advance so that exit times are judged by this step's time, and
        // they precede the tweens so that a newly entered state shows in the same step. At most
        // one is taken per layer and step.
        TakeTransition(layer);
        ApplyTweens(layer, false);
    }
    // Delivery waits until all layers are done, because a handler could replace the layer list
    // this loop holds references into.
    Flush();
}

void Animator::Advance(int layer, Playback& playback, double seconds) {
    // Set even when no time passes; otherwise an exit time crossed in the last step would seem to
    // be crossed again.
    playback.before = playback.time;
    if (!(seconds > 0.0)) return;
    const StateSpec& state = *StateOf(layer, playback);
    const double scaled = seconds * state.speed;
    if (!(scaled > 0.0)) return;
    const double from = playback.time;
    double to = from;
    if (state.length > 0.0f) {
        // Seconds become passes: half a second of a 2 second clip at speed 1 adds 0.25. A loop of
        // zero length does not move and fires no events.
        to = from + scaled / state.length;
    } else if (!state.loop) {
        to = std::max(from, 1.0); // a zero-length clip is over as soon as it plays
    }
    if (to > from) {
        // Only a real advance uses up the inclusive start, so a step without time does not lose an
        // event placed there.
        CollectEvents(state, from, to, playback.inclusive);
        playback.inclusive = false;
    }
    // A one-shot's time also grows past 1. That lets an exit time of 1.5 wait half a length beyond
    // the end.
    playback.time = to;
}

void Animator::CollectEvents(const StateSpec& state, double from, double to, bool inclusive) {
    if (state.events.empty()) return;
    // The start is left out and the end counted, so steps join without firing twice: an event at
    // 0.5 fires in the step from 0.2 to 0.5, but not in the one from 0.5 to 0.8.
    auto due = [&](double at) { return (inclusive ? at >= from : at > from) && at <= to; };
    if (!state.loop) {
        for (const AnimationEventKey& event : state.events) {
            if (due(event.time)) m_outbox.push_back({.kind = Outgoing::Kind::Event, .name = event.name});
        }
        return;
    }
    // Each pass touched is tried with its own offset. From 0.9 to 2.1, an event at 0.5 is tested
    // at 0.5, 1.5 and 2.5 and fires once, at 1.5. Within a pass events follow their order in the
    // list.
    double pass = std::floor(from);
    const double lastPass = std::floor(to);
    if (lastPass - pass > MAX_EVENT_PASSES) {
        // From 0.5 to 40.2 the scan begins at pass 24 instead of 0. The new start is a pass
        // boundary that no earlier step covered, so it must be inclusive.
        pass = lastPass - MAX_EVENT_PASSES;
        from = pass;
        inclusive = true;
    }
    for (; pass <= lastPass; pass += 1.0) {
        for (const AnimationEventKey& event : state.events) {
            if (due(pass + event.time))
                m_outbox.push_back({.kind = Outgoing::Kind::Event, .name = event.name});
        }
    }
}

// The exit time and all conditions must hold together. A rule with neither holds at once.
bool Animator::Holds(const TransitionRule& rule, const Playback& source, const StateSpec& state) const {
    if (rule.exitTime) {
        // In a loop, an exit below 1 applies to every pass, while 1 or more counts passes from the
        // start. The floor test catches a jump: with exit 0.9, a step from 0.8 to 1.1 leaves the
        // fraction at 0.1, but floor(0.2) exceeds floor(-0.1), so the point was crossed.
        const double exit = *rule.exitTime;
        const double time = source.time;
        // Within each pass of a loop; a frame that jumps over the point still counts.
        const bool reached = (!state.loop || exit >= 1.0)
                                 ? time >= exit
                                 : time - std::floor(time) >= exit ||
                                       std::floor(time - exit) > std::floor(source.before - exit);
        if (!reached) return false;
    }
    for (const auto& condition : rule.conditions) {
        const ParameterValue& value = m_parameters[static_cast<std::size_t>(condition.parameter)];
        const bool isInt = m_controller->Parameters()[static_cast<std::size_t>(condition.parameter)].kind ==
                           ParameterKind::Int;
        // Ints and floats are both widened to double, so one comparison serves the two kinds.
        const double number = isInt ? value.i : value.f;
        bool holds = false;
        switch (condition.mode) {
        case ConditionMode::IsTrue:
            holds = value.b;
            break;
        case ConditionMode::IsFalse:
            holds = !value.b;
            break;
        case ConditionMode::Above:
            holds = number > condition.threshold;
            break;
        case ConditionMode::Below:
            holds = number < condition.threshold;
            break;
        case ConditionMode::EqualTo:
            // Equality works on the int value, and the threshold loses its fraction: 2.7 compares
            // as 2.
            holds = value.i == static_cast<int>(condition.threshold);
            break;
        case ConditionMode::NotEqualTo:
            holds = value.i != static_cast<int>(condition.threshold);
            break;
        }
        if (!holds) return false;
    }
    return true;
}

void Animator::TakeTransition(int layer) {
    const LayerSpec& description = m_controller->Layers()[static_cast<std::size_t>(layer)];
    LayerRuntime& runtime = m_layers[static_cast<std::size_t>(layer)];
    // A copy, because EnterIndex overwrites the current playback while the rules are still being
    // read against it.
    const Playback source = runtime.current;
    const StateSpec& state = *StateOf(layer, source);

    auto take = [&](const TransitionRule& rule, bool fromAnyState) {
        // An any-state rule also matches while its own destination runs. Without this test a
        // condition that stays true would restart that state on each step.
        if (fromAnyState && rule.destination == source.state && !rule.restartsSelf) return false;
        if (!Holds(rule, source, state)) return false;
        // Triggers are used up only when the rule is really taken. If another of its conditions
        // fails, the trigger stays set for a later step.
        for (const auto& condition : rule.conditions) {
            if (m_controller->Parameters()[static_cast<std::size_t>(condition.parameter)].kind ==
                ParameterKind::Trigger)
                m_parameters[static_cast<std::size_t>(condition.parameter)].b = false;
        }
        EnterIndex(layer, rule.destination, rule.startTime, rule.fadeSeconds);
        return true;
    };
    // Any-state rules take precedence over the state's own, and within each list the first rule
    // that holds wins, so the order in the controller is the priority.
    for (const TransitionRule& rule : description.anyStateTransitions) {
        if (take(rule, true)) return;
    }
    for (const TransitionRule& rule : description.transitions[static_cast<std::size_t>(source.state)]) {
        if (take(rule, false)) return;
    }
}

void Animator::ApplyTweens(int layer, bool force) {
    if (!m_created) return; // OnCreate applies
    LayerRuntime& runtime = m_layers[static_cast<std::size_t>(layer)];
    const StateSpec* current = StateOf(layer, runtime.current);
    // Once a finished one-shot has been written, later steps leave its properties alone, so other
    // code may change them. A forced call writes them again.
    if (!current || (runtime.settled && !force)) return;
    const StateSpec* previous = runtime.previous ? StateOf(layer, *runtime.previous) : nullptr;
    const double currentTime = SampleTime(*current, runtime.current.time);
    const double previousTime = previous ? SampleTime(*previous, runtime.previous->time) : 0.0;
    const float weight = BlendWeight(layer);

    Transform& transform = Owner().GetTransform();
    if (auto offset = Blend(&current->positionOffset, currentTime,
                            previous ? &previous->positionOffset : nullptr, previousTime, weight)) {
        // The offset is added to wherever the object stands. Taking off the last one first
        // preserves movement by other code: at x 5 with 1 applied, a new offset of 3 gives 7.
        transform.SetLocalPosition(transform.LocalPosition() - m_appliedOffset + *offset);
        m_appliedOffset = *offset;
    }
    if (auto scale = Blend(&current->scale, currentTime, previous ? &previous->scale : nullptr, previousTime,
                           weight)) {
        // Unlike the offset, the scale is absolute and replaces whatever was set before.
        transform.SetLocalScale(*scale);
    }

    // Bound setters run from the outbox, after the Animator is done with its own state.
    auto emitFloats = [&](const StateSpec& state, const StateSpec* other, bool isCurrent) {
        for (const FloatTrack& track : state.floats) {
            const FloatTrack* otherTrack = other ? FindTrack(other->floats, track.property) : nullptr;
            if (!isCurrent && otherTrack) continue; // blended from the current state's side
            const auto binding = FindBinding(m_floatBindings, track.property);
            // A track whose property has no setter bound is skipped without an error.
            if (!binding) continue;
            const auto value = isCurrent
                                   ? Blend(&track.track, currentTime,
                                           otherTrack ? &otherTrack->track : nullptr, previousTime, weight)
                                   : Blend<float>(nullptr, 0.0, &track.track, previousTime, weight);
            if (value) {
                // A float travels in the x of a vector, so floats and colours can share one kind
                // of queue item.
                m_outbox.push_back({.kind = Outgoing::Kind::Float,
                                    .binding = *binding,
                                    .value = glm::vec4(*value, 0, 0, 0)});
            }
        }
        for (const ColourTrack& track : state.colours) {
            const ColourTrack* otherTrack = other ? FindTrack(other->colours, track.property) : nullptr;
            // Colours follow the same rule as floats: a property driven by both states is sent
            // once, from the current state's side.
            if (!isCurrent && otherTrack) continue;
            const auto binding = FindBinding(m_colourBindings, track.property);
            if (!binding) continue;
            const auto value = isCurrent
                                   ? Blend(&track.track, currentTime,
                                           otherTrack ? &otherTrack->track : nullptr, previousTime, weight)
                                   : Blend<glm::vec4>(nullptr, 0.0, &track.track, previousTime, weight);
            if (value)
                m_outbox.push_back({.kind = Outgoing::Kind::Colour, .binding = *binding, .value = *value});
        }
    };
    emitFloats(*current, previous, true);
    // The second pass covers properties that only the fading state drives, which the first does
    // not visit.
    if (previous) emitFloats(*previous, current, false);

    // Set after the writes, so the final values have gone out before the layer goes quiet. A loop
    // or a running fade does not settle.
    runtime.settled = !previous && !current->loop && runtime.current.time >= 1.0;
}

// ---- calls out ----

bool Animator::WhenStateEnds(int layer, std::function<void(bool reachedEnd)> callback) {
    // False means the callback was not stored and will not be called. For a one-shot that is
    // already over, it is called at the next update.
    if (!callback || !CurrentState(layer)) return false;
    m_layers[static_cast<std::size_t>(layer)].endCallbacks.push_back(std::move(callback));
    return true;
}

void Animator::AddEventHandler(std::string name, std::function<void()> handler, Component* owner) {
    if (!handler) return;
    // Whether an owner was given is stored separately, since an empty handle alone could not tell
    // a handler without an owner from one whose owner is gone.
    m_handlers.push_back({std::move(name), std::move(handler), Handle<Component>(owner), owner != nullptr});
}

void Animator::RemoveEventHandlers(std::string_view name) {
    std::erase_if(m_handlers, [&](const EventHandler& handler) { return handler.name == name; });
}

// Binding a property again swaps the setter but keeps its index, so values already queued go to
// the new setter.
void Animator::BindFloat(std::string property, std::function<void(float)> setter) {
    if (auto index = FindBinding(m_floatBindings, property)) {
        m_floatBindings[*index].setter = std::move(setter);
    } else {
        m_floatBindings.push_back({std::move(property), std::move(setter)});
    }
}

void Animator::BindColour(std::string property, std::function<void(const glm::vec4&)> setter) {
    if (auto index = FindBinding(m_colourBindings, property)) {
        m_colourBindings[*index].setter = std::move(setter);
    } else {
        m_colourBindings.push_back({std::move(property), std::move(setter)});
    }
}

void Animator::Flush() {
    if (m_flushing) return; // a call from inside a handler: the running flush picks its items up
    m_flushing = true;
    const Handle<Animator> self(this);
    const auto keepNames = m_controller; // event names point into it
    while (!m_outbox.empty()) {
        // The queue is moved out before delivery because a handler may add to it, which could
        // invalidate a loop over it. New items are handled in the next round, after the current
        // batch.
        std::vector<Outgoing> batch = std::move(m_outbox);
        m_outbox.clear();
        for (Outgoing& item : batch) {
            Deliver(item);
            // Destroyed by a handler: nothing more is delivered, and its members are not touched again.
            if (!self) return;
        }
    }
    m_flushing = false;
}

void Animator::Deliver(Outgoing& item) {
    const Handle<Animator> self(this);
    switch (item.kind) {
    case Outgoing::Kind::End:
        if (item.endCallback) item.endCallback(item.reachedEnd);
        return;
    case Outgoing::Kind::Float:
        // The setter is copied before the call, so it may rebind its own property without
        // destroying the function that is running.
        if (auto setter = m_floatBindings[item.binding].setter) setter(item.value.x);
        return;
    case Outgoing::Kind::Colour:
        if (auto setter = m_colourBindings[item.binding].setter) setter(item.value);
        return;
    case Outgoing::Kind::Event:
        break;
    }

    // Handlers are called from a copy, since one may add or remove others. One removed during
    // delivery still runs this time, and one added waits for the next event.
    std::vector<EventHandler> handlers;
    for (const EventHandler& handler : m_handlers) {
        if (handler.name == item.name) handlers.push_back(handler);
    }
    // Handlers whose owner is gone are dropped here, whatever event they were for, so the list
    // does not keep growing.
    std::erase_if(m_handlers, [](const EventHandler& handler) { return handler.hasOwner && !handler.owner; });
    for (const EventHandler& handler : handlers) {
        // Tested again just before the call, because an earlier handler in this same delivery may
        // have destroyed the owner.
        if (handler.hasOwner && !handler.owner) continue;
        handler.handler();
        if (!self) return;
    }
    // Receivers are held by handle and collected after the named handlers have run, so one
    // destroyed by another receiver is skipped instead of being called.
    std::vector<Handle<Component>> receivers;
    for (AnimationEventReceiver* receiver : Owner().GetComponents<AnimationEventReceiver>()) {
        if (auto* component = dynamic_cast<Component*>(receiver)) receivers.emplace_back(component);
    }
    for (const Handle<Component>& receiver : receivers) {
        if (auto* target = dynamic_cast<AnimationEventReceiver*>(receiver.Get()))
            target->OnAnimationEvent(item.name);
        // Checked after each call: once the animator is gone, the event name and the rest of the
        // list are left alone.
        if (!self) return;
    }
}

} // namespace eng

/*
 * Turns queued pointer events into polled input state and calls on UI components. The Inject
 * methods append to a queue under a mutex; in the input phase Sample takes the whole queue and
 * replays it in order, setting the flags and calling PressDown or PressUp when a pointer changes
 * state. PressDown remembers the objects it found, so that PressUp can send the release to the
 * pressed object and click only if the release is over the same click object. The mutex guards the
 * queue alone; the pointer state is used without it.
 */
#include "engine/ui/Input.hpp"

#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/PointerReceivers.hpp"
#include "engine/ui/UIGraphic.hpp"
#include "engine/ui/UIHitTest.hpp"
#include "engine/ui/UISelectable.hpp"
#include "engine/ui/UISelection.hpp"

#include <cmath>
#include <exception>
#include <string>

namespace eng {
namespace {

// Gives handles, not pointers, because a handler may destroy components that come later in the
// list while Deliver walks it.
template <class Receiver> std::vector<Handle<Component>> ReceiversOn(const Object& object) {
    std::vector<Handle<Component>> found;
    for (Component* component : object.Components()) {
        if (component->IsActiveAndEnabled() && dynamic_cast<Receiver*>(component))
            found.emplace_back(component);
    }
    return found;
}

// The object itself or its first parent with an active, enabled receiver.
template <class Receiver> Object* ReceiverObject(Object* from) {
    for (Object* object = from; object; object = object->Parent()) {
        if (!ReceiversOn<Receiver>(*object).empty()) return object;
    }
    return nullptr;
}

// Every receiver on the object; one destroyed or disabled by an earlier one is skipped.
template <class Receiver, class Call> void Deliver(Object* object, Call&& call) {
    if (!object) return;
    for (const Handle<Component>& handle : ReceiversOn<Receiver>(*object)) {
        Component* component = handle.Get();
        if (!component || !component->IsActiveAndEnabled()) continue;
        // An exception is logged and goes no further, so one failing handler does not cut off the
        // other receivers or the events still waiting in Sample.
        try {
            call(*dynamic_cast<Receiver*>(component));
        } catch (const std::exception& error) {
            Log(LogLevel::Error, "ui", "pointer handler on '" + object->Name() + "' threw: " + error.what());
        } catch (...) {
            Log(LogLevel::Error, "ui", "pointer handler on '" + object->Name() + "' threw");
        }
    }
}

Object* HitObject(glm::vec2 position) {
    UIGraphic* hit = HitTestUI(position);
    return hit ? &hit->Owner() : nullptr;
}

} // namespace

Input::Input(Engine& engine) : m_engine(&engine) {
    m_system = engine.AddSystem(Phase::Input, "ui.input", [this] { Sample(); });
}

Input::~Input() {
    // The system's callback captured `this`; left registered, it would run on a destroyed object.
    m_engine->RemoveSystem(m_system);
}

Input& Input::Get() {
    // Needs a current engine. Find is the one to call where there may be none.
    return Engine::Current()->Service<Input>();
}

Input* Input::Find() noexcept {
    Engine* engine = Engine::Current();
    return engine ? engine->FindService<Input>() : nullptr;
}

const Input::Pointer* Input::At(int pointer) const noexcept {
    // The one range check behind the queries: a pointer index out of range reads as not pressed,
    // at (0, 0), with no target.
    return pointer >= 0 && pointer < MAX_POINTERS ? &m_pointers[static_cast<std::size_t>(pointer)] : nullptr;
}

bool Input::WentDown(int pointer) const noexcept {
    const Pointer* at = At(pointer);
    return at && at->wentDown;
}

bool Input::Held(int pointer) const noexcept {
    const Pointer* at = At(pointer);
    return at && at->held;
}

bool Input::WentUp(int pointer) const noexcept {
    const Pointer* at = At(pointer);
    return at && at->wentUp;
}

glm::vec2 Input::Position(int pointer) const noexcept {
    const Pointer* at = At(pointer);
    return at ? at->position : glm::vec2{0.0f};
}

void Input::Reset() noexcept {
    for (Pointer& pointer : m_pointers) {
        // Only the polled flags are cleared. `down` and the targets stay, so a press in progress
        // still gets its release, and the next Sample sets `held` again if the pointer is still
        // down.
        pointer.wentDown = false;
        pointer.held = false;
        pointer.wentUp = false;
    }
    m_backPressed = false;
}

bool Input::IsPointerOverUI(int pointer) const {
    const Pointer* at = At(pointer);
    // A pointer that has sent no event yet has no real position, so it is not tested at (0, 0).
    return at && at->known && HitTestUI(at->position) != nullptr;
}

bool Input::PressBeganOverUI(int pointer) const noexcept {
    const Pointer* at = At(pointer);
    return at && at->pressOverUI;
}

Object* Input::PressTarget(int pointer) const noexcept {
    const Pointer* at = At(pointer);
    return at ? at->pressTarget.Get() : nullptr;
}

void Input::InjectPointerDown(int pointer, glm::vec2 position) {
    Push(EventKind::Down, pointer, position);
}

void Input::InjectPointerUp(int pointer, glm::vec2 position) {
    Push(EventKind::Up, pointer, position);
}

void Input::InjectPointerMove(int pointer, glm::vec2 position) {
    Push(EventKind::Move, pointer, position);
}

void Input::InjectBack() {
    Push(EventKind::Back, 0, {});
}

void Input::InjectCancel() {
    Push(EventKind::Cancel, 0, {});
}

void Input::Push(EventKind kind, int pointer, glm::vec2 position) {
    if (kind != EventKind::Back && kind != EventKind::Cancel) {
        // Sample uses the index as a subscript without another check, so bad ones must be dropped
        // here. Back and Cancel carry no pointer or position to check.
        if (pointer < 0 || pointer >= MAX_POINTERS || !std::isfinite(position.x) ||
            !std::isfinite(position.y))
            return;
    }
    const std::lock_guard lock(m_queueMutex);
    m_queue.push_back({kind, pointer, position});
}

void Input::Sample() {
    std::vector<Event> events;
    {
        const std::lock_guard lock(m_queueMutex);
        // Swapping keeps the lock short and frees it before any handler runs, so a handler may
        // inject events itself; those wait for the next Sample.
        events.swap(m_queue);
    }
    for (Pointer& pointer : m_pointers) {
        pointer.wentDown = false;
        pointer.wentUp = false;
        // Kept for the frame of the release, so code that sees WentUp can still ask where the
        // press began.
        if (!pointer.down) pointer.pressOverUI = false;
    }
    m_backPressed = false;

    bool refreshed = false;
    for (const Event& event : events) {
        if (event.kind == EventKind::Back) {
            m_backPressed = true;
            continue;
        }
        if (event.kind == EventKind::Cancel) {
            for (std::size_t index = 0; index < m_pointers.size(); ++index) {
                Pointer& pointer = m_pointers[index];
                if (!pointer.down) continue;
                pointer.down = false;
                pointer.wentUp = true;
                // Each pressed pointer is released at its last position: up handlers run, but no
                // click follows.
                PressUp(static_cast<int>(index), pointer, false);
            }
            continue;
        }
        Pointer& pointer = m_pointers[static_cast<std::size_t>(event.pointer)];
        pointer.position = event.position;
        pointer.known = true;
        // A move only updates the position; it calls no handler.
        if (event.kind == EventKind::Move) continue;
        const bool press = event.kind == EventKind::Down;
        if (press == pointer.down) continue; // a second down without an up, or an up with no press
        // Done at most once per Sample, and only when a press or release is accepted, so frames of
        // plain movement do no layout here.
        if (!refreshed) {
            // Layout as of now, so presses hit what the last update built.
            for (Canvas* canvas : Canvas::RootCanvases())
                canvas->Refresh();
            refreshed = true;
        }
        pointer.down = press;
        if (press) {
            // Set before the handlers run, so one that polls WentDown sees this press, while Held
            // still gives the last frame's answer.
            pointer.wentDown = true;
            PressDown(event.pointer, pointer);
        } else {
            pointer.wentUp = true;
            PressUp(event.pointer, pointer);
        }
    }
    // Settled after all events: a tap whose down and up arrive in the same frame gives WentDown
    // and WentUp but not Held.
    for (Pointer& pointer : m_pointers)
        pointer.held = pointer.down;
}

void Input::PressDown(int index, Pointer& pointer) {
    Object* hit = HitObject(pointer.position);

    // A press anywhere but on the selected control clears the selection; a control selects itself.
    UISelection& selection = m_engine->Service<UISelection>();
    const UISelectable* selectable = hit ? hit->GetComponentInParent<UISelectable>() : nullptr;
    if (selection.Selected() && (!selectable || selection.Selected() != &selectable->Owner()))
        selection.SetSelected(nullptr);

    PointerEvent event{index, pointer.position, pointer.position, {}};
    Object* target = ReceiverObject<PointerDownReceiver>(hit);
    if (target) {
        event.pressTarget = target;
        Deliver<PointerDownReceiver>(target,
                                     [&](PointerDownReceiver& receiver) { receiver.OnPointerDown(event); });
    } else {
        // With no down receiver, the click object becomes the press target, so PressTarget still
        // names a control that handles only clicks.
        target = ReceiverObject<PointerClickReceiver>(hit);
    }
    pointer.pressTarget = target;
    // Found separately from the press target, as the two can differ: a child that takes downs
    // inside a parent that takes clicks gives the child as press target and the parent as click
    // target.
    pointer.clickTarget = ReceiverObject<PointerClickReceiver>(hit);
    pointer.pressPosition = pointer.position;
    pointer.pressOverUI = hit != nullptr;
}

void Input::PressUp(int index, Pointer& pointer, bool click) {
    // What is under the release is decided before the up handlers can change it.
    Object* clickUnder = ReceiverObject<PointerClickReceiver>(HitObject(pointer.position));
    const PointerEvent event{index, pointer.position, pointer.pressPosition, pointer.pressTarget};
    Deliver<PointerUpReceiver>(pointer.pressTarget.Get(),
                               [&](PointerUpReceiver& receiver) { receiver.OnPointerUp(event); });
    // Read after the up handlers: if one of them destroyed the object, the handle is empty and no
    // click is sent.
    Object* clicked = click ? pointer.clickTarget.Get() : nullptr;
    // Pressing one button and releasing over another clicks neither, while sliding off and coming
    // back before the release still clicks. `clickUnder` is only compared, since the up handlers
    // may have destroyed its object.
    if (clicked && clickUnder == clicked)
        Deliver<PointerClickReceiver>(
            clicked, [&](PointerClickReceiver& receiver) { receiver.OnPointerClick(event); });
    // With the press over, PressTarget goes back to null.
    pointer.pressTarget.Reset();
    pointer.clickTarget.Reset();
}

} // namespace eng

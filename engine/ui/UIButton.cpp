/*
 * Keeps click listeners under increasing ids and runs them on a pointer click or a direct Click(),
 * both through the same interactable check.
 */
#include "engine/ui/UIButton.hpp"

#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"

#include <exception>

namespace eng {

UIButton::ListenerId UIButton::AddOnClick(Listener listener) {
    // An empty function would throw when called. Ids start at 1, so 0 means nothing was added.
    if (!listener) return 0;
    const ListenerId id = m_nextId++;
    m_listeners.push_back({id, std::move(listener)});
    return id;
}

void UIButton::RemoveOnClick(ListenerId id) {
    std::erase_if(m_listeners, [id](const Entry& entry) { return entry.id == id; });
}

void UIButton::ClearOnClick() {
    m_listeners.clear();
}

void UIButton::Click() {
    if (!IsInteractable()) return;
    // A listener may remove listeners, close the popup or destroy the button: run a snapshot.
    const std::vector<Entry> snapshot = m_listeners;
    // A listener removed during this click still runs in it, and one added waits for the next.
    for (const Entry& entry : snapshot) {
        try {
            entry.listener();
        } catch (const std::exception& error) {
            Log(LogLevel::Error, "ui", "click listener of '" + Owner().Name() + "' threw: " + error.what());
        } catch (...) {
            Log(LogLevel::Error, "ui", "click listener of '" + Owner().Name() + "' threw");
        }
    }
}

void UIButton::OnPointerClick(const PointerEvent& /*event*/) {
    Click();
}

} // namespace eng

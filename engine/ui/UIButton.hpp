// A pressable UI control (component): runs its click listeners when a pointer pressed on it is released
// over it while it is interactable. Needs eng_core.
#pragma once

#include "engine/ui/UISelectable.hpp"

#include <cstdint>
#include <functional>
#include <vector>

namespace eng {

class UIButton : public UISelectable, public PointerClickReceiver {
public:
    using Listener = std::function<void()>;
    using ListenerId = std::uint64_t;

    // Listeners run in the order they were added; one that throws is logged and the rest still run.
    ListenerId AddOnClick(Listener listener);
    void RemoveOnClick(ListenerId id);
    void ClearOnClick();
    [[nodiscard]] std::size_t OnClickCount() const noexcept { return m_listeners.size(); }

    // Runs the listeners as a click would (only when active and interactable).
    void Click();

    void OnPointerClick(const PointerEvent& event) override;

private:
    struct Entry {
        ListenerId id;
        Listener listener;
    };
    std::vector<Entry> m_listeners;
    ListenerId m_nextId = 1;
};

} // namespace eng

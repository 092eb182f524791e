// The selected UI object: the control last pressed, cleared by a press anywhere else. One per Engine
// (Engine::Service<UISelection>()). Needs eng_core. Main thread only.
#pragma once

#include "engine/core/Engine.hpp"
#include "engine/core/Handle.hpp"

namespace eng {

class UISelection final : public EngineService {
public:
    explicit UISelection(Engine& /*engine*/) {}

    // The current engine's selection (made on first use); Find does not make it.
    [[nodiscard]] static UISelection& Get();
    [[nodiscard]] static UISelection* Find() noexcept;

    // Null when nothing is selected or the selected object was destroyed.
    [[nodiscard]] Object* Selected() const noexcept { return m_selected.Get(); }
    void SetSelected(Object* object) noexcept { m_selected = object; }

private:
    Handle<Object> m_selected;
};

} // namespace eng

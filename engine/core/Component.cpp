#include "engine/core/Component.hpp"

#include "engine/core/Engine.hpp"

namespace eng {

Transform& Component::GetTransform() const noexcept {
    return m_owner->GetTransform();
}

const std::string& Component::Name() const noexcept {
    return m_owner->Name();
}

void Component::SetEnabled(bool enabled) {
    if (m_enabled == enabled) return;
    m_enabled = enabled;
    if (m_owner && !m_destroyed) m_owner->m_engine->Reconcile(*this);
}

// The engine drops a component from a per-frame list the first time the base version runs.
void Component::OnUpdate() {
    m_noUpdate = true;
}
void Component::OnLateUpdate() {
    m_noLateUpdate = true;
}
void Component::OnFixedStep() {
    m_noFixedStep = true;
}

} // namespace eng

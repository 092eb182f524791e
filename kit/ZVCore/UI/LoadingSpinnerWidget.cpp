/*
 * Keeps a count of pending requests and switches the spinner's objects to match it;
 * ActivateSpinner itself leaves the count alone.
 */
#include "kit/ZVCore/UI/LoadingSpinnerWidget.hpp"

#include "engine/core/Object.hpp"

namespace ZVCore {

void LoadingSpinnerWidget::OnCreate() {
    ActivateSpinner(false);
}

void LoadingSpinnerWidget::AddRequest() {
    ++m_numPendingRequests;
    ActivateSpinner(true);
}

void LoadingSpinnerWidget::RemoveRequest() {
    --m_numPendingRequests;
    if (m_numPendingRequests <= 0) {
        // Resetting from -1 matters for the next AddRequest, which must reach 1 so that its own
        // RemoveRequest hides the spinner.
        m_numPendingRequests = 0;
        ActivateSpinner(false);
    }
}

void LoadingSpinnerWidget::Clear() {
    m_numPendingRequests = 0;
    ActivateSpinner(false);
}

void LoadingSpinnerWidget::ActivateSpinner(bool active) {
    for (const eng::Handle<eng::Object>& object : m_turnOnObjects) {
        if (eng::Object* target = object.Get()) target->SetActive(active);
    }
    Owner().SetActive(active);
}

} // namespace ZVCore

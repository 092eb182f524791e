/*
 * Forwards canvas and popup requests to the current delegate, which it does not own. Every request
 * goes through GetDelegate, so a missing or destroyed delegate turns it into a no-op or a null
 * result.
 */
#include "kit/ZVCore/UI/CoreUI.hpp"

#include "kit/ZVCore/UI/PopUpInfo.hpp"

#include "engine/core/Component.hpp"

namespace ZVCore {

void CoreUI::Initialise(IDelegate* delegate) {
    m_delegate = delegate;
    // The cast yields null for a delegate that is no component, leaving the handle empty.
    m_delegateComponent = eng::Handle<eng::Component>(dynamic_cast<eng::Component*>(delegate));
}

CoreUI::IDelegate* CoreUI::GetDelegate() const {
    // A non-zero generation marks a handle that was once set; only then does a dead handle mean a
    // dead delegate.
    if (m_delegateComponent.Id().generation != 0 && !m_delegateComponent) return nullptr;
    return m_delegate;
}

void CoreUI::ShowInfoPopUp(PopUpBase::ClosedCallback callback, std::string_view bodyText) {
    IDelegate* delegate = GetDelegate();
    if (!delegate) return;
    if (PopUpInfo* popup = PopUpBase::ShowPopup<PopUpInfo>(delegate->GetInfoPopUp(), std::move(callback)))
        popup->Init(bodyText);
}

eng::Canvas* CoreUI::GetCanvas() const {
    IDelegate* delegate = GetDelegate();
    return delegate ? delegate->GetCanvas() : nullptr;
}

void CoreUI::SetCanvas(eng::Canvas* canvas) {
    if (IDelegate* delegate = GetDelegate()) delegate->SetCanvas(canvas);
}

void CoreUI::SetCanvasDontDestroy() {
    if (IDelegate* delegate = GetDelegate()) delegate->SetCanvasToDontDestroy();
}

} // namespace ZVCore

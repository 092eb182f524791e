// Holder of the popup canvas and the kit's popup templates. The configuring component (CoreUIInterface)
// is its delegate; without one it has no canvas and shows nothing. Plain object owned by start-up. Needs
// eng_core, eng_scenes and eng_ui.
#pragma once

#include "kit/ZVCore/UI/PopUpBase.hpp"

#include "engine/core/Handle.hpp"
#include "engine/scenes/Template.hpp"

#include <string_view>

namespace eng {
class Canvas;
class Component;
} // namespace eng

namespace ZVCore {

class CoreUI {
public:
    class IDelegate {
    public:
        virtual ~IDelegate() = default;
        [[nodiscard]] virtual eng::Template GetInfoPopUp() = 0;
        [[nodiscard]] virtual eng::Template GetForceConnectionPopUp() = 0;
        [[nodiscard]] virtual eng::Canvas* GetCanvas() = 0;
        virtual void SetCanvas(eng::Canvas* canvas) = 0;
        virtual void SetCanvasToDontDestroy() = 0;
        [[nodiscard]] virtual eng::Template GetIDFAPopUp() = 0;
        [[nodiscard]] virtual eng::Template GetZorvelIDFAPopUp() = 0;
    };

    CoreUI() = default;
    explicit CoreUI(IDelegate* delegate) { Initialise(delegate); }

    // A delegate that is a scene component is dropped once that component is destroyed.
    void Initialise(IDelegate* delegate);
    [[nodiscard]] IDelegate* GetDelegate() const;

    // Shows the information popup from the delegate's template; a non-empty text replaces its body.
    void ShowInfoPopUp(PopUpBase::ClosedCallback callback, std::string_view bodyText);
    // None without a delegate.
    [[nodiscard]] eng::Canvas* GetCanvas() const;
    void SetCanvas(eng::Canvas* canvas);
    void SetCanvasDontDestroy();

private:
    IDelegate* m_delegate = nullptr;
    // Set when the delegate is a component: it tells whether m_delegate is still alive.
    eng::Handle<eng::Component> m_delegateComponent;
};

} // namespace ZVCore

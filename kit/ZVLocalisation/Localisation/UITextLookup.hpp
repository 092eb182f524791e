// Fills the UI text on its object from a localisation key, through the facade, when it is created and
// whenever the key changes. Needs eng_ui.
#pragma once

#include "engine/core/Component.hpp"
#include "engine/core/Handle.hpp"

#include <string>
#include <string_view>

namespace ZVLocalisation::Localisation {

class UITextLookup : public eng::Component {
public:
    class IDelegate {
    public:
        virtual ~IDelegate() = default;
        virtual void OnTextLocalised() = 0;
    };

    // Stores the key, then looks it up when it differs from the key last looked up.
    void SetText(std::string_view key);
    // A delegate that is a component is dropped once it is destroyed.
    void SetDelegate(IDelegate* delegate);

    // Content-set.
    std::string m_stringKey;

protected:
    void OnCreate() override;

private:
    void Lookup();
    [[nodiscard]] IDelegate* GetDelegate() const;

    std::string m_prevStringKey;
    IDelegate* m_delegate = nullptr;
    eng::Handle<eng::Component> m_delegateComponent;
};

// Marks a key field for content tools (a filter text and whether to show groups as submenus); nothing
// reads it at run time.
struct TextLookupAttribute {
    std::string_view filter;
    bool useSubmenus = false;
};

} // namespace ZVLocalisation::Localisation

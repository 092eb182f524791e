// The army's popups: "a new formation is unlocked" (opened by the formation manager's unlock check).
// The claim button claims once; a claim after the popup is gone does nothing.
#pragma once

#include "engine/core/Handle.hpp"
#include "kit/ZVCore/UI/PopUpBase.hpp"

#include <string>
#include <string_view>

namespace eng {
class UIText;
}

class PopUpFormationUnlocked final : public ZVCore::PopUpBase {
public:
    static constexpr const char* PREFAB_NAME = "Prefabs/Popups/PopUpFormationUnlocked";

    // Template-set.
    eng::Handle<eng::UIText> m_displayName;

    void Config(std::string_view image, std::string_view id, std::string_view nameKey);
    // Unlocks the formation (raising the unlocked event only when it was locked), closes, then raises
    // the formation popup's closed event.
    void OnClaimPressed();
    [[nodiscard]] const std::string& ClientID() const noexcept { return m_clientID; }

private:
    std::string m_clientID;
    bool m_claimed = false;
};

// The army's popups: "a new formation is unlocked" (opened by the formation manager's unlock check) and
// "a special unit is offered for a rewarded video" (opened by the army's unlock check). The formation's
// claim button claims once; a claim after the popup is gone does nothing. The unit's claim shows one
// rewarded ad at a time; a watched ad adds the unit once and closes, a failed one leaves the popup open.
#pragma once

#include "engine/core/Handle.hpp"
#include "engine/events/Event.hpp"
#include "engine/ui/Sprite.hpp"
#include "kit/ZVCore/UI/PopUpBase.hpp"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {
class UIImage;
class UIText;
} // namespace eng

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

// The picture and the unlock text's localisation key of one special unit.
struct UnitSpriteIds {
    std::string clientID;
    std::optional<eng::Sprite> sprite;
    std::string LocalKeyID;
};

class PopUpRewardUnit final : public ZVCore::PopUpBase {
public:
    static constexpr const char* PREFAB_NAME = "Prefabs/Popups/PopUpNewUnit";

    // Template-set.
    eng::Handle<eng::UIImage> m_displayImage;
    eng::Handle<eng::UIText> m_unlockText;
    eng::Handle<eng::UIText> m_titleText;
    std::vector<UnitSpriteIds> m_unitSpriteIds;
    std::vector<std::string> m_titles;

    // A random title, the unit's picture and unlock text (the empty key's text for an unknown unit), and
    // one more rewarded ad counted as offered.
    void Config(std::string_view unitId);
    // Shows the rewarded ad at the unit's location; nothing without the extra-unit settings or while an
    // ad of this popup is still open.
    void OnClaimPressed();
    [[nodiscard]] const std::string& ClientID() const noexcept { return m_clientID; }
    [[nodiscard]] bool AdPending() const noexcept { return m_adPending; }

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    std::string m_clientID;
    // An ad that ends without an answer (skipped) also frees the claim button.
    eng::EventToken m_adShown;
    eng::EventToken m_adFailed;
    bool m_adPending = false;
    // Shared with the ad's answer: the unit is added once even when the answer comes after the popup.
    std::shared_ptr<bool> m_rewarded = std::make_shared<bool>(false);
};

// Shows the icons of the current weapon tier's two hands; a two-handed weapon hides the right icon.
// Refreshes at its first frame and whenever the weapon upgrade is bought.
#pragma once

#include "engine/core/Component.hpp"
#include "engine/core/Handle.hpp"
#include "engine/events/Event.hpp"
#include "engine/ui/Sprite.hpp"

#include <functional>
#include <optional>
#include <string>

namespace eng {
class UIImage;
}

class WeaponIconUpdater final : public eng::Component {
public:
    static constexpr const char* WEAPON_UPGRADE_TYPE = "Upgrade.Weapon";

    // Template-set. The sprite table turns a weapon's icon name into its sprite.
    eng::Handle<eng::UIImage> m_leftWeaponImage;
    eng::Handle<eng::UIImage> m_rightWeaponImage;
    std::function<std::optional<eng::Sprite>(const std::string& icon)> m_sprites;

    void Refresh();

protected:
    void OnCreate() override;
    void OnFirstFrame() override { Refresh(); }
    void OnDestroy() override;

private:
    eng::EventToken m_upgraded;
};

/*
 * Looks up the weapon records for the current upgrade tier and puts their sprites on the two hand
 * images. Refresh reads everything again from the managers, so it can run at any time, and it
 * leaves the images as they are while either manager is absent.
 */
#include "game/UI/WeaponIconUpdater.hpp"

#include "engine/ui/UIImage.hpp"
#include "game/Gameplay/ProjectUpgradeManager.hpp"
#include "game/Gameplay/WeaponManager.hpp"
#include "kit/ZVGameplay/Upgrades/UpgradeManager.hpp"

namespace {

constexpr eng::Colour WHITE{1.0f, 1.0f, 1.0f, 1.0f};
constexpr eng::Colour CLEAR{0.0f, 0.0f, 0.0f, 0.0f};

} // namespace

void WeaponIconUpdater::OnCreate() {
    m_upgraded = ZVGameplay::UpgradeManager::UpgradeUpgraded.Subscribe(this, "weapon icons upgraded",
                                                                       [this](const std::string& id) {
                                                                           // The event carries the id of whichever upgrade was
                                                                           // bought, so the others are filtered out here.
                                                                           if (id == WEAPON_UPGRADE_TYPE)
                                                                               Refresh();
                                                                       });
}

void WeaponIconUpdater::OnDestroy() {
    ZVGameplay::UpgradeManager::UpgradeUpgraded.Unsubscribe(m_upgraded);
}

void WeaponIconUpdater::Refresh() {
    const ProjectUpgradeManager* upgrades = ProjectUpgradeManager::Instance();
    const WeaponManager* weapons = WeaponManager::Instance();
    if (!upgrades || !weapons) return;
    const int tier = upgrades->GetWeaponLevel();
    const auto left = weapons->GetWeaponData(tier, WeaponManager::Weapon::ONE);
    // A hand without a record or without a known icon shows nothing rather than a blank white box.
    const auto show = [this](eng::UIImage* image, const std::optional<WeaponManager::WeaponData>& weapon) {
        if (!image) return;
        // Empty in three cases: no record for the hand, no sprite table set, or a name the table
        // does not know.
        std::optional<eng::Sprite> sprite =
            weapon && m_sprites ? m_sprites(weapon->weaponSprite) : std::nullopt;
        image->SetColour(sprite ? WHITE : CLEAR);
        image->SetSprite(std::move(sprite));
    };
    show(m_leftWeaponImage.Get(), left);
    if (left && left->twoHanded) {
        // Only the colour is cleared; the old sprite stays on the image until show sets both again
        // for a one-handed weapon.
        if (eng::UIImage* right = m_rightWeaponImage.Get()) right->SetColour(CLEAR);
        return;
    }
    show(m_rightWeaponImage.Get(), weapons->GetWeaponData(tier, WeaponManager::Weapon::TWO));
}

// A weapon set: what a soldier holds in its left and right hand. Made by the weapon manager from the
// weapon records (a copy per set, so a set's two-handed flag never leaks into another set). Needs
// engine templates and audio clips.
#pragma once

#include "engine/audio/AudioClip.hpp"
#include "engine/scenes/Template.hpp"

#include <optional>
#include <string>
#include <vector>

class WeaponScriptable {
public:
    struct WeaponData {
        std::string clientID;
        // The weapon object: a Weapon component with its attach points.
        eng::Template weaponObject;
        // Icon name (the HUD's sprite table).
        std::string weaponSprite;
        bool twoHanded = false;
        std::vector<eng::AudioClipPtr> audioClipImpacts;
    };

    WeaponScriptable() = default;
    WeaponScriptable(std::optional<WeaponData> left, std::optional<WeaponData> right)
        : leftHandWeapon(std::move(left)), rightHandWeapon(std::move(right)) {}

    std::optional<WeaponData> leftHandWeapon;
    std::optional<WeaponData> rightHandWeapon;

    // Same weapons in both hands (by client id).
    [[nodiscard]] bool SameWeapons(const WeaponScriptable& other) const;
};

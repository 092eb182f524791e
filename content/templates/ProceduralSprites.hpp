// White shapes drawn in code for the kit's screens (tinted by the image colour), so the boot needs no
// image files. Needs eng_ui.
#pragma once

#include "engine/ui/Sprite.hpp"

#include <optional>
#include <string_view>

namespace content {

// A shield-like emblem: a ring with a diamond inside.
[[nodiscard]] eng::Sprite EmblemSprite();
// A ring with a quarter missing, for a spinner.
[[nodiscard]] eng::Sprite SpinnerSprite();
// The HUD icon of a weapon by its icon name (sword, axe, hammer, spear or shield shapes); none for a
// name the table does not know.
[[nodiscard]] std::optional<eng::Sprite> WeaponIconSprite(std::string_view name);

} // namespace content

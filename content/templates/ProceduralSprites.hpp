// White shapes drawn in code for the kit's screens (tinted by the image colour), so the boot needs no
// image files. Needs eng_ui.
#pragma once

#include "engine/ui/Sprite.hpp"

namespace content {

// A shield-like emblem: a ring with a diamond inside.
[[nodiscard]] eng::Sprite EmblemSprite();
// A ring with a quarter missing, for a spinner.
[[nodiscard]] eng::Sprite SpinnerSprite();

} // namespace content

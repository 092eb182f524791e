// One unlockable cosmetic (in this game a formation): its client id, the localisation key of its name,
// its scene object and its display image. Needs eng_core and eng_ui (sprites).
#pragma once

#include "engine/core/Handle.hpp"
#include "engine/ui/Sprite.hpp"

#include <optional>
#include <string>

namespace eng {
class Object;
}

namespace ZVGameplay {

struct CosmeticData {
    std::string clientID;
    std::string localKey;
    eng::Handle<eng::Object> gameObject;
    std::optional<eng::Sprite> displayImage;
};

} // namespace ZVGameplay

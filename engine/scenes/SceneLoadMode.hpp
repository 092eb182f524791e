// How a scene load treats what is already loaded. Needs nothing.
#pragma once

#include <cstdint>

namespace eng {

enum class SceneLoadMode : std::uint8_t {
    Single,   // every non-persistent object goes and the new scene becomes the active one
    Additive, // added next to the loaded scenes; the active scene stays
};

} // namespace eng

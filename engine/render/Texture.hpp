// Handle to a texture owned by the Renderer. Reads as empty once the texture is destroyed, so a handle
// kept by a UI image that outlives it draws as a plain tinted rectangle instead of a stale texture.
#pragma once

#include <cstdint>

namespace eng {

struct TextureId {
    std::uint32_t index = 0;
    std::uint32_t generation = 0; // 0 never names a live texture

    [[nodiscard]] bool Empty() const { return generation == 0; }
    friend bool operator==(const TextureId&, const TextureId&) = default;
};

struct TextureOptions {
    bool smooth = true;  // linear filtering; false keeps hard pixel edges
    bool repeat = false; // wrap UVs outside 0..1 instead of clamping
};

} // namespace eng

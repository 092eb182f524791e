// Layer name registry (32 layers). Defaults: "Default" 0, "UI" 5, "Ragdoll" 8, "RagdollDead" 9, "Floor" 10.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace eng {

class Layers {
public:
    static constexpr int COUNT = 32;
    static constexpr int DEFAULT = 0;
    static constexpr int UI = 5;
    static constexpr int RAGDOLL = 8;
    static constexpr int RAGDOLL_DEAD = 9;
    static constexpr int FLOOR = 10;

    // -1 when no layer has that name.
    [[nodiscard]] static int NameToLayer(std::string_view name);
    // Empty for an unnamed or out-of-range layer.
    [[nodiscard]] static std::string LayerToName(int layer);
    // Names a layer (false when out of range).
    static bool SetName(int layer, std::string name);
    // Back to the defaults (between tests).
    static void Reset();
    // Bit mask of the named layers; unknown names are ignored.
    [[nodiscard]] static unsigned MaskOf(std::initializer_list<std::string_view> names);
};

} // namespace eng

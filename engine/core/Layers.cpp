/*
 * Keeps one process-wide table of layer names, filled with the defaults on first use, and answers
 * name, index and mask queries from it.
 */
#include "engine/core/Layers.hpp"

#include <array>

namespace eng {
namespace {

std::array<std::string, Layers::COUNT> Defaults() {
    std::array<std::string, Layers::COUNT> names;
    names[Layers::DEFAULT] = "Default";
    names[Layers::UI] = "UI";
    names[Layers::RAGDOLL] = "Ragdoll";
    names[Layers::RAGDOLL_DEAD] = "RagdollDead";
    names[Layers::FLOOR] = "Floor";
    return names;
}

std::array<std::string, Layers::COUNT>& Names() {
    static std::array<std::string, Layers::COUNT> names = Defaults();
    return names;
}

} // namespace

int Layers::NameToLayer(std::string_view name) {
    // Unnamed layers hold empty strings, so without this check an empty name would match the first
    // of them, layer 1 under the defaults.
    if (name.empty()) return -1;
    const auto& names = Names();
    for (int i = 0; i < COUNT; ++i) {
        if (names[i] == name) return i;
    }
    return -1;
}

std::string Layers::LayerToName(int layer) {
    if (layer < 0 || layer >= COUNT) return {};
    return Names()[layer];
}

bool Layers::SetName(int layer, std::string name) {
    if (layer < 0 || layer >= COUNT) return false;
    Names()[layer] = std::move(name);
    return true;
}

void Layers::Reset() {
    Names() = Defaults();
}

unsigned Layers::MaskOf(std::initializer_list<std::string_view> names) {
    unsigned mask = 0;
    for (std::string_view name : names) {
        const int layer = NameToLayer(name);
        // An unknown name yields -1, which must not reach the shift. "UI" and "Floor" give 1 << 5
        // | 1 << 10, or 0x420.
        if (layer >= 0) mask |= 1u << layer;
    }
    return mask;
}

} // namespace eng

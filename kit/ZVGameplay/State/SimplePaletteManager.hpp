// One palette per level, repeating over the list. The palette asset carries no fields of its own here.
// Needs zv_core (singleton).
#pragma once

#include "kit/ZVCore/Base/MonoSingleton.hpp"

#include <memory>
#include <vector>

namespace ZVGameplay {

class SimplePaletteScriptable {
public:
    virtual ~SimplePaletteScriptable() = default;
};

class SimplePaletteManager final : public ZVCore::MonoSingleton<SimplePaletteManager> {
public:
    // Editor-set.
    std::vector<std::shared_ptr<SimplePaletteScriptable>> m_palettes;

    // Null without palettes (logged); a negative level counts back from the end of the list.
    [[nodiscard]] std::shared_ptr<SimplePaletteScriptable> GetPaletteForLevel(int levelIndex) const;

protected:
    void Init() override {}
};

} // namespace ZVGameplay

/*
 * Chooses a level's palette by wrapping the level number round the list.
 */
#include "kit/ZVGameplay/State/SimplePaletteManager.hpp"

#include "engine/core/Log.hpp"

namespace ZVGameplay {

std::shared_ptr<SimplePaletteScriptable> SimplePaletteManager::GetPaletteForLevel(int levelIndex) const {
    if (m_palettes.empty()) {
        eng::Log(eng::LogLevel::Error, "SimplePaletteManager", "no palettes are set");
        return nullptr;
    }
    const int count = static_cast<int>(m_palettes.size());
    // The second modulo lifts a negative remainder: with 3 palettes, level -1 gives (-1 + 3) % 3 =
    // 2.
    const int index = ((levelIndex % count) + count) % count;
    return m_palettes[static_cast<size_t>(index)];
}

} // namespace ZVGameplay

// Reads a level answer's "resources" (hits, order, helper records) from text into the data assets the
// level manager keeps: the levels in the order's sequence, the unit and weapon templates. The scene's
// offline copies are such a file. Needs the level documents.
#pragma once

#include "game/Server/LevelData.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct LevelDataSet {
    std::vector<LevelScriptable> levels;
    std::vector<UnitTemplateScriptable> units;
    std::vector<WeaponTemplateScriptable> weapons;
};

// None (with the reason in `error`) when the text is no JSON object with "hits".
[[nodiscard]] std::optional<LevelDataSet> ReadLevelDataFile(std::string_view resourcesJson,
                                                            std::string* error);
// From the assets folder ("Levels/dravolk_levels").
[[nodiscard]] std::optional<LevelDataSet> LoadLevelDataAsset(std::string_view path, std::string* error);
// The levels of the order list whose ids name a level: the hit count bounds the list, ids that name no
// level are skipped. Used for both the answer and the offline file.
template <class Lookup>
[[nodiscard]] std::vector<LevelScriptable> OrderLevels(int hitCount, const std::vector<std::string>& order,
                                                       Lookup&& find) {
    std::vector<LevelScriptable> levels;
    for (int i = 0; i < hitCount && i < static_cast<int>(order.size()); ++i)
        if (std::shared_ptr<GameRequests::Level> level = find(order[static_cast<std::size_t>(i)]))
            levels.push_back(LevelScriptable{std::move(level)});
    return levels;
}

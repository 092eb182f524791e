// Save data for game tests without the whole kit: the save data manager with the game's buckets behind
// the facade's core area, in a scratch data folder, so the game's Zorvel reads and writes land.
#pragma once

#include "engine/core/Engine.hpp"
#include "engine/core/Object.hpp"
#include "engine/events/StaticRegistry.hpp"
#include "engine/storage/Folders.hpp"
#include "engine/storage/Preferences.hpp"
#include "game/Misc/ProjectSaveDataInterface.hpp"
#include "kit/ZVCore/SaveData/SaveDataManager.hpp"
#include "kit/ZVCore/Umbrella/Umbrella.hpp"
#include "tests/support/ScratchDir.hpp"

#include <gtest/gtest.h>

namespace game::test {

class GameSaveData {
public:
    GameSaveData() : m_statics(m_folder.Path()) {
        eng::Object& object = eng::Object::Create("SaveDataInterface");
        EXPECT_TRUE(saveData.Initialise(&object.AddComponent<ProjectSaveDataInterface>()));
        ZVCore::Umbrella::InitialiseCoreUmbrella(&saveData, nullptr, nullptr, nullptr, nullptr, nullptr,
                                                 nullptr, nullptr, nullptr, nullptr);
    }

private:
    struct Statics {
        explicit Statics(const std::string& dir) {
            eng::ResetAllStatics();
            eng::Preferences::Reset();
            eng::Folders::SetDataDir(dir);
        }
        ~Statics() {
            eng::ResetAllStatics();
            eng::Preferences::Reset();
            eng::Folders::Reset();
        }
    };
    eng::test::ScratchDir m_folder{"dravolk-save"};
    Statics m_statics;

public:
    eng::Engine engine;
    ZVCore::SaveDataManager saveData;
};

} // namespace game::test

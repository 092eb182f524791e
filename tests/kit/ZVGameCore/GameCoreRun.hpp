// One start of the game core for tests: an engine on virtual time, save data with the gameplay kit's
// bucket in a store that outlives the run (so the next run finds what this one saved), the core facade
// area with use statistics (each run counts a boot).
#pragma once

#include "engine/core/Engine.hpp"
#include "engine/events/StaticRegistry.hpp"
#include "engine/storage/KeyValueStore.hpp"
#include "kit/ZVCore/SaveData/SaveDataManager.hpp"
#include "kit/ZVCore/Umbrella/CoreAccess.hpp"
#include "kit/ZVCore/Umbrella/Umbrella.hpp"
#include "kit/ZVCore/UseStats/UseStatsManager.hpp"
#include "kit/ZVGameplay/State/BucketGameplaySubmodule.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace ZVGameCore::test {

struct GameplayBuckets final : ZVCore::SaveDataManager::IDelegate {
    void CreateProjectBuckets(std::vector<std::unique_ptr<ZVCore::BucketBase>>& buckets) override {
        buckets.push_back(std::make_unique<ZVGameplay::BucketGameplaySubmodule>());
    }
};

class GameCoreRun {
public:
    static constexpr std::int64_t EPOCH_MS = 1'700'000'000'000;

    explicit GameCoreRun(eng::KeyValueStore& store) : m_saveData(store) {
        EXPECT_TRUE(m_saveData.Initialise(&m_buckets));
        useStats.Initialise(&m_saveData);
        ZVCore::Umbrella::InitialiseCoreUmbrella(&m_saveData, nullptr, &useStats, nullptr, nullptr, nullptr,
                                                 nullptr, nullptr, nullptr, nullptr);
    }
    // As the app quits: the buckets are written.
    ~GameCoreRun() { m_saveData.Save(); }

    [[nodiscard]] static ZVCore::Umbrella::CoreAccess& Core() { return *ZVCore::Umbrella::Core(); }

    static eng::EngineOptions Options() {
        eng::EngineOptions options;
        options.epochMs = EPOCH_MS;
        return options;
    }

private:
    struct Statics {
        Statics() { eng::ResetAllStatics(); }
        ~Statics() { eng::ResetAllStatics(); }
    } m_statics;

public:
    eng::Engine engine{Options()};

private:
    GameplayBuckets m_buckets;
    ZVCore::SaveDataManager m_saveData;

public:
    ZVCore::UseStatsManager useStats;
};

} // namespace ZVGameCore::test

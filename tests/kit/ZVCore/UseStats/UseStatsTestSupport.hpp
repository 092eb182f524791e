// Shared set-up of the use-statistics tests: clean statics, a scratch data folder whose preferences store
// outlives each "run" (an engine, save data and a use-statistics manager), and a device clock set by hand.
#pragma once

#include "engine/core/Engine.hpp"
#include "engine/events/StaticRegistry.hpp"
#include "engine/storage/Folders.hpp"
#include "engine/storage/Preferences.hpp"
#include "engine/time/Time.hpp"
#include "kit/ZVCore/SaveData/SaveDataManager.hpp"
#include "kit/ZVCore/UseStats/UseStatsManager.hpp"

#include "tests/support/ScratchDir.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace ZVCore::test {

inline constexpr std::int64_t START_MS = 1'700'000'000'000; // 2023-11-14 22:13:20 UTC

class UseStatsTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::ResetAllStatics();
        ASSERT_FALSE(m_dir.empty());
        eng::Folders::SetDataDir(m_dir);
    }

    void TearDown() override {
        EndRun();
        eng::ResetAllStatics();
        eng::Folders::Reset();
    }

    // A fresh process: engine with its device clock at `epochMs`, save data from the store, then start-up.
    void StartRun(std::int64_t epochMs) {
        EndRun();
        eng::EngineOptions options;
        options.epochMs = epochMs;
        options.utcOffsetSeconds = 0;
        m_engine = std::make_unique<eng::Engine>(std::move(options));
        m_saveData = std::make_unique<SaveDataManager>();
        ASSERT_TRUE(m_saveData->Initialise(nullptr));
        m_stats = std::make_unique<UseStatsManager>();
        m_stats->SetSessionIDSource([this] { return m_sessionID; });
        m_stats->Initialise(m_saveData.get());
    }

    // The process ends: save data is written and the store closed.
    void EndRun() {
        m_stats.reset();
        if (m_saveData) m_saveData->Save();
        m_saveData.reset();
        m_engine.reset();
        eng::Preferences::Reset();
    }

    // Milliseconds after START_MS on the device clock.
    static void At(std::int64_t ms) { eng::Time::SetEpochMs(START_MS + ms); }

    // Frames until the condition holds; the cap only stops a broken test.
    bool RunFramesUntil(const std::function<bool()>& done, double dt) {
        const auto cap = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!done()) {
            if (std::chrono::steady_clock::now() > cap) return false;
            m_engine->RunFrame(dt);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    eng::test::ScratchDir m_scratch{"zv-usestats"};
    const std::string& m_dir = m_scratch.Path();
    std::string m_sessionID = "session-1";
    std::unique_ptr<eng::Engine> m_engine;
    std::unique_ptr<SaveDataManager> m_saveData;
    std::unique_ptr<UseStatsManager> m_stats;
};

} // namespace ZVCore::test

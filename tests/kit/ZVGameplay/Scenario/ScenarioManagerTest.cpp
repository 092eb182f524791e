/*
 * Checks how chunk scenes are loaded under a level index, placed end to end along z, and unloaded
 * again. The fixture registers small scenes that each hold one Chunk of a known length; a test
 * asks the manager for scenes, runs frames so that they load, then compares names and positions.
 * Names are recorded as soon as a scene is requested, while positions are read after a frame. The
 * last tests cover how a level number is turned into the scenes to load.
 */
#include "kit/ZVGameplay/Scenario/ScenarioManager.hpp"

#include "engine/core/Engine.hpp"
#include "engine/core/Object.hpp"
#include "engine/device/Random.hpp"
#include "engine/scenes/SceneManager.hpp"
#include "kit/ZVGameplay/Scenario/Chunk.hpp"
#include "tests/support/CleanStatics.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using ZVGameplay::Chunk;
using ZVGameplay::ScenarioManager;

// The expected positions 30, 60 and 90 below are multiples of this length, so they must change
// with it.
constexpr float CHUNK_LENGTH = 30.0f;

class ScenarioManagerTest : public ::testing::Test {
protected:
    // Scenes are registered before anything asks for them, and the manager is fetched last, when
    // the engine and the base scene are there.
    void SetUp() override {
        auto& scenes = engine.Service<eng::SceneManager>();
        // The scene that stays loaded, so unloading a chunk is never the last unload.
        scenes.RegisterScene("Base", [] { eng::Object::Create("Base"); });
        for (const char* name : {"A", "B", "C", "D", "E", "F"})
            scenes.RegisterScene(name, [name] {
                // The scene name becomes part of the root's name, so the cleaning test can look
                // for "ChunkA" apart from asking whether scene "A" is loaded.
                eng::Object& root = eng::Object::Create(std::string("Chunk") + name);
                root.AddComponent<Chunk>().SetEndPoint({0.0f, 0.0f, CHUNK_LENGTH});
            });
        // A scene that loads normally but holds no Chunk, for the case of a level with a name
        // recorded and no chunks.
        scenes.RegisterScene("Empty", [] { eng::Object::Create("NoChunk"); });
        scenes.LoadScene("Base");
        engine.RunFrame(0.0);
        manager = ScenarioManager::Instance();
    }

    // World z of each chunk in the order the manager lists them. Multiples of 30 are exact in a
    // float, so the tests can compare the vectors with plain equality.
    std::vector<float> ChunkZ(int index) const {
        std::vector<float> z;
        for (Chunk* chunk : manager->GetChunksForLevel(index))
            z.push_back(chunk->GetTransform().Position().z);
        return z;
    }

    // Declared before the engine, so it is constructed first and destroyed after the engine has
    // gone.
    eng::test::CleanStatics clean;
    eng::Engine engine;
    ScenarioManager* manager = nullptr;
};

TEST_F(ScenarioManagerTest, ChunksLoadedInOneFrameChainOneAfterAnother) {
    int called = 0;
    manager->GenerateSceneByName(5, "A", nullptr, true, false);
    manager->GenerateSceneByName(5, "B", nullptr, true, false);
    manager->GenerateSceneByName(
        5, "C", [&] { ++called; }, true, false);
    engine.RunFrame(0.016);
    // A starts at 0 and ends at 30, where B starts; B ends at 60, where C starts; C ends at 90,
    // which is left as the next free position.
    EXPECT_EQ(ChunkZ(5), (std::vector<float>{0.0f, 30.0f, 60.0f}));
    EXPECT_FLOAT_EQ(ScenarioManager::NextChunkPosition().z, 90.0f);
    EXPECT_EQ(manager->GetLoadedChunkNames(5), (std::vector<std::string>{"A", "B", "C"}));
    engine.RunFrame(0.016);
    EXPECT_EQ(called, 1);
}

TEST_F(ScenarioManagerTest, CleaningDestroysRootsUnloadsScenesAndCallsBackAFrameLater) {
    manager->GenerateSceneByName(5, "A", nullptr, true, false);
    manager->GenerateSceneByName(5, "B", nullptr, true, false);
    engine.RunFrame(0.016);
    int called = 0;
    manager->CleanScenario(5, [&] { ++called; });
    // The callback must not run inside CleanScenario itself, so a caller can finish its own work
    // first.
    EXPECT_EQ(called, 0);
    engine.RunFrame(0.016);
    engine.RunFrame(0.016);
    EXPECT_EQ(called, 1);
    EXPECT_EQ(eng::Object::Find("ChunkA"), nullptr);
    EXPECT_FALSE(engine.Service<eng::SceneManager>().IsSceneLoaded("A"));
    EXPECT_FALSE(engine.Service<eng::SceneManager>().IsSceneLoaded("B"));
    EXPECT_TRUE(manager->GetLoadedChunkNames(5).empty());
    EXPECT_TRUE(manager->GetChunksForLevel(5).empty());
}

// The scene has no Chunk, so there is nothing to clean by: the name is dropped and the callback
// still runs, but the scene stays loaded.
TEST_F(ScenarioManagerTest, AnIndexWithoutChunksIsOnlyForgotten) {
    manager->GenerateSceneByName(2, "Empty", nullptr, true, false);
    engine.RunFrame(0.016);
    int called = 0;
    manager->CleanScenario(2, [&] { ++called; });
    engine.RunFrames(2, 0.016);
    EXPECT_EQ(called, 1);
    EXPECT_TRUE(engine.Service<eng::SceneManager>().IsSceneLoaded("Empty"));
    EXPECT_TRUE(manager->GetLoadedChunkNames(2).empty());
}

TEST_F(ScenarioManagerTest, ChainPositionsFollowTheFlags) {
    // A chain from the origin, then a new chain where it ended (z 40 after one offset chunk).
    manager->GenerateSceneByName(1, "A", nullptr, true, false);
    engine.RunFrame(0.016);
    // B continues from the end of A, so the current position becomes 30. C then asks for the same
    // place and also lands on 30 instead of 60.
    manager->GenerateSceneByName(1, "B", nullptr, false, false);
    engine.RunFrame(0.016);
    EXPECT_FLOAT_EQ(ScenarioManager::CurrentChunkPosition().z, 30.0f);
    // keepSamePos goes back to where that chain began.
    manager->GenerateSceneByName(1, "C", nullptr, false, true);
    engine.RunFrame(0.016);
    EXPECT_EQ(ChunkZ(1), (std::vector<float>{0.0f, 30.0f, 30.0f}));
    // An empty name loads nothing and records nothing, but still calls back.
    int called = 0;
    manager->GenerateSceneByName(
        1, "", [&] { ++called; }, true, false);
    engine.RunFrames(2, 0.016);
    EXPECT_EQ(called, 1);
    // Still the three names A, B and C: the empty request added none.
    EXPECT_EQ(manager->GetLoadedChunkNames(1).size(), 3u);
}

TEST_F(ScenarioManagerTest, SimpleLevelsLoopOverTheLastOnes) {
    ZVGameplay::ChunkConfiguration chunks;
    chunks.SimpleLevels = {"A", "B", "C"};
    manager->SetChunkConfiguration(chunks);
    manager->m_loader = ScenarioManager::Loader::LOAD_SIMPLE;
    manager->m_loopedLevelbuffer = 2;
    // With three levels and a buffer of 2, only indices 1 and 2 repeat: level 7 is 4 past the
    // first three, 4 % 2 = 0, so index 1; level 8 gives 5 % 2 = 1, so index 2.
    EXPECT_EQ(manager->GetLoopedLevel(7), 1);
    EXPECT_EQ(manager->GetLoopedLevel(8), 2);
    manager->GenerateScenario(7, nullptr, true);
    // The scene comes from the looped index 1, but it is recorded under the level asked for, 7.
    EXPECT_EQ(manager->GetLoadedChunkNames(7), (std::vector<std::string>{"B"}));
    // A buffer of 0 cannot loop: the last simple level is played.
    manager->m_loopedLevelbuffer = 0;
    EXPECT_EQ(manager->GetLoopedLevel(9), 2);
    // -1 keeps the last level and records it under that level.
    manager->m_loopedLevelbuffer = -1;
    manager->GenerateScenario(11, nullptr, true);
    // Unlike the looped case above, the scene is found under index 2 and not under 11, so code
    // that cleans up afterwards has to use that index.
    EXPECT_EQ(manager->GetLoadedChunkNames(2), (std::vector<std::string>{"C"}));
}

TEST_F(ScenarioManagerTest, DifficultyScalingDrawsFromTheClampedLists) {
    ZVGameplay::ChunkConfiguration chunks;
    chunks.ScenarioSizes = {3, 3, 3, 3, 3, 4, 4, 4, 4, 4};
    chunks.IncreaseDifficultEveryXLevels = 5;
    chunks.ChunksByDifficulty = {{"A", "X"}, {"B", "X"}, {"C"}};
    chunks.InBetweenChunk = "D";
    manager->SetChunkConfiguration(chunks);
    manager->m_loader = ScenarioManager::Loader::SCALE_DIFFICULTY;
    // Index 12 is past the ten sizes, so the last one, 4, is used. The difficulty is 12 / 5 = 2,
    // the last of the three lists.
    EXPECT_EQ(manager->GetLevelSize(12), 4);
    EXPECT_EQ(manager->GetTotalDifficulty(12), 2);
    manager->GenerateScenario(12, nullptr, true);
    // The scenario size counts only the drawn chunks, not the in-between ones that the list of
    // names includes.
    EXPECT_EQ(manager->GetScenarioSize(12), 4);
    const std::vector<std::string> names = manager->GetLoadedChunkNames(12);
    ASSERT_EQ(names.size(), 7u); // four chunks and three in-between
    // The draw is random, so only what holds for each possible draw is checked: in-between chunks
    // sit at the odd places 1, 3 and 5.
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i % 2 == 1) {
            EXPECT_EQ(names[i], "D");
        } else {
            // The last entry of a list is never drawn.
            EXPECT_NE(names[i], "X");
        }
    }
    engine.RunFrame(0.016);
    // Scene D is loaded three times over, and each load must give a Chunk of its own.
    EXPECT_EQ(manager->GetChunksForLevel(12).size(), 7u);
}

} // namespace

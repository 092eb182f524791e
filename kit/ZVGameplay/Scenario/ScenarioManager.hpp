// The scenario loader: loads a level's chunk scenes additively under a scenario index, lets each chunk
// place itself where the previous one ended, remembers the scenes and chunk roots of every index and
// unloads them again. It can also compose a whole level from a chunk configuration (fixed lists, a
// simple level list with looping, or random chunks by difficulty). Needs eng_core, eng_routines,
// eng_scenes and the kit's engine-object singleton. Main thread only.
#pragma once

#include "engine/core/Handle.hpp"
#include "engine/routines/Routine.hpp"
#include "kit/ZVCore/Base/MonoSingleton.hpp"
#include "kit/ZVGameplay/Scenario/ChunkConfiguration.hpp"

#include <glm/vec3.hpp>

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace ZVGameplay {

class Chunk;

class ScenarioManager final : public ZVCore::MonoSingleton<ScenarioManager> {
public:
    using Callback = std::function<void()>;

    enum class Loader : int { OVERRIDE_DIFFICULTY = 0, LOAD_SIMPLE = 1, SCALE_DIFFICULTY = 2 };

    static constexpr const char* PREFS_LOOP_BUFFER = "LoopBuffer";

    // Editor-set.
    Loader m_loader = Loader::OVERRIDE_DIFFICULTY;
    const ScenarioDifficulty* m_difficultyOverride = nullptr;
    bool m_assureEveryChunk = false;
    // How many of the last simple levels repeat once the list is used up; -1 keeps the last one.
    int m_loopedLevelbuffer = 0;
    int m_loopBuffer = 0;

    // The game's chunk tables (its Chunks class).
    void SetChunkConfiguration(ChunkConfiguration configuration) { m_chunks = std::move(configuration); }
    [[nodiscard]] const ChunkConfiguration& GetChunkConfiguration() const noexcept { return m_chunks; }

    // Loads one chunk scene under the index. keepSamePos restarts the chain where the current one began;
    // otherwise resetPosition starts it at the origin, and without it a new chain starts where the last
    // ended. The callback runs one frame later.
    void GenerateSceneByName(int scenarioIndex, std::string_view sceneName, Callback scenarioLoaded,
                             bool resetPosition, bool keepSamePos);
    // Composes and loads a whole level from the chunk configuration.
    void GenerateScenario(int scenarioIndex, Callback scenarioLoaded, bool resetPosition);
    // Destroys the index's chunk roots, unloads its scenes and forgets it (-1: every index); the callback
    // runs one frame later.
    void CleanScenario(int index, Callback callback);
    void CleanAll(Callback callback) { CleanScenario(-1, std::move(callback)); }
    // Only for an index with registered chunk roots.
    void UnloadScenario(int index);
    void Configure(Loader loader, const ScenarioDifficulty* difficulty, bool assureEveryChunk);
    // Called by every chunk when it is created: records it and moves the chain on.
    void RegisterChunk(Chunk* newChunk);

    // Empty for an index that registered nothing.
    [[nodiscard]] std::vector<Chunk*> GetChunksForLevel(int levelIndex) const;
    // 0 for an index GenerateScenario never composed.
    [[nodiscard]] int GetScenarioSize(int index) const;
    [[nodiscard]] int GetLevelSize(int scenarioIndex) const;
    [[nodiscard]] int GetTotalDifficulty(int scenarioIndex) const;
    [[nodiscard]] int GetLoopedLevel(int levelIndex) const;
    [[nodiscard]] float CalculateProgress(float position) const;
    [[nodiscard]] std::string AllLevelsGuarantee() const { return {}; }
    // Scene names recorded under an index, in load order.
    [[nodiscard]] std::vector<std::string> GetLoadedChunkNames(int index) const;

    [[nodiscard]] static glm::vec3 NextChunkForward();
    [[nodiscard]] static glm::vec3 NextChunkPosition();
    [[nodiscard]] static glm::vec3 CurrentChunkPosition();
    [[nodiscard]] static const ScenarioDifficulty* GetScenarioDifficulty();
    [[nodiscard]] static int LoppedLevelBuffer();

protected:
    void Init() override {}

private:
    void LoadChunk(std::string_view name, int index);
    [[nodiscard]] std::vector<int> BuildDifficultyArray(int scenarioIndex) const;
    eng::Routine CallbackNextFrame(Callback callback);
    eng::Routine CleanRoutine(int index, Callback callback);

    ChunkConfiguration m_chunks;
    glm::vec3 m_forward{0.0f, 0.0f, 1.0f};
    glm::vec3 m_lastPosition{0.0f};
    glm::vec3 m_firsPosition{0.0f};
    std::map<int, std::vector<std::string>> m_loadedChunkNames;
    std::map<int, std::vector<eng::Handle<Chunk>>> m_loadedChunkRoots;
    std::map<int, int> m_levelSizes;
    std::vector<int> m_difficultyArray;
    int m_loadingScenario = 0;
};

} // namespace ZVGameplay

/*
 * Builds a level by loading chunk scenes additively and chaining them in space. A generate call
 * first sets m_loadingScenario and the start of the chain, then LoadChunk records each scene name
 * and requests the scene. As a chunk comes up it passes itself to RegisterChunk, which moves
 * m_lastPosition to the chunk's end, and the static getters hand that point on. Names and chunk
 * roots are kept in two maps by index, and cleaning reads both before it erases them.
 */
#include "kit/ZVGameplay/Scenario/ScenarioManager.hpp"

#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"
#include "engine/device/Random.hpp"
#include "engine/scenes/SceneManager.hpp"
#include "kit/ZVGameplay/Scenario/Chunk.hpp"

#include <glm/geometric.hpp>

#include <algorithm>
#include <utility>

namespace ZVGameplay {

namespace {

// Below this length a forward vector counts as zero and is not normalized, which would divide by
// almost nothing.
constexpr float MIN_DIRECTION_LENGTH = 1e-5f;

// Signed size, so it can be compared with scenario indices and the -1 markers without an unsigned
// conversion.
template <class T> int Size(const std::vector<T>& list) {
    return static_cast<int>(list.size());
}

} // namespace

// ---- statics of the existing instance ----

glm::vec3 ScenarioManager::NextChunkForward() {
    // The static getters go through ExistingInstance and give a neutral default when there is no
    // manager, here the +Z axis.
    const ScenarioManager* manager = ExistingInstance();
    return manager ? manager->m_forward : glm::vec3(0.0f, 0.0f, 1.0f);
}

glm::vec3 ScenarioManager::NextChunkPosition() {
    const ScenarioManager* manager = ExistingInstance();
    return manager ? manager->m_lastPosition : glm::vec3(0.0f);
}

glm::vec3 ScenarioManager::CurrentChunkPosition() {
    const ScenarioManager* manager = ExistingInstance();
    return manager ? manager->m_firsPosition : glm::vec3(0.0f);
}

const ScenarioDifficulty* ScenarioManager::GetScenarioDifficulty() {
    const ScenarioManager* manager = ExistingInstance();
    return manager ? manager->m_difficultyOverride : nullptr;
}

int ScenarioManager::LoppedLevelBuffer() {
    const ScenarioManager* manager = ExistingInstance();
    if (!manager) return 0;
    // Capped at the length of the simple list: a buffer of 8 with 5 levels gives 5, while -1
    // passes through unchanged.
    return std::min(manager->m_loopedLevelbuffer, Size(manager->m_chunks.SimpleLevels));
}

// ---- loading ----

void ScenarioManager::GenerateSceneByName(int scenarioIndex, std::string_view sceneName,
                                          Callback scenarioLoaded, bool resetPosition, bool keepSamePos) {
    // Must be set before a chunk registers, because RegisterChunk files the root under this index
    // and not under one the chunk supplies.
    m_loadingScenario = scenarioIndex;
    // keepSamePos wins over resetPosition. It moves the end of the chain back to its beginning, so
    // the new chunk takes the place of the current one.
    if (keepSamePos) {
        m_lastPosition = m_firsPosition;
    } else if (resetPosition) {
        m_lastPosition = m_firsPosition = glm::vec3(0.0f);
    } else {
        m_firsPosition = m_lastPosition;
    }
    LoadChunk(sceneName, scenarioIndex);
    StartRoutine(CallbackNextFrame(std::move(scenarioLoaded)));
}

void ScenarioManager::LoadChunk(std::string_view name, int index) {
    // Blank table entries are skipped here, so callers can pass optional chunks such as the
    // starter or final one without checking them.
    if (name.empty()) return;
    // The name is recorded even when no engine is running, so the composed list can still be read
    // through GetLoadedChunkNames.
    m_loadedChunkNames[index].emplace_back(name);
    if (eng::Engine::Current()) eng::SceneManager::Get().LoadSceneAdditive(name);
}

void ScenarioManager::GenerateScenario(int scenarioIndex, Callback scenarioLoaded, bool resetPosition) {
    m_loadingScenario = scenarioIndex;
    // Restarts the count that GetScenarioSize reports. Starter, in-between and final chunks are
    // not added to it.
    m_levelSizes[scenarioIndex] = 0;
    if (resetPosition) {
        m_lastPosition = m_firsPosition = glm::vec3(0.0f);
    } else {
        m_firsPosition = m_lastPosition;
    }
    // Added after m_firsPosition is taken, so the start offset lies inside the span that
    // CalculateProgress measures.
    m_lastPosition += m_chunks.SCENARIO_START_OFFSET;
    LoadChunk(m_chunks.StarterChunk, scenarioIndex);

    const int simpleCount = Size(m_chunks.SimpleLevels);
    if (m_loader == Loader::LOAD_SIMPLE) {
        int recordUnder = scenarioIndex;
        int level = scenarioIndex;
        // Past the end of the list, a buffer of -1 keeps the last level and also records its name
        // there: with 5 levels, index 7 loads level 4 under index 4. UnloadScenario repeats this
        // mapping, so the two must change together.
        if (scenarioIndex >= simpleCount) {
            if (m_loopedLevelbuffer == -1) {
                level = simpleCount - 1;
                recordUnder = simpleCount - 1;
            } else {
                level = GetLoopedLevel(scenarioIndex);
            }
        }
        // Fails for a negative index and for an empty simple list, where the level comes out as
        // -1.
        if (level >= 0 && level < simpleCount) {
            LoadChunk(m_chunks.SimpleLevels[static_cast<std::size_t>(level)], recordUnder);
        } else {
            eng::Log(eng::LogLevel::Warning, "ScenarioManager", "no simple level for this scenario");
        }
        LoadChunk(m_chunks.InBetweenChunk, recordUnder);
    } else if (scenarioIndex >= 0 && scenarioIndex < Size(m_chunks.LevelOverride)) {
        const auto& list = m_chunks.LevelOverride[static_cast<std::size_t>(scenarioIndex)];
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (i > 0) LoadChunk(m_chunks.InBetweenChunk, scenarioIndex);
            LoadChunk(list[i], scenarioIndex);
            ++m_levelSizes[scenarioIndex];
        }
    } else if (m_loader == Loader::SCALE_DIFFICULTY) {
        // One entry for each chunk to load; the entry picks the list the chunk is drawn from.
        m_difficultyArray = BuildDifficultyArray(scenarioIndex);
        eng::Random::Seed(scenarioIndex + m_chunks.RandomSeedFudge);
        if (m_assureEveryChunk && !m_difficultyArray.empty())
            (void)eng::Random::Range(0, Size(m_difficultyArray));
        const int lists = Size(m_chunks.ChunksByDifficulty);
        for (std::size_t i = 0; i < m_difficultyArray.size(); ++i) {
            const int d = m_difficultyArray[i];
            std::string name;
            // Difficulties above the last list use the last list: with 3 lists, difficulty 7 draws
            // from list 2.
            if (d >= 0 && lists > 0) {
                const auto& list =
                    m_chunks.ChunksByDifficulty[static_cast<std::size_t>(std::min(d, lists - 1))];
                // The last entry of a list is never drawn; a one-entry list gives its only entry.
                if (!list.empty()) {
                    const int r = eng::Random::Range(0, std::max(Size(list) - 1, 1));
                    name = list[static_cast<std::size_t>(r)];
                }
            }
            if (i > 0) LoadChunk(m_chunks.InBetweenChunk, scenarioIndex);
            LoadChunk(name, scenarioIndex);
            ++m_levelSizes[scenarioIndex];
        }
    } else {
        // Seeding from the index makes a scenario draw the same chunks every time it is composed,
        // as long as the tables and the fudge value stay the same.
        eng::Random::Seed(scenarioIndex + m_chunks.RandomSeedFudge);
        if (m_difficultyOverride && !m_difficultyOverride->Levels.empty()) {
            const int last = Size(m_difficultyOverride->Levels) - 1;
            // Indices beyond the table reuse its last level, and negative ones its first.
            const auto& level =
                m_difficultyOverride->Levels[static_cast<std::size_t>(std::clamp(scenarioIndex, 0, last))];
            for (ScenarioDifficulty::Difficulty difficulty : level.m_chunkDifficulties) {
                const int d = static_cast<int>(difficulty);
                // A difficulty with no list, or with an empty one, is passed over and the rest of
                // the level still loads.
                if (d < 0 || d >= Size(m_chunks.ChunksByDifficulty)) continue;
                const auto& list = m_chunks.ChunksByDifficulty[static_cast<std::size_t>(d)];
                if (list.empty()) continue;
                LoadChunk(list[static_cast<std::size_t>(eng::Random::Range(0, Size(list)))], scenarioIndex);
            }
        }
    }
    LoadChunk(m_chunks.FinalChunk, scenarioIndex);
    StartRoutine(CallbackNextFrame(std::move(scenarioLoaded)));
}

std::vector<int> ScenarioManager::BuildDifficultyArray(int scenarioIndex) const {
    const int size = std::max(GetLevelSize(scenarioIndex), 0);
    const int total = GetTotalDifficulty(scenarioIndex);
    std::vector<int> difficulties(static_cast<std::size_t>(size));
    // The upper bound is exclusive, so a total of 3 gives values from 1 to 3. Totals of 0 or less
    // end up as all zeros, since negative draws are raised to 0.
    for (int& d : difficulties)
        d = std::max(eng::Random::Range(total - 2, total + 1), 0);
    // Fisher-Yates shuffle from the back: each step swaps the last open slot with a random one at
    // or before it.
    for (int n = size; n >= 2; --n)
        std::swap(difficulties[static_cast<std::size_t>(n - 1)],
                  difficulties[static_cast<std::size_t>(eng::Random::Range(0, n))]);
    return difficulties;
}

// The callback is taken by value so that the coroutine keeps it alive across the wait; a reference
// could dangle by the next frame.
eng::Routine ScenarioManager::CallbackNextFrame(Callback callback) {
    co_await eng::NextFrame();
    if (callback) callback();
}

// ---- registration ----

void ScenarioManager::RegisterChunk(Chunk* newChunk) {
    if (!newChunk) return;
    const glm::vec3 forward = newChunk->EndPointForward();
    m_forward = glm::length(forward) > MIN_DIRECTION_LENGTH ? glm::normalize(forward) : glm::vec3(0.0f);
    // The chain grows from where this chunk really stands, so chunks have to register in the order
    // they follow each other.
    m_lastPosition = newChunk->GetTransform().Position() + newChunk->EndPoint() +
                     m_chunks.CHUNK_BETWEEN_OFFSET + m_chunks.CHUNK_START_OFFSET;
    m_loadedChunkRoots[m_loadingScenario].emplace_back(newChunk);
}

// ---- cleaning ----

void ScenarioManager::CleanScenario(int index, Callback callback) {
    StartRoutine(CleanRoutine(index, std::move(callback)));
}

eng::Routine ScenarioManager::CleanRoutine(int index, Callback callback) {
    if (index == -1) {
        std::vector<int> indices;
        // The indices are copied out first, so no chunk clean-up runs while the map is being
        // walked.
        for (const auto& [loaded, names] : m_loadedChunkNames)
            if (!names.empty()) indices.push_back(loaded);
        for (int loaded : indices)
            UnloadScenario(loaded);
        m_loadedChunkNames.clear();
        m_loadedChunkRoots.clear();
    } else {
        // Unloading comes before the erasing because UnloadScenario looks up both the roots and
        // the names.
        UnloadScenario(index);
        m_loadedChunkNames.erase(index);
        m_loadedChunkRoots.erase(index);
    }
    co_await eng::NextFrame();
    if (callback) callback();
}

void ScenarioManager::UnloadScenario(int index) {
    auto roots = m_loadedChunkRoots.find(index);
    // Without registered roots nothing is unloaded, not even scenes whose names are recorded.
    if (roots == m_loadedChunkRoots.end() || roots->second.empty()) return;
    // Handles of chunks that are already gone give null and are skipped.
    for (const auto& handle : roots->second)
        if (Chunk* chunk = handle.Get()) chunk->HandleCleanChunks();
    int namesIndex = index;
    if (m_loader == Loader::LOAD_SIMPLE && m_loopedLevelbuffer == -1)
        namesIndex = std::min(index, Size(m_chunks.SimpleLevels) - 1);
    auto names = m_loadedChunkNames.find(namesIndex);
    if (names == m_loadedChunkNames.end() || !eng::Engine::Current()) return;
    eng::SceneManager& scenes = eng::SceneManager::Get();
    for (const std::string& name : names->second)
        (void)scenes.UnloadSceneAsync(name);
}

// Stores the difficulty pointer without owning it, so the object must outlive its use here. The
// loader is read when composing and again when unloading.
void ScenarioManager::Configure(Loader loader, const ScenarioDifficulty* difficulty, bool assureEveryChunk) {
    m_loader = loader;
    m_difficultyOverride = difficulty;
    m_assureEveryChunk = assureEveryChunk;
}

// ---- queries ----

std::vector<Chunk*> ScenarioManager::GetChunksForLevel(int levelIndex) const {
    std::vector<Chunk*> chunks;
    auto it = m_loadedChunkRoots.find(levelIndex);
    if (it == m_loadedChunkRoots.end()) return chunks;
    for (const auto& handle : it->second)
        if (Chunk* chunk = handle.Get()) chunks.push_back(chunk);
    return chunks;
}

std::vector<std::string> ScenarioManager::GetLoadedChunkNames(int index) const {
    auto it = m_loadedChunkNames.find(index);
    return it == m_loadedChunkNames.end() ? std::vector<std::string>{} : it->second;
}

int ScenarioManager::GetScenarioSize(int index) const {
    auto it = m_levelSizes.find(index);
    return it == m_levelSizes.end() ? 0 : it->second;
}

int ScenarioManager::GetLevelSize(int scenarioIndex) const {
    const auto& sizes = m_chunks.ScenarioSizes;
    if (sizes.empty()) return 0;
    if (scenarioIndex < 0) scenarioIndex = 0;
    // Scenarios past the table take its last size: with sizes 3, 5, 8, index 1 gives 5 and index 9
    // gives 8.
    return scenarioIndex < Size(sizes) ? sizes[static_cast<std::size_t>(scenarioIndex)] : sizes.back();
}

int ScenarioManager::GetTotalDifficulty(int scenarioIndex) const {
    const int every = m_chunks.IncreaseDifficultEveryXLevels;
    // 0 turns the increase off and also avoids dividing by zero. With 3, index 7 gives 7 / 3 = 2.
    if (every == 0) return 0;
    if (every == -1) return -scenarioIndex;
    return scenarioIndex / every;
}

int ScenarioManager::GetLoopedLevel(int levelIndex) const {
    const int n = Size(m_chunks.SimpleLevels);
    // A buffer below 1 cannot loop: the last simple level repeats.
    const int a = std::min(m_loopedLevelbuffer, n);
    if (a < 1) return n - 1;
    // The second modulo keeps the offset non-negative for an index below n. With 5 levels and a
    // buffer of 3, indices 5, 6, 7, 8 give levels 2, 3, 4, 2.
    const int offset = ((levelIndex - n) % a + a) % a;
    return n - a + offset;
}

float ScenarioManager::CalculateProgress(float position) const {
    const float span = m_lastPosition.y - m_firsPosition.y;
    if ((m_firsPosition.y == 0.0f && m_lastPosition.y == 0.0f) || span == 0.0f) return 0.0f;
    // Measured along y only and not clamped: from 10 to 110, position 35 gives 0.25 and position
    // 120 gives 1.1.
    return (position - m_firsPosition.y) / span;
}

} // namespace ZVGameplay

// The level: the level list (the scene's offline copies until the backend's "dravolk/levels" answer
// replaces them), how a level index picks a level, building a level from its theme's chunk scenes and
// castle, the registered chunks and both armies per stage, the round over that leads to the fight-over
// screen, and the next stage and level. Needs the gameplay kit's scenario loader, the level data and
// request, the teams, unit and progress managers, the camera and the game manager.
#pragma once

#include "engine/core/Handle.hpp"
#include "engine/events/Event.hpp"
#include "engine/routines/Routine.hpp"
#include "game/Gameplay/ThemedLevelScenes.hpp"
#include "game/Server/LevelData.hpp"
#include "game/Server/LevelRequest.hpp"
#include "game/UI/LevelCompleteStatus.hpp"
#include "kit/ZVCore/Base/MonoSingleton.hpp"

#include <glm/vec3.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace eng {
class Object;
}
class ChunkData;
class Castle;

class LevelManager final : public ZVCore::MonoSingleton<LevelManager>, public LevelServer::IDelegate {
public:
    using Callback = std::function<void()>;

    static constexpr float DEFAULT_CHUNK_SIZE = 30.0f;
    static inline float s_chunkSize = DEFAULT_CHUNK_SIZE;
    // Raised when a level's castle is placed (payload: the built level).
    static inline eng::Event<const GameRequests::Level&> LevelInitialised{eng::STATIC_HUB,
                                                                          "LevelManager.LevelInitialised"};

    static constexpr const char* ENVIRONMENT_TYPE = "Environment";
    static constexpr const char* START_CHUNK_TYPE = "StartChunk";
    static constexpr const char* END_CHUNK_TYPE = "EndChunk";
    static constexpr const char* CASTLE_TYPE = "Castle";
    static constexpr const char* BATTLE_CHUNK_TYPE = "BattleChunks";
    static constexpr const char* RESOURCES_THEME_PATH = "Prefabs/Themes/{0}/{1}/";
    static constexpr float DOLLY_Z_OFFSET = 15.0f;
    static constexpr float END_CHUNK_Z_OFFSET = 3.0f;
    static constexpr float GAME_OVER_DELAY = 1.5f;
    static constexpr const char* CASTLE_SEEN_KEY = "environment_castle_seen";
    static constexpr const char* TOTAL_STAGE_PROGRESS_KEY = "total_stage_progress";
    // Timeline events the level hears (the castle-end cut-scene raises 0 and 1 itself).
    static constexpr int RUN_TO_CASTLE_ORDER = 0;
    static constexpr int KING_LAUNCH_ORDER = 1;
    static constexpr int RESPAWN_FRIENDLIES_ORDER = 4;

    ~LevelManager() override;

    // ---- editor-set ----
    void SetThemes(std::vector<LevelThemeContainer> themes) { m_levels = std::move(themes); }
    void SetScreenCover(eng::Object* cover);
    // The offline copies; unplayable levels are left out (logged).
    void SetLevelData(std::vector<LevelScriptable> levels, std::vector<UnitTemplateScriptable> units,
                      std::vector<WeaponTemplateScriptable> weapons);

    // ---- level list ----
    void FetchLevels();
    void GetLevelsSuccess(const std::shared_ptr<ZVServer::Server::ResponseObjectHandler>& answer) override;
    void GetLevelsFail(const ZVCore::Hashtable& error) override;
    // Past the list the last repeatLastXLevels levels repeat; null for an empty list.
    [[nodiscard]] std::shared_ptr<GameRequests::Level> GetLevel(int index) const;
    [[nodiscard]] std::shared_ptr<GameRequests::Level> GetDataForLevel(int index) const {
        return GetLevel(index);
    }
    // The list index a level index plays: past a list of `count`, the last `repeatLastXLevels` (1 when
    // below 2) repeat; a negative index gives 0; -1 for an empty list.
    [[nodiscard]] static int PickLevelIndex(int index, int count, int repeatLastXLevels);
    [[nodiscard]] int LevelCount() const noexcept { return static_cast<int>(m_levelData.size()); }
    [[nodiscard]] std::shared_ptr<GameRequests::WeaponTemplate> GetWeaponTemplate(std::string_view id) const;
    [[nodiscard]] std::shared_ptr<GameRequests::UnitTemplate> GetUnitTemplate(std::string_view id) const;

    // ---- building ----
    // -1 = the current level. The callback runs once the scene loads are requested.
    void GenerateNextLevel(int index, Callback callback);
    void LoadAlternativeLevel(int index);
    void RegisterChunkToLevelManager(ChunkData* chunk, bool isBattleChunk);
    [[nodiscard]] int GetLevelChunkCount() const;
    [[nodiscard]] std::string GetStageName(int stage) const;
    [[nodiscard]] const std::vector<std::string>& StageNames() const noexcept { return m_stageNames; }
    // A stage past the end is clamped to the last battle chunk; the origin when there is none.
    [[nodiscard]] glm::vec3 GetPositionOfStage(int stage) const;
    [[nodiscard]] ChunkData* GetChunkData(int stage) const;
    [[nodiscard]] int RegisteredBattleChunks() const noexcept {
        return static_cast<int>(m_orderedActiveChunks.size());
    }
    [[nodiscard]] glm::vec3 GetCastleDollyPos() const;
    [[nodiscard]] Castle* GetActiveCastle() const noexcept;
    [[nodiscard]] std::shared_ptr<GameRequests::Level> ActiveLevel() const noexcept { return m_activeLevel; }
    // The active level's background theme id ("" while no level is active).
    [[nodiscard]] std::string ActiveLevelThemeId() const;
    [[nodiscard]] int LastLoadedLevel() const noexcept { return m_lastLoadedLevel; }
    // Levels built so far (a level counts when its castle is placed).
    [[nodiscard]] int LevelsBuilt() const noexcept { return m_levelsBuilt; }

    // ---- stages ----
    [[nodiscard]] int GetTotalRewardOfPip() const;
    // multiplier x stages won + base, in single precision, rounded half to even.
    [[nodiscard]] static int StageReward(float multiplier, int stagesWon, int baseReward);
    void MoveOntoNextPip();
    void TransitionToNextPip(bool initial);
    void StageStarted();
    [[nodiscard]] std::int64_t GetLevelTime();
    static void SendLevelInitialised(const GameRequests::Level& level);

protected:
    void Init() override;
    void OnDestroy() override;

private:
    void SetActiveLevel();
    void DestroyLastLevel(int index, Callback callback);
    void GenerateChunks(int index, Callback callback);
    [[nodiscard]] const ThemedLevelScenes* GetThemedLevel(std::string_view themeId) const;
    void LoadCastle(int index, const std::string& themeId);
    [[nodiscard]] ChunkData* ClampedChunk(int stage) const;
    void SpawnBothArmies(int stage);
    void DeleteStagePawns();
    void OnRoundOver(bool hasWon);
    void OnPipReset();
    void OnTimelineEvent(int executionOrder);
    eng::Routine ShowFightOverAfterDelay(LevelCompleteStatus status);
    eng::Routine LevelComplete();

    std::vector<LevelThemeContainer> m_levels;
    eng::Handle<eng::Object> m_screenCover;
    std::vector<eng::Handle<ChunkData>> m_orderedActiveChunks;
    std::vector<eng::Handle<ChunkData>> m_allChunkDatas;
    eng::Handle<Castle> m_activeLevelCastle;
    std::int64_t m_stageDuration = 0;
    std::int64_t m_stageStartTime = 0;
    std::shared_ptr<GameRequests::Level> m_activeLevel;
    int m_lastLoadedLevel = 0;
    int m_lastCastleIndex = 0;
    std::vector<std::string> m_stageNames;
    std::vector<LevelScriptable> m_levelData;
    std::vector<WeaponTemplateScriptable> m_weaponObjects;
    std::vector<UnitTemplateScriptable> m_unitObjects;
    std::unique_ptr<LevelServer> m_levelServer;
    bool m_hasLoadedLevel = false;
    int m_levelsBuilt = 0;
    // Bumped whenever a level is rebuilt, so a stale castle callback does nothing.
    int m_buildGeneration = 0;
    std::vector<std::function<void()>> m_unsubscribe;
};

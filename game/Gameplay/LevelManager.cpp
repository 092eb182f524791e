/*
 * Keeps the list of playable levels, builds one as a sequence of chunk scenes with a castle, and
 * takes play through its stages. A build runs from GenerateNextLevel through DestroyLastLevel and
 * GenerateChunks to LoadCastle; the later steps run in scenario callbacks, which compare
 * m_buildGeneration to notice that a newer build has replaced theirs. Loaded chunks come in
 * through RegisterChunkToLevelManager, and their order of arrival ties each battle chunk to the
 * stage of the same index in m_activeLevel. The end of a round updates the progress and then
 * starts a delayed routine that shows the fight-over screen.
 */
#include "game/Gameplay/LevelManager.hpp"

#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"
#include "engine/device/Random.hpp"
#include "engine/scenes/Templates.hpp"
#include "engine/time/Time.hpp"
#include "game/Flocking/Arrow.hpp"
#include "game/Gameplay/CameraController.hpp"
#include "game/Gameplay/Castle.hpp"
#include "game/Gameplay/ChunkData.hpp"
#include "game/Gameplay/GameManager.hpp"
#include "game/Gameplay/GameProgressManager.hpp"
#include "game/Gameplay/GameplayEvents.hpp"
#include "game/Gameplay/ProjectAnalyticsHandler.hpp"
#include "game/Gameplay/ProjectUpgradeManager.hpp"
#include "game/Gameplay/TeamsManager.hpp"
#include "game/Gameplay/TimelineEventHandler.hpp"
#include "game/Server/LevelDataFile.hpp"
#include "kit/ZVCore/Zorvel/Zorvel.hpp"
#include "kit/ZVGameCore/GameCoreEvents.hpp"
#include "kit/ZVGameSettings/GameSettings/GameSettings.hpp"
#include "kit/ZVGameSettings/Gameplay/GameplaySettings.hpp"
#include "kit/ZVGameplay/Scenario/ScenarioManager.hpp"
#include "kit/ZVServer/Events/ServerEvents.hpp"
#include "kit/ZVServer/Server/ResponseObjectHandler.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

namespace {

constexpr const char* LOG = "LevelManager";

// A level that can be played: at least one stage, and every stage with at least one unit of positive
// health (a stage without enemies would never end). Bad units are dropped, bad levels refused; both
// are logged.
std::shared_ptr<GameRequests::Level> Playable(const std::shared_ptr<GameRequests::Level>& level) {
    if (!level) return nullptr;
    // The stages are rebuilt in a copy, so the level passed in, which others may share, keeps its
    // full unit lists. The unit objects themselves stay shared between both.
    auto copy = std::make_shared<GameRequests::Level>(*level);
    copy->chunks.clear();
    for (const auto& chunk : level->chunks) {
        auto stage = std::make_shared<GameRequests::Chunk>();
        // A null chunk leaves the new stage empty and so refuses the level below.
        if (chunk)
            for (const auto& unit : chunk->units) {
                // The finite test matters for infinity, which would pass the comparisons with
                // zero. A strength of 0 is allowed, a health of 0 is not.
                if (unit && std::isfinite(unit->health) && unit->health > 0.0f &&
                    std::isfinite(unit->strength) && unit->strength >= 0.0f) {
                    stage->units.push_back(unit);
                } else {
                    eng::Log(eng::LogLevel::Warning, LOG,
                             "level " + level->objectID + ": a unit without health is skipped");
                }
            }
        if (stage->units.empty()) {
            eng::Log(eng::LogLevel::Error, LOG,
                     "level " + level->objectID + " has a stage without units; skipped");
            // One empty stage refuses the whole level: with three stages of which only two have
            // units, the result is null, not a level of two stages.
            return nullptr;
        }
        copy->chunks.push_back(std::move(stage));
    }
    if (copy->chunks.empty()) {
        eng::Log(eng::LogLevel::Error, LOG, "level " + level->objectID + " has no stages; skipped");
        return nullptr;
    }
    return copy;
}

// Keeps the order but closes the gaps, so level indices count playable levels only: if the second
// of three is refused, the third moves to index 1.
std::vector<LevelScriptable> PlayableLevels(const std::vector<LevelScriptable>& levels) {
    std::vector<LevelScriptable> playable;
    for (const LevelScriptable& entry : levels)
        if (auto level = Playable(entry.level)) playable.push_back(LevelScriptable{std::move(level)});
    return playable;
}

// For a theme id "x" the result is "Prefabs/Themes/x/Castle/". Both placeholders have to stay in
// the constant, because replace throws when a failed find hands it npos.
std::string ThemePath(std::string_view themeId) {
    std::string path = LevelManager::RESOURCES_THEME_PATH;
    path.replace(path.find("{0}"), 3, themeId);
    path.replace(path.find("{1}"), 3, LevelManager::CASTLE_TYPE);
    return path;
}

} // namespace

LevelManager::~LevelManager() = default;

void LevelManager::Init() {
    GameplayEvents::RoundOver.Subscribe(this, &LevelManager::OnRoundOver);
    GameplayEvents::PipReset.Subscribe(this, &LevelManager::OnPipReset);
    TimelineEventHandler::EventCalledFromTimeline.Subscribe(this, &LevelManager::OnTimelineEvent);
    ZVGameCore::GameCoreEvents::GameStarted.Subscribe(this, &LevelManager::StageStarted);
    // Each subscription gets its undo stored beside it, so a new one added here needs its own
    // entry for OnDestroy to run.
    m_unsubscribe.emplace_back(
        [this] { GameplayEvents::RoundOver.Unsubscribe(this, &LevelManager::OnRoundOver); });
    m_unsubscribe.emplace_back(
        [this] { GameplayEvents::PipReset.Unsubscribe(this, &LevelManager::OnPipReset); });
    m_unsubscribe.emplace_back([this] {
        TimelineEventHandler::EventCalledFromTimeline.Unsubscribe(this, &LevelManager::OnTimelineEvent);
    });
    m_unsubscribe.emplace_back(
        [this] { ZVGameCore::GameCoreEvents::GameStarted.Unsubscribe(this, &LevelManager::StageStarted); });
    FetchLevels();
    // A lambda cannot be named again to unsubscribe it, so the returned token is copied into the
    // undo instead.
    const auto token = ZVServer::Events::ServerEvents::NewPlayer.Subscribe(
        [this](const std::shared_ptr<ZVServer::Requests::Player>&) { FetchLevels(); });
    m_unsubscribe.emplace_back([token] { ZVServer::Events::ServerEvents::NewPlayer.Unsubscribe(token); });
    // Builds from the list held at this point without waiting for the request above. An answer
    // that comes in later reaches the built chunks through SetActiveLevel.
    GenerateNextLevel(-1, nullptr);
}

void LevelManager::OnDestroy() {
    // The handlers point at this object and must be gone before it is. Clearing the list
    // afterwards keeps a second call from undoing anything twice.
    for (auto& unsubscribe : m_unsubscribe)
        unsubscribe();
    m_unsubscribe.clear();
}

void LevelManager::SetScreenCover(eng::Object* cover) {
    m_screenCover = cover;
}

void LevelManager::SetLevelData(std::vector<LevelScriptable> levels,
                                std::vector<UnitTemplateScriptable> units,
                                std::vector<WeaponTemplateScriptable> weapons) {
    // Only the lists change here. A level that is already active stays as it is until GetLevel is
    // asked again by a build or by SetActiveLevel.
    m_levelData = PlayableLevels(levels);
    m_unitObjects = std::move(units);
    m_weaponObjects = std::move(weapons);
    if (m_levelData.empty()) eng::Log(eng::LogLevel::Error, LOG, "no playable level in the level data");
}

// ---- level list ----

void LevelManager::FetchLevels() {
    // Each fetch replaces the previous LevelServer, which is destroyed by the assignment. The new
    // one gets this object as its delegate and reports to GetLevelsSuccess or GetLevelsFail.
    m_levelServer = std::make_unique<LevelServer>(this);
    m_levelServer->GetLevels();
}

void LevelManager::GetLevelsSuccess(const std::shared_ptr<ZVServer::Server::ResponseObjectHandler>& answer) {
    if (!answer) return;
    const auto order = answer->GetHelperObject<GameRequests::LevelOrder>();
    std::vector<LevelScriptable> levels;
    if (order)
        levels = PlayableLevels(
            OrderLevels(answer->GetNumHits(), order->orderedLevelIDs,
                        [&](const std::string& id) { return answer->GetHit<GameRequests::Level>(id); }));
    if (levels.empty()) {
        // An answer without an order or without a playable level must not leave the game with none.
        eng::Log(eng::LogLevel::Error, LOG,
                 "the level answer holds no playable level; the current list stays");
        return;
    }
    // Everything is gathered in locals, and the three member lists are replaced together only
    // after the levels have passed the check above.
    std::vector<UnitTemplateScriptable> units;
    for (auto& unit : answer->GetHelperObjects<GameRequests::UnitTemplate>())
        units.push_back(UnitTemplateScriptable{std::move(unit)});
    std::vector<WeaponTemplateScriptable> weapons;
    for (auto& weapon : answer->GetHelperObjects<GameRequests::WeaponTemplate>())
        weapons.push_back(WeaponTemplateScriptable{std::move(weapon)});
    m_unitObjects = std::move(units);
    m_weaponObjects = std::move(weapons);
    m_levelData = std::move(levels);
    // Has to follow the moves, since it picks the level out of the new m_levelData.
    SetActiveLevel();
}

// Nothing to undo: the lists are replaced only on success, so play goes on with the ones already
// held.
void LevelManager::GetLevelsFail(const ZVCore::Hashtable& /*error*/) {}

// Picks the current level again after the list has changed. Before any battle chunk is registered
// it only swaps m_activeLevel, and registration hands out the new units later. Once chunks stand,
// the stage counts must agree: a new version with 5 stages is not applied over a built one with 4.
void LevelManager::SetActiveLevel() {
    std::shared_ptr<GameRequests::Level> level = GetLevel(GameProgressManager::CurrentLevel());
    if (!level) return;
    // A level of another stage count than the chunks already built would ask for stages that have no
    // chunk (or leave chunks without a stage): the built one stays until the next level is built.
    if (!m_orderedActiveChunks.empty() && m_activeLevel &&
        level->chunks.size() != m_activeLevel->chunks.size()) {
        eng::Log(eng::LogLevel::Warning, LOG,
                 "the new level data has another stage count; it applies from the next level");
        return;
    }
    m_activeLevel = std::move(level);
    // Chunks already loaded stay; only their enemies change. Extra chunks keep the units they had.
    for (std::size_t i = 0; i < m_orderedActiveChunks.size() && i < m_activeLevel->chunks.size(); ++i)
        if (ChunkData* chunk = m_orderedActiveChunks[i].Get())
            chunk->AssignUnits(m_activeLevel->chunks[i]->units);
}

int LevelManager::PickLevelIndex(int index, int count, int repeatLastXLevels) {
    if (count <= 0) return -1;
    // Keeps repeat between 1 and count, so the modulo below never divides by zero and the result
    // stays inside the list. With 10 levels and a repeat of 3, index 10 gives 7, 12 gives 9, and
    // 13 gives 10 - 3 + 3 % 3 = 7 again.
    const int repeat = std::min(repeatLastXLevels < 2 ? 1 : repeatLastXLevels, count);
    // Closed form of "subtract the repeat while past the end", so a huge index costs nothing.
    if (index >= count) index = count - repeat + (index - count) % repeat;
    // Only a negative index is changed here; it plays the first level.
    return std::max(index, 0);
}

std::shared_ptr<GameRequests::Level> LevelManager::GetLevel(int index) const {
    const auto settings = ZVCore::Zorvel::GetGameSettings();
    // Without settings the repeat is 0, which PickLevelIndex treats as 1: past the end, the last
    // level plays again and again.
    const int repeat =
        settings && settings->gameplaySettings ? settings->gameplaySettings->repeatLastXLevels : 0;
    const int picked = PickLevelIndex(index, static_cast<int>(m_levelData.size()), repeat);
    return picked < 0 ? nullptr : m_levelData[static_cast<std::size_t>(picked)].level;
}

std::shared_ptr<GameRequests::WeaponTemplate> LevelManager::GetWeaponTemplate(std::string_view id) const {
    for (const auto& entry : m_weaponObjects)
        if (entry.weapon && entry.weapon->objectID == id) return entry.weapon;
    // An unknown id gets the first entry rather than nothing. The result is null for an empty list
    // or a first entry without a weapon, so callers still have to test it.
    return m_weaponObjects.empty() ? nullptr : m_weaponObjects.front().weapon;
}

std::shared_ptr<GameRequests::UnitTemplate> LevelManager::GetUnitTemplate(std::string_view id) const {
    for (const auto& entry : m_unitObjects)
        if (entry.unit && entry.unit->objectID == id) return entry.unit;
    // Same fallback as for weapons: an unknown id yields the first unit template, so a non-null
    // result does not prove that the id matched.
    return m_unitObjects.empty() ? nullptr : m_unitObjects.front().unit;
}

// ---- building ----

void LevelManager::GenerateNextLevel(int index, Callback callback) {
    if (index == -1) index = GameProgressManager::CurrentLevel();
    // Set before the old level is torn down, because the clean-up callback tests it and reads its
    // stage count. If no level is found it becomes null, while the chunks already standing are
    // left alone.
    m_activeLevel = GetLevel(index);
    if (!m_activeLevel) {
        eng::Log(eng::LogLevel::Error, LOG, "no level to build");
        // The callback runs on this path too, so it tells the caller that the request was handled,
        // not that a level was built.
        if (callback) callback();
        return;
    }
    DestroyLastLevel(index, std::move(callback));
}

void LevelManager::LoadAlternativeLevel(int index) {
    // The progress moves first, because the build reads CurrentStage to decide which chunk gets
    // its armies. Stage 0 makes the chosen level start from its beginning.
    if (GameProgressManager* progress = GameProgressManager::Instance()) {
        progress->OverrideStage(0);
        progress->OverrideLevel(index);
    }
    GenerateNextLevel(index, nullptr);
}

void LevelManager::DestroyLastLevel(int index, Callback callback) {
    // Each build takes its own number. If build 5 starts while build 4 still waits for its
    // clean-up, the callback of 4 finds 5 in the member and returns without requesting scenes or
    // running its caller's callback.
    const int generation = ++m_buildGeneration;
    DeleteStagePawns();
    // Both lists must be empty before new scenes are requested: registration only appends, and the
    // length of the battle list gives each chunk its stage index.
    m_orderedActiveChunks.clear();
    m_allChunkDatas.clear();
    ZVGameplay::ScenarioManager* scenario = ZVGameplay::ScenarioManager::Instance();
    if (!scenario) return;
    // Scenes are requested under their level index, so the clean-up is given the index of the last
    // build rather than the new one. The rest of the build waits in the callback, which is mutable
    // so that the stored callback can be moved onwards.
    scenario->CleanScenario(
        m_lastLoadedLevel, [this, index, generation, callback = std::move(callback)]() mutable {
            if (generation != m_buildGeneration || !m_activeLevel) return;
            // The stored stage may lie beyond this level, for example stage 4 in a level with
            // stages 0 to 2. No registering chunk would then match it and no army would spawn, so
            // the level restarts at stage 0.
            if (GameProgressManager::CurrentStage() >= static_cast<int>(m_activeLevel->chunks.size()))
                if (GameProgressManager* progress = GameProgressManager::Instance())
                    progress->OverrideStage(0);
            GenerateChunks(index, std::move(callback));
            m_lastLoadedLevel = index;
        });
}

// The pointer leads into m_levels and holds only until SetThemes replaces that list. An unknown id
// falls back to the first theme; null means there are no themes at all.
const ThemedLevelScenes* LevelManager::GetThemedLevel(std::string_view themeId) const {
    for (const LevelThemeContainer& entry : m_levels)
        if (entry.chunkThemeID == themeId) return &entry.levelTheme;
    if (m_levels.empty()) return nullptr;
    eng::Log(eng::LogLevel::Warning, LOG,
             "unknown theme " + std::string(themeId) + "; the first theme is used");
    return &m_levels.front().levelTheme;
}

void LevelManager::GenerateChunks(int index, Callback callback) {
    m_stageNames.clear();
    const std::string themeId = m_activeLevel->background_theme_prefab_id;
    const ThemedLevelScenes* theme = GetThemedLevel(themeId);
    ZVGameplay::ScenarioManager* scenario = ZVGameplay::ScenarioManager::Instance();
    // An empty list of battle scenes has to stop here, since the random pick below indexes it
    // without a further check.
    if (!theme || !scenario || theme->battleChunkStrings.empty()) {
        eng::Log(eng::LogLevel::Error, LOG, "no scenes for the level's theme");
        if (callback) callback();
        return;
    }
    // Guards front(), which is undefined on an empty vector; a theme without start or end scenes
    // yields an empty name instead.
    auto first = [](const std::vector<std::string>& list) {
        return list.empty() ? std::string() : list.front();
    };
    scenario->GenerateSceneByName(index, theme->backgroundString, nullptr, true, false);
    scenario->GenerateSceneByName(index, first(theme->startChunkStrings), nullptr, true, false);
    // One scene is requested per stage, in stage order, because chunks are matched to stages by
    // the order in which they register. Each pick is independent, so the same scene can appear
    // more than once in a level.
    for (std::size_t i = 0; i < m_activeLevel->chunks.size(); ++i) {
        // The upper bound must be exclusive, as the result is used directly as an index.
        const int pick = eng::Random::Range(0, static_cast<int>(theme->battleChunkStrings.size()));
        const std::string& name = theme->battleChunkStrings[static_cast<std::size_t>(pick)];
        // Pushed once per stage, so the position in this list is the stage number that
        // GetStageName expects.
        m_stageNames.push_back(name);
        scenario->GenerateSceneByName(index, name, nullptr, true, false);
    }
    // A local copy, so that the callback compares the number of this build with whatever the
    // member holds once the scene has loaded.
    const int generation = m_buildGeneration;
    const std::string actualTheme = themeId;
    // The end chunk is requested last and is the only one with a load callback. LoadCastle hangs
    // on it because it places the castle at the last registered chunk.
    scenario->GenerateSceneByName(
        index, first(theme->endChunkStrings),
        [this, index, generation, actualTheme] {
            if (generation == m_buildGeneration) LoadCastle(index, actualTheme);
        },
        true, false);
    if (callback) callback();
}

void LevelManager::LoadCastle(int /*index*/, const std::string& themeId) {
    const std::vector<eng::Template> castles = eng::Templates::LoadAll(ThemePath(themeId));
    // The castles of a theme take turns. The stored index is the last one seen, so a theme without
    // a record starts at -1 + 1 = 0, and with three castles a stored 2 gives 3, which wraps to 0.
    // LevelComplete writes the record, so building the level again before it is won picks the same
    // castle.
    int castleIndex = ZVCore::Zorvel::GetInt(CASTLE_SEEN_KEY, -1, themeId) + 1;
    if (castleIndex >= static_cast<int>(castles.size()) || castleIndex < 0) castleIndex = 0;
    m_lastCastleIndex = castleIndex;
    Castle* castle = nullptr;
    if (!castles.empty())
        if (eng::Object* object =
                castles[static_cast<std::size_t>(castleIndex)].Instantiate(nullptr, false)) {
            castle = object->GetComponent<Castle>();
            // An object without a Castle component is of no use here and is destroyed, so that it
            // does not stay behind in the scene.
            if (!castle) eng::Destroy(object);
        }
    if (castle) {
        m_activeLevelCastle = castle;
    } else {
        eng::Log(eng::LogLevel::Error, LOG, "no castle for theme " + themeId);
    }
    if (Castle* active = m_activeLevelCastle.Get()) {
        // The last entry of the list of all chunks is taken, not the last battle chunk, since the
        // end chunk registers without the battle flag. With no chunk registered the castle is set
        // up with a null container.
        ChunkData* last = m_allChunkDatas.empty() ? nullptr : m_allChunkDatas.back().Get();
        active->SetupCastle(last ? last->CastleContainer() : nullptr);
    }
    // Runs with or without a castle, so a missing one does not leave the screen covered. The cover
    // is lifted last, after the castle is set up and the event has been raised.
    ++m_levelsBuilt;
    if (m_activeLevel) SendLevelInitialised(*m_activeLevel);
    if (eng::Object* cover = m_screenCover.Get()) cover->SetActive(false);
}

void LevelManager::SendLevelInitialised(const GameRequests::Level& level) {
    LevelInitialised.Raise(level);
}

void LevelManager::RegisterChunkToLevelManager(ChunkData* chunk, bool isBattleChunk) {
    if (!chunk) return;
    m_allChunkDatas.emplace_back(chunk);
    if (!isBattleChunk) return;
    m_orderedActiveChunks.emplace_back(chunk);
    // The stage index is the number of battle chunks registered before this one: the third to
    // arrive gets k = 2 and the units of stage 2.
    const int k = static_cast<int>(m_orderedActiveChunks.size()) - 1;
    if (m_activeLevel && k < static_cast<int>(m_activeLevel->chunks.size()))
        chunk->AssignUnits(m_activeLevel->chunks[static_cast<std::size_t>(k)]->units);
    // Only the chunk of the current stage gets both armies now, and only after its units were
    // assigned. A later stage gets army 1 when TransitionToNextPip reaches it.
    if (k == GameProgressManager::CurrentStage()) {
        chunk->SpawnArmy(0);
        chunk->SpawnArmy(1);
    }
}

int LevelManager::GetLevelChunkCount() const {
    return m_activeLevel ? static_cast<int>(m_activeLevel->chunks.size()) : 0;
}

std::string LevelManager::GetStageName(int stage) const {
    // Unlike the chunk lookups this does not clamp: a stage outside the list gives an empty name.
    if (stage < 0 || stage >= static_cast<int>(m_stageNames.size())) return {};
    return m_stageNames[static_cast<std::size_t>(stage)];
}

ChunkData* LevelManager::ClampedChunk(int stage) const {
    // Must come before the clamp, whose upper limit would be -1 for an empty list, below its lower
    // limit, which std::clamp does not allow. With 4 chunks, stage 7 gives chunk 3 and stage -1
    // gives chunk 0.
    if (m_orderedActiveChunks.empty()) return nullptr;
    const int last = static_cast<int>(m_orderedActiveChunks.size()) - 1;
    return m_orderedActiveChunks[static_cast<std::size_t>(std::clamp(stage, 0, last))].Get();
}

glm::vec3 LevelManager::GetPositionOfStage(int stage) const {
    ChunkData* chunk = ClampedChunk(stage);
    if (!chunk) return glm::vec3(0.0f);
    eng::Object* parent = chunk->Owner().Parent();
    return parent ? parent->GetTransform().Position() : chunk->GetTransform().Position();
}

ChunkData* LevelManager::GetChunkData(int stage) const {
    return ClampedChunk(stage);
}

glm::vec3 LevelManager::GetCastleDollyPos() const {
    ChunkData* last = m_allChunkDatas.empty() ? nullptr : m_allChunkDatas.back().Get();
    if (!last) return glm::vec3(0.0f);
    eng::Object* parent = last->Owner().Parent();
    glm::vec3 position = parent ? parent->GetTransform().Position() : last->GetTransform().Position();
    // Moves the point on along negative z by one chunk plus the offset. At the default size that
    // is 30 + 15 = 45, so a last chunk at z = -120 gives -165; s_chunkSize can be changed at run
    // time and shifts the result with it.
    position.z -= s_chunkSize + DOLLY_Z_OFFSET;
    return position;
}

Castle* LevelManager::GetActiveCastle() const noexcept {
    return m_activeLevelCastle.Get();
}

std::string LevelManager::ActiveLevelThemeId() const {
    return m_activeLevel ? m_activeLevel->background_theme_prefab_id : std::string();
}

// ---- stages ----

int LevelManager::StageReward(float multiplier, int stagesWon, int baseReward) {
    const float value = multiplier * static_cast<float>(stagesWon) + static_cast<float>(baseReward);
    // Rounds before the cast, which alone would cut off the fraction. In the default rounding mode
    // a multiplier of 0.5 with 5 stages and a base of 10 gives 12.5 and returns 12, while 7 stages
    // give 13.5 and return 14.
    return static_cast<int>(std::nearbyint(value));
}

int LevelManager::GetTotalRewardOfPip() const {
    const ProjectUpgradeManager* upgrades = ProjectUpgradeManager::Instance();
    if (!upgrades) return 0;
    // The stored stage count defaults to 0, so without any recorded progress the reward is just
    // the base.
    return StageReward(upgrades->GetRoundCostMulti(), ZVCore::Zorvel::GetInt(TOTAL_STAGE_PROGRESS_KEY, 0),
                       upgrades->GetDefaultRewardPerRound());
}

void LevelManager::SpawnBothArmies(int stage) {
    if (ChunkData* chunk = ClampedChunk(stage)) {
        chunk->SpawnArmy(0);
        chunk->SpawnArmy(1);
    }
}

void LevelManager::DeleteStagePawns() {
    if (TeamsManager* teams = TeamsManager::ExistingInstance()) {
        // The pawns are collected right before they are deleted. TransitionToNextPip makes the
        // same first call but deletes nothing itself.
        teams->GetRefernceToLastChunkPawns();
        teams->DeleteLastChunkPawns();
    }
    // Arrows lying on the floor wait for the next battle; a rebuilt level takes them now.
    for (Arrow* arrow : eng::Object::FindAllOfType<Arrow>(true))
        eng::Destroy(&arrow->Owner());
}

void LevelManager::MoveOntoNextPip() {
    if (GameManager* game = GameManager::Instance()) game->ShowGameScreen(false);
    TransitionToNextPip(false);
}

void LevelManager::TransitionToNextPip(bool initial) {
    // Comes before SpawnArmy so that the references are taken while the new stage's pawns do not
    // exist yet.
    if (TeamsManager* teams = TeamsManager::Instance()) teams->GetRefernceToLastChunkPawns();
    if (CameraController* camera = CameraController::Instance()) camera->TransitionToPip(false, false);
    const int stage = GameProgressManager::CurrentStage();
    if (ChunkData* chunk = ClampedChunk(stage)) {
        // Without the initial flag army 0 is expected to carry over from the stage before; if it
        // is gone, OnTimelineEvent can bring it back.
        if (initial) chunk->SpawnArmy(0);
        chunk->SpawnArmy(1);
    }
}

void LevelManager::StageStarted() {
    m_stageDuration = 0;
    m_stageStartTime = eng::Time::EpochMs();
}

// Adds the time since the last stamp and sets a new stamp, so repeated calls do not count a span
// twice: asked 4 and then 10 seconds into a stage, it returns 4000 and then 4000 + 6000 = 10000
// ms. StageStarted has to run first, because with the initial stamp of 0 the difference would be
// the whole epoch time.
std::int64_t LevelManager::GetLevelTime() {
    m_stageDuration += eng::Time::EpochMs() - m_stageStartTime;
    m_stageStartTime = eng::Time::EpochMs();
    return m_stageDuration;
}

void LevelManager::OnRoundOver(bool hasWon) {
    if (hasWon) {
        GameProgressManager* progress = GameProgressManager::Instance();
        // The result decides between the two endings below. Without a progress manager it is
        // false, and the win counts as a stage win only.
        const bool levelDone = progress && progress->CompleteStage(GetLevelChunkCount(), -1);
        // The progress is on disk before the fight-over flow: a kill from here on never replays the stage.
        ZVCore::Zorvel::Save();
        if (levelDone) {
            ProjectAnalyticsHandler::SendGameOverSchema(LevelCompleteStatus::LEVEL_COMPLETE);
            StartRoutine(LevelComplete());
        } else {
            ProjectAnalyticsHandler::SendGameOverSchema(LevelCompleteStatus::PIP_WIN);
            StartRoutine(ShowFightOverAfterDelay(LevelCompleteStatus::PIP_WIN));
        }
    } else {
        // A failure is reported before FailStage runs, whereas a win is reported after
        // CompleteStage.
        ProjectAnalyticsHandler::SendGameOverSchema(LevelCompleteStatus::PIP_FAIL);
        if (GameProgressManager* progress = GameProgressManager::Instance()) progress->FailStage();
        StartRoutine(ShowFightOverAfterDelay(LevelCompleteStatus::PIP_FAIL));
    }
}

eng::Routine LevelManager::ShowFightOverAfterDelay(LevelCompleteStatus status) {
    co_await eng::WaitRealSeconds(GAME_OVER_DELAY);
    if (GameManager* game = GameManager::Instance()) game->ShowFightOverScreen(status);
}

eng::Routine LevelManager::LevelComplete() {
    co_await eng::WaitRealSeconds(GAME_OVER_DELAY);
    // The castle's cut-scene: its events send the army to the castle and launch the king.
    CameraController* camera = CameraController::Instance();
    CameraDirector* director = camera ? camera->GetCameraDirector() : nullptr;
    // Stays 0 without a camera or director. The cut-scene wait is then skipped and the fight-over
    // screen still appears.
    float duration = 0.0f;
    if (director) {
        // Ends whatever other timeline is still running, so that only the castle's plays.
        director->StopAllTimelines();
        duration = director->PlayTimeLine(CameraDirector::Timeline::CASTLE_END, 0.0f, nullptr);
    }
    if (duration > 0.0f) co_await eng::WaitSeconds(duration);
    if (GameManager* game = GameManager::Instance())
        game->ShowFightOverScreen(LevelCompleteStatus::LEVEL_COMPLETE);
    // Stored before the completed event goes out, because a listener that builds the next level
    // would change both the active theme and m_lastCastleIndex. The next build with this theme
    // then picks the castle after this one.
    ZVCore::Zorvel::SetInt(CASTLE_SEEN_KEY, m_lastCastleIndex, ActiveLevelThemeId());
    ZVGameCore::GameCoreEvents::SendLevelCompletedEvent();
}

void LevelManager::OnPipReset() {
    // The old pawns go first, or the clean-up could take the armies spawned next. Chunks and stage
    // number stay, so the same stage starts over with two full armies.
    DeleteStagePawns();
    SpawnBothArmies(GameProgressManager::CurrentStage());
}

void LevelManager::OnTimelineEvent(int executionOrder) {
    // The other timeline events pass through here without effect.
    if (executionOrder != RESPAWN_FRIENDLIES_ORDER) return;
    const TeamsManager* teams = TeamsManager::Instance();
    // Army 0 is spawned only when none of it is left, so the event cannot put a second one beside
    // the survivors.
    if (teams && !teams->DoesArmyExist(0))
        if (ChunkData* chunk = ClampedChunk(GameProgressManager::CurrentStage())) chunk->SpawnArmy(0);
}

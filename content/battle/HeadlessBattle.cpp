/*
 * Sets up a seeded battle, drives it frame by frame and reports how it went. The constructor does
 * the order-sensitive work: it clears the process-wide statics, seeds the random numbers, creates
 * the engine, gives the managers the friendly army's numbers and the chunk the enemy units, then
 * runs two zero-length frames. Game events write into a heap-held State, to which RunFrame adds
 * the elapsed scaled time and from which Outcome copies. RunUntilOver loops over RunFrame until
 * the battle has calmed down, and BodyHash condenses the bodies' positions into one number for
 * comparing runs.
 */
#include "content/battle/HeadlessBattle.hpp"

#include "content/battle/BattleChunk.hpp"
#include "content/units/CavalryTemplates.hpp"
#include "content/units/SoldierTemplates.hpp"
#include "content/units/WeaponTemplates.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/Object.hpp"
#include "engine/device/Random.hpp"
#include "engine/events/StaticRegistry.hpp"
#include "engine/physics/RigidBody.hpp"
#include "engine/time/Time.hpp"
#include "game/Gameplay/CameraController.hpp"
#include "game/Gameplay/ChunkData.hpp"
#include "game/Gameplay/FormationManager.hpp"
#include "game/Gameplay/GameManager.hpp"
#include "game/Gameplay/GameplayEvents.hpp"
#include "game/Gameplay/LevelManager.hpp"
#include "game/Gameplay/LevelUnitManager.hpp"
#include "game/Gameplay/ProjectUpgradeManager.hpp"
#include "game/Gameplay/TeamsManager.hpp"
#include "game/Gameplay/WeaponManager.hpp"
#include "game/Server/LevelData.hpp"
#include "kit/ZVGameplay/Upgrades/UpgradeManager.hpp"

#include <cmath>
#include <vector>

namespace content {

namespace {

// After the round is over and the time scale is back at 1, the battle runs this much longer so late
// reports (a second round over, a lost death) would show.
constexpr double SETTLE_SECONDS = 0.5;

std::uint64_t Mix(std::uint64_t hash, std::uint64_t value) {
    // FNV-1a over the value's bytes.
    for (int i = 0; i < 8; ++i) {
        // Lowest byte first by shifting, so the result does not depend on the machine's byte
        // order: 0x0102 feeds 0x02, then 0x01, then six zero bytes.
        hash ^= (value >> (8 * i)) & 0xffu;
        hash *= 1099511628211ull;
    }
    return hash;
}

// Joins two records: armed enemies carry it as their slot 1 weapon, and the constructor's
// WeaponTemplate has it as objectID and leads on to SWORD_ID.
constexpr const char* SWORD_TEMPLATE_ID = "wt_sword";

// Enemy units as a level document holds them: template ids, health, strength and the sword's id.
void AddUnits(std::vector<std::shared_ptr<GameRequests::Unit>>& list, const char* templateId, int count,
              const ArmySpec& army, bool armed) {
    for (int i = 0; i < count; ++i) {
        auto unit = std::make_shared<GameRequests::Unit>();
        unit->unit_template_id = templateId;
        unit->health = army.health;
        unit->strength = army.strength;
        if (armed) unit->slot_1_weapon_id = SWORD_TEMPLATE_ID;
        list.push_back(std::move(unit));
    }
}

// The objectID has to equal the unit_template_id AddUnits writes; both come from the same
// TeamsManager client ids.
UnitTemplateScriptable UnitTemplateOf(const char* prefabId) {
    auto unit = std::make_shared<GameRequests::UnitTemplate>();
    unit->objectID = prefabId;
    unit->prefab_id = prefabId;
    unit->name = prefabId;
    return UnitTemplateScriptable{std::move(unit)};
}

// The army's size as the army upgrade's value: its initial value, never growing.
std::shared_ptr<ZVGameplay::UpgradeManager::UpgradeSettings> ArmySizeSettings(int soldiers) {
    auto settings = std::make_shared<ZVGameplay::UpgradeManager::UpgradeSettings>();
    settings->value = std::make_shared<ZVGameplay::UpgradeManager::UpgradeSettings::Value>();
    settings->value->initialValue = static_cast<float>(soldiers);
    return settings;
}

} // namespace

// The event handlers keep this object's raw address, so it must stay in place until the statics
// are reset.
struct HeadlessBattle::State {
    BattleSetup setup;
    std::unique_ptr<eng::Engine> engine;
    BattleOutcome outcome;
    bool started = false;
    double startScaledTime = 0.0;
    eng::EventToken teamMemberDiedToken;
};

HeadlessBattle::HeadlessBattle(const BattleSetup& setup) : m_state(std::make_unique<State>()) {
    State& state = *m_state;
    state.setup = setup;
    eng::ResetAllStatics();
    // Folds the upper half of the seed into the lower, so all 64 bits count. Different seeds can
    // still meet: 0 and 0x100000001 both give 0.
    eng::Random::Seed(static_cast<int>(static_cast<std::uint32_t>(setup.seed ^ (setup.seed >> 32))));
    GameManager::SetLowEndMode(setup.lowEnd);

    eng::EngineOptions options;
    // Read from GameManager, so the low-end mode has to be set before this line.
    options.fixedDeltaTime = GameManager::FixedStep();
    options.epochMs = 0;
    options.utcOffsetSeconds = 0;
    state.engine = std::make_unique<eng::Engine>(std::move(options));
    GameManager::SetLowEndMode(setup.lowEnd);

    RegisterWeaponTemplates();
    RegisterSoldierTemplates();
    RegisterCavalryTemplates();

    GameplayEvents::RoundOver.Subscribe([raw = m_state.get()](bool win) {
        raw->outcome.over = true;
        raw->outcome.win = win;
        ++raw->outcome.roundOverCount;
    });
    state.teamMemberDiedToken =
        GameplayEvents::TeamMemberDied.Subscribe([raw = m_state.get()](std::int32_t team) {
            // Guards the two-element array; deaths reported for other team numbers are not
            // counted.
            if (team == 0 || team == 1) ++raw->outcome.deaths[team];
        });

    BuildBattleManagers();
    if (WeaponManager* weaponManager = WeaponManager::Instance()) {
        weaponManager->SetWeaponList(WeaponRecords());
        auto rung = std::make_shared<WeaponManager::PlayerLevel>();
        rung->weaponOneID = SWORD_ID;
        // The player level holds whole numbers, so fractions are cut off: a health of 100.5
        // becomes 100 here, while enemy units keep the float.
        rung->health = static_cast<std::int64_t>(setup.friendly.health);
        rung->power = static_cast<std::int64_t>(setup.friendly.strength);
        weaponManager->SetPlayerLevels({rung});
    }
    // Friendly numbers take two routes: the soldiers come from this upgrade's value, cavalry and
    // archers from SetRewardedUnits below.
    ZVGameplay::UpgradeManager::Register(ProjectUpgradeManager::ARMY_SIZE,
                                         ArmySizeSettings(setup.friendly.soldiers), false);
    if (FormationManager* formations = FormationManager::Instance())
        formations->SetFormationClientIDs({setup.formation});
    if (TeamsManager* teams = TeamsManager::Instance()) {
        teams->SetRewardedUnits(TeamsManager::CAVALRY_CLIENT_ID, setup.friendly.cavalry);
        teams->SetRewardedUnits(TeamsManager::ARCHER_CLIENT_ID, setup.friendly.archers);
    }
    if (LevelManager* level = LevelManager::Instance()) {
        auto sword = std::make_shared<GameRequests::WeaponTemplate>();
        sword->objectID = SWORD_TEMPLATE_ID;
        sword->prefab_id = SWORD_ID;
        level->SetLevelData({},
                            {UnitTemplateOf(TeamsManager::SOLDIER_CLIENT_ID),
                             UnitTemplateOf(TeamsManager::CAVALRY_CLIENT_ID),
                             UnitTemplateOf(TeamsManager::ARCHER_CLIENT_ID)},
                            {WeaponTemplateScriptable{sword}});
    }

    BattleChunkObjects chunk = BuildBattleChunk();
    std::vector<std::shared_ptr<GameRequests::Unit>> enemies;
    AddUnits(enemies, TeamsManager::SOLDIER_CLIENT_ID, setup.enemy.soldiers, setup.enemy, true);
    AddUnits(enemies, TeamsManager::CAVALRY_CLIENT_ID, setup.enemy.cavalry, setup.enemy, true);
    AddUnits(enemies, TeamsManager::ARCHER_CLIENT_ID, setup.enemy.archers, setup.enemy, false);
    // Must come before the first frame, in which the chunk spawns the armies.
    chunk.chunk->AssignUnits(std::move(enemies));

    // Two frames of no time: the chunk registers and spawns both armies, then the units' first frames.
    state.engine->RunFrame(0.0);
    state.engine->RunFrame(0.0);
    // The level is in place: the camera takes its stage placement from here.
    LevelManager::SendLevelInitialised(GameRequests::Level{});
}

HeadlessBattle::~HeadlessBattle() {
    // The engine goes first, while the hubs and singletons still exist for its objects. Both steps
    // finish before m_state is freed, so no handler outlives the State it writes to.
    m_state->engine.reset();
    eng::ResetAllStatics();
}

void HeadlessBattle::Start() {
    // Makes a second call harmless, so RunUntilOver can follow an explicit Start without raising
    // BattleStart twice or moving the start time.
    if (m_state->started) return;
    m_state->started = true;
    m_state->startScaledTime = eng::Time::ScaledTime();
    GameplayEvents::SendBattleStart();
}

void HeadlessBattle::RunFrame(double dt) {
    m_state->engine->RunFrame(dt);
    if (m_state->started)
        m_state->outcome.simulatedSeconds = eng::Time::ScaledTime() - m_state->startScaledTime;
}

BattleOutcome HeadlessBattle::RunUntilOver(double maxSeconds, double dt) {
    // A dt of zero would never advance frameTime and the loop would not end; negative and NaN
    // values fail this test too.
    if (!(dt > 0.0)) dt = 1.0 / 60.0;
    Start();
    double frameTime = 0.0;
    double settled = 0.0;
    // The limit counts unscaled frame time, so slow motion does not lengthen the run. With
    // maxSeconds at 0 the battle is started but no frame runs.
    while (frameTime < maxSeconds) {
        RunFrame(dt);
        frameTime += dt;
        CameraController* camera = CameraController::ExistingInstance();
        const bool zooming = camera && camera->IsZooming();
        // All three conditions must hold without a break for SETTLE_SECONDS; a new zoom or time
        // scale change restarts the count. With dt 0.25, two calm frames in a row end the loop.
        // Without a camera controller, zooming counts as finished.
        if (m_state->outcome.over && !zooming && eng::Time::TimeScale() == 1.0f) {
            settled += dt;
            if (settled >= SETTLE_SECONDS) break;
        } else {
            settled = 0.0;
        }
    }
    return Outcome();
}

BattleOutcome HeadlessBattle::Outcome() const {
    BattleOutcome outcome = m_state->outcome;
    // Read at the time of the call, unlike the other fields, which events and RunFrame have filled
    // in.
    outcome.timeScale = eng::Time::TimeScale();
    return outcome;
}

std::uint64_t HeadlessBattle::BodyHash() const {
    std::uint64_t hash = 1469598103934665603ull;
    // The hash depends on the order in which bodies are returned as well as on their positions, so
    // equal hashes need the same order. Without bodies the start value comes back.
    for (eng::RigidBody* body : eng::Object::FindAllOfType<eng::RigidBody>(true)) {
        const glm::vec3 p = body->Position();
        for (int axis = 0; axis < 3; ++axis) {
            const double scaled = std::round(static_cast<double>(p[axis]) * 1e4);
            // A coordinate of 1.23456 scales to 12345.6 and enters as 12346. Infinity and NaN
            // enter as 0, since converting them to an integer is undefined.
            const auto value = static_cast<std::int64_t>(std::isfinite(scaled) ? scaled : 0.0);
            hash = Mix(hash, static_cast<std::uint64_t>(value));
        }
    }
    return hash;
}

eng::Engine& HeadlessBattle::GetEngine() {
    return *m_state->engine;
}

int HeadlessBattle::LivingCount(int team) const {
    TeamsManager* teams = TeamsManager::ExistingInstance();
    // Without a TeamsManager the count is 0, the same answer as for a team with nobody left.
    return teams ? teams->TeamLivingCount(team) : 0;
}

const BattleSetup& HeadlessBattle::Setup() const noexcept {
    return m_state->setup;
}

} // namespace content

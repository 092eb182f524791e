/*
 * Builds both armies and tracks them until one has nobody left. A spawn call stores a list of unit
 * records for its team, counts the special units in it, then runs a formation operation per
 * soldier; that operation computes an offset and, depending on m_addingNewMembers, spawns member k
 * or moves the existing one. Riders and archers stand on lines of their own. Records are found by
 * index, so the list order must match the indexes given to the spawn calls. Init must run before
 * SpawnEnemies, which indexes the operation table.
 */
#include "game/Gameplay/TeamsManager.hpp"

// The body's header needs these complete.
#include "engine/animation/Animator.hpp"
#include "engine/audio/AudioSource.hpp"
#include "engine/physics/Puppet.hpp"
#include "engine/physics/RigidBody.hpp"
#include "game/Misc/MeshLook.hpp"
#include "game/UI/UnitHUD.hpp"

#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"
#include "engine/device/Random.hpp"
#include "game/Flocking/Cavalry.hpp"
#include "game/Flocking/FlockAgentPawn.hpp"
#include "game/Flocking/FlockManager.hpp"
#include "game/Gameplay/CameraController.hpp"
#include "game/Gameplay/FormationManager.hpp"
#include "game/Gameplay/FriendlyPlayerManager.hpp"
#include "game/Gameplay/GameProgressManager.hpp"
#include "game/Gameplay/GameplayEvents.hpp"
#include "game/Gameplay/LevelManager.hpp"
#include "game/Gameplay/LevelUnitManager.hpp"
#include "game/Gameplay/ProjectUpgradeManager.hpp"
#include "game/Gameplay/TimelineEventHandler.hpp"
#include "game/Gameplay/WeaponManager.hpp"
#include "game/Gameplay/WeaponScriptable.hpp"
#include "game/Misc/CoroutineHelpers.hpp"
#include "game/Misc/TeamColorPicker.hpp"
#include "kit/ZVCore/Umbrella/CoreAccess.hpp"
#include "kit/ZVCore/Umbrella/HapticsAccess.hpp"
#include "kit/ZVCore/Umbrella/Umbrella.hpp"
#include "kit/ZVCore/Zorvel/Zorvel.hpp"

#include <algorithm>
#include <cmath>

namespace {

constexpr int DELETE_LAST_CHUNK_ORDER = 3;

// Subscribes and stores the matching unsubscribe call, so the two cannot drift apart. The closure
// keeps a reference to the event, which therefore has to outlive the list.
template <class E, class T, class M>
void Listen(std::vector<std::function<void()>>& unsubscribe, E& event, T* owner, M method) {
    event.Subscribe(owner, method);
    unsubscribe.emplace_back([&event, owner, method] { event.Unsubscribe(owner, method); });
}

bool IsSoldierType(std::string_view type) {
    return type == TeamsManager::SOLDIER_CLIENT_ID;
}

bool IsKnownSpecialType(std::string_view type) {
    return type == TeamsManager::CAVALRY_CLIENT_ID || type == TeamsManager::ARCHER_CLIENT_ID;
}

std::string WeaponId(const std::optional<WeaponScriptable::WeaponData>& data) {
    return data ? data->clientID : std::string();
}

// The object a unit template builds around its pawn (the pawn is a direct child of the template root).
eng::Object* UnitRoot(eng::Component& unit) {
    eng::Object* parent = unit.Owner().Parent();
    return parent ? parent : &unit.Owner();
}

} // namespace

TeamsManager::TeamsManager() = default;
TeamsManager::~TeamsManager() = default;

// The operations are added in enum order, so a FormationType's number is also its index in
// m_addTeamMemberFunctions. SpawnEnemies and GetFormationFromClientID rely on that.
void TeamsManager::Init() {
    Listen(m_unsubscribe, GameplayEvents::FormationChanged, this, &TeamsManager::ChangeFormation);
    Listen(m_unsubscribe, TimelineEventHandler::EventCalledFromTimeline, this,
           &TeamsManager::OnTimelineEvent);
    Listen(m_unsubscribe, GameplayEvents::BattleStart, this, &TeamsManager::OnBattleStart);
    m_addTeamMemberFunctions.clear();
    for (int f = 0; f < static_cast<int>(FormationType::NUM_FORMATIONS); ++f) {
        const auto type = static_cast<FormationType>(f);
        m_addTeamMemberFunctions.emplace_back(
            [this, type](int team, int k, int n) { PositionFormationMember(type, team, k, n); });
    }
    for (auto& map : m_specialUnitsPerTeam)
        map.clear();
}

// The events hold a raw pointer to this manager, so the subscriptions must go before it does.
void TeamsManager::OnDestroy() {
    for (auto& unsubscribe : m_unsubscribe)
        unsubscribe();
    m_unsubscribe.clear();
    BaseBehaviour::OnDestroy();
}

// ---- editor values ----

void TeamsManager::SetUnitHUDsParent(eng::Object* parent) {
    m_unitHUDsParent = parent;
}

FormationSpacing TeamsManager::Spacing() const noexcept {
    return FormationSpacing{m_formationPitch, m_maxVerticalFormationLength, m_maxHorizontalFormationWidth};
}

void TeamsManager::SetTeamSpawnPoint(int team, eng::Object* node) {
    if (ValidTeam(team)) m_ragdollSpawnPoints[static_cast<std::size_t>(team)] = node;
}

eng::Object* TeamsManager::GetTeamSpawnPoint(int team) const {
    return ValidTeam(team) ? m_ragdollSpawnPoints[static_cast<std::size_t>(team)].Get() : nullptr;
}

// ---- composition ----

int TeamsManager::RewardedUnits(std::string_view type) const {
    // The saved count is used when the core area exists; otherwise the in-memory copy, which
    // SetRewardedUnits keeps in step, stands in for it.
    if (ZVCore::Umbrella::Core()) return ZVCore::Zorvel::GetInt(NUM_REWARDED_UNITS_KEY, 0, type);
    auto it = m_rewardedUnits.find(type);
    return it == m_rewardedUnits.end() ? 0 : it->second;
}

void TeamsManager::SetRewardedUnits(std::string_view type, int count) {
    // Negative counts are stored as 0.
    count = std::max(count, 0);
    ZVCore::Zorvel::SetInt(NUM_REWARDED_UNITS_KEY, count, type);
    m_rewardedUnits[std::string(type)] = count;
}

// Lists soldiers first, then cavalry, then archers, and the index arithmetic elsewhere depends on
// this order. With 10 weapon sets, 2 riders and 3 archers, soldiers take records 0 to 9, riders 10
// and 11, archers 12 to 14.
std::vector<UnitSpawnData> TeamsManager::SpawnableDataFromWeapons(const WeaponSets& weapons) const {
    LevelUnitManager* units = LevelUnitManager::Instance();
    std::vector<UnitSpawnData> list;
    for (const auto& set : weapons) {
        UnitSpawnData data;
        data.UnitType = SOLDIER_CLIENT_ID;
        if (units) data.UnitPrefab = units->GetUnitPrefab(SOLDIER_CLIENT_ID);
        data.m_enemyWeapon = set;
        list.push_back(std::move(data));
    }
    const int cavalry = RewardedUnits(CAVALRY_CLIENT_ID);
    WeaponManager* weaponManager = WeaponManager::Instance();
    for (int i = 0; i < cavalry; ++i) {
        UnitSpawnData data;
        data.UnitType = CAVALRY_CLIENT_ID;
        if (units) data.UnitPrefab = units->GetUnitPrefab(CAVALRY_CLIENT_ID);
        // Riders all take the current weapon upgrade instead of a set from the list; archer
        // records below carry no weapon set at all.
        if (weaponManager) data.m_enemyWeapon = weaponManager->GetCurrentWeaponUpgrade();
        list.push_back(std::move(data));
    }
    const int archers = RewardedUnits(ARCHER_CLIENT_ID);
    for (int i = 0; i < archers; ++i) {
        UnitSpawnData data;
        data.UnitType = ARCHER_CLIENT_ID;
        if (units) data.UnitPrefab = units->GetUnitPrefab(ARCHER_CLIENT_ID);
        list.push_back(std::move(data));
    }
    return list;
}

// Rebuilds the counts from the stored list, in order of first appearance. The team index is not
// checked here, so callers must pass a valid one.
void TeamsManager::CountSpecialUnits(int team) {
    auto& map = m_specialUnitsPerTeam[static_cast<std::size_t>(team)];
    map.clear();
    for (const UnitSpawnData& record : m_teamsComposition[static_cast<std::size_t>(team)]) {
        // A type that spawns no body is not counted: it could never die.
        if (IsSoldierType(record.UnitType) || !IsKnownSpecialType(record.UnitType)) continue;
        auto it = std::find_if(map.begin(), map.end(),
                               [&](const auto& entry) { return entry.first == record.UnitType; });
        if (it == map.end()) {
            map.emplace_back(record.UnitType, 1);
        } else {
            ++it->second;
        }
    }
}

int TeamsManager::SpecialUnitCount(int team, std::string_view type) const {
    if (!ValidTeam(team)) return 0;
    for (const auto& [name, count] : m_specialUnitsPerTeam[static_cast<std::size_t>(team)])
        if (name == type) return count;
    return 0;
}

// ---- spawning ----

void TeamsManager::SpawnFriendlies(const std::optional<WeaponSets>& weapons) {
    // No weapon list means no change: the previous army, counters and round state stay as they
    // are. An empty list, by contrast, does replace the army.
    if (!weapons) return;
    auto& composition = m_teamsComposition[0];
    composition = SpawnableDataFromWeapons(*weapons);
    m_sizeOfTeams[0] = static_cast<int>(composition.size());
    CountSpecialUnits(0);
    // Makes the formation operation below spawn members instead of moving them.
    m_addingNewMembers = true;
    // Both counters restart at 0 because they grow one by one as units really appear; a failed
    // spawn is then never counted as alive.
    m_livingTeamCount[0] = 0;
    m_formationSoldiers[0] = 0;
    // Allows the next battle to raise its round-over event again.
    m_roundOverCount = 0;

    const int soldierRecords = static_cast<int>(weapons->size());
    ProjectUpgradeManager* upgrades = ProjectUpgradeManager::Instance();
    // More soldiers than weapon sets would spawn special records as formation soldiers.
    const int n = std::min(upgrades ? upgrades->GetArmyNumber() : soldierRecords, soldierRecords);
    FormationManager* formations = FormationManager::Instance();
    // The formation is looked up once, before the loop, so the whole army is placed by the same
    // operation.
    const PositionOperation place =
        FormationOrArrow(formations ? formations->GetCurrentFormationClientID() : std::string());
    for (int k = 0; k < n; ++k)
        place(0, k, n);

    int s = 0;
    // Looping over a copy means a change to the member list during spawning cannot invalidate the
    // iteration.
    const auto map = m_specialUnitsPerTeam[0];
    for (const auto& [type, count] : map) {
        for (int i = 0; i < count; ++i)
            SpawnSpecialPrefab(type, 0, soldierRecords + s + i);
        s += count;
    }
}

// Unlike the friendly list, this one may mix types in any order. Soldiers are therefore counted
// first, so that the formation is sized by soldiers alone.
void TeamsManager::SpawnEnemies(const std::optional<std::vector<UnitSpawnData>>& list) {
    if (!list) return;
    auto& composition = m_teamsComposition[1];
    composition = *list;
    m_sizeOfTeams[1] = static_cast<int>(composition.size());
    CountSpecialUnits(1);
    int soldiers = 0;
    for (const UnitSpawnData& record : composition)
        if (IsSoldierType(record.UnitType)) ++soldiers;
    m_livingTeamCount[1] = 0;
    m_formationSoldiers[1] = 0;
    m_roundOverCount = 0;

    int f = eng::Random::Range(0, static_cast<int>(FormationType::NUM_FORMATIONS));
    // A drawn BOX becomes ARROW, so enemies never line up in a box and ARROW also gets the box's
    // share of draws.
    if (f == static_cast<int>(FormationType::BOX)) f = static_cast<int>(FormationType::ARROW);
    const PositionOperation& place = m_addTeamMemberFunctions[static_cast<std::size_t>(f)];

    // Soldiers take their number among the soldiers, so no two stand on one spot.
    int soldierIndex = 0;
    for (int i = 0; i < static_cast<int>(composition.size()); ++i) {
        const std::string type = composition[static_cast<std::size_t>(i)].UnitType;
        if (IsSoldierType(type)) {
            // Set again for each soldier, because SpawnSpecialPrefab clears it; without this, a
            // soldier listed after a rider would be moved instead of spawned.
            m_addingNewMembers = true;
            place(1, soldierIndex, soldiers);
            ++soldierIndex;
        } else if (IsKnownSpecialType(type)) {
            // Special units pass their place in the full list, which SetPawnData uses to find
            // their record.
            SpawnSpecialPrefab(type, 1, i);
        }
    }
    m_addingNewMembers = false;
}

void TeamsManager::PositionSingleTeamMember(int team, const PositionOperation& operation, int teamSize) {
    if (!ValidTeam(team) || !operation) return;
    // The current soldier count serves as the new member's index, since members are numbered from
    // 0.
    operation(team, m_formationSoldiers[static_cast<std::size_t>(team)], teamSize);
}

// The point where spawning and moving part ways: the same formation maths serves both, and
// m_addingNewMembers decides which one happens.
void TeamsManager::PositionTeamMember(int team, int k, float x, float y, float z) {
    if (!ValidTeam(team)) return;
    if (m_addingNewMembers) {
        SpawnTeamMember(team, k, glm::vec3(x, y, z));
    } else {
        MoveTeamMember(team, k, glm::vec3(x, y, z));
    }
}

// The offset is in the spawn point's local space, so the formation turns with it. Without a spawn
// point the offset is used as a world position.
glm::vec3 TeamsManager::FormationPoint(int team, const glm::vec3& offset) const {
    eng::Object* spawn = GetTeamSpawnPoint(team);
    return spawn ? spawn->GetTransform().TransformPoint(offset) : offset;
}

void TeamsManager::SpawnTeamMember(int team, int k, const glm::vec3& offset) {
    const auto& composition = m_teamsComposition[static_cast<std::size_t>(team)];
    // Member k is the k-th soldier record of the team's list.
    int record = -1;
    // Translates a soldier number into a record index. In a list of soldier, rider, soldier, k = 1
    // finds record 2. If there are fewer than k + 1 soldier records, nothing spawns.
    for (int i = 0, seen = 0; i < static_cast<int>(composition.size()); ++i) {
        if (!IsSoldierType(composition[static_cast<std::size_t>(i)].UnitType)) continue;
        if (seen == k) {
            record = i;
            break;
        }
        ++seen;
    }
    if (record < 0) return;
    const glm::vec3 point = FormationPoint(team, offset);
    // The counts rise only when a pawn was really created. Riders and archers do not add to
    // m_formationSoldiers, as they hold no place in the formation.
    if (SpawnRagdoll(team, record, composition[static_cast<std::size_t>(record)].UnitPrefab, point)) {
        m_livingTeamCount[static_cast<std::size_t>(team)] += 1;
        m_formationSoldiers[static_cast<std::size_t>(team)] += 1;
    }
}

// Here k is a record index, not a soldier number. Returns null when there is no template, when it
// cannot be instantiated, or when the unit has no pawn; in the last case the unit is destroyed
// again.
FlockAgentPawn* TeamsManager::SpawnRagdoll(int team, int k, const eng::Template& prefab,
                                           const glm::vec3& point) {
    eng::Object* spawn = GetTeamSpawnPoint(team);
    const glm::quat rotation = spawn ? spawn->GetTransform().Rotation() : glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    const bool dropIn = m_dropIn;
    // The request is used up at once, so it applies to one spawn even if that spawn fails.
    m_dropIn = false;
    if (!prefab) return nullptr;
    eng::Object* unit = nullptr;
    if (dropIn) {
        // A dropped unit starts without a parent, high above its place; DropIn puts it under the
        // spawn point after landing.
        unit = prefab.Instantiate(nullptr, point + glm::vec3(0.0f, SPAWN_OFFSCREEN_Y_OFFSET, 0.0f), rotation);
    } else {
        unit = prefab.Instantiate(spawn, point, rotation);
    }
    if (!unit) return nullptr;
    FlockAgentPawn* pawn = unit->GetComponentInChildren<FlockAgentPawn>(true);
    if (!pawn) {
        eng::Destroy(unit);
        return nullptr;
    }
    SetPawnData(*pawn, team, k);
    if (dropIn) {
        StartRoutine(DropIn(eng::Handle<eng::Object>(unit), point, team, k));
        pawn->PlayDropAnim();
    }
    return pawn;
}

// The coroutine spans many frames, so it holds a handle and checks it again after the wait: the
// unit may have been destroyed while falling.
eng::Routine TeamsManager::DropIn(eng::Handle<eng::Object> unit, glm::vec3 point, int team, int /*k*/) {
    if (!unit) co_return;
    const glm::vec3 origin = unit->GetTransform().Position();
    co_await CoroutineHelpers::MoveTo(unit, origin, point, DROP_IN_TIME, nullptr, true);
    eng::Object* object = unit.Get();
    if (!object) co_return;
    // Sets the exact landing point before the parent changes, so the unit does not depend on where
    // the movement's last step ended.
    object->GetTransform().SetPosition(point);
    object->SetParent(GetTeamSpawnPoint(team), true);
    SpawnVFX(point);
}

void TeamsManager::SpawnVFX(const glm::vec3& point) {
    if (!m_newUnitVFX) return;
    eng::Object* effect = m_newUnitVFX.Instantiate(nullptr, false);
    if (!effect) return;
    effect->GetTransform().SetPosition(point);
    // The effect is destroyed after a delay, so nothing has to keep track of it.
    eng::Destroy(effect, DESTROY_UNIT_VFX);
}

void TeamsManager::MoveTeamMember(int team, int k, const glm::vec3& offset) {
    FlockManager* flock = FlockManager::Instance();
    FlockAgentPawn* pawn = flock ? flock->GetTeamMember(team, k, false) : nullptr;
    if (!pawn) return;
    const glm::vec3 target = FormationPoint(team, offset);
    // The whole unit moves (its ragdoll stands beside the body), keeping its height.
    const glm::vec3 current = pawn->Owner().GetTransform().Position();
    // The body is kinematic while it is shifted, so physics does not act on the jump; the routine
    // below makes it dynamic again one frame later.
    pawn->SetPawnKinematic(true);
    eng::Transform& root = UnitRoot(*pawn)->GetTransform();
    // The root moves by the pawn's distance to the target, not to the target itself, because the
    // two may stand apart. With the pawn at x = 3, the target at 5 and the root at 2.5, the root
    // goes to 4.5.
    root.SetPosition(root.Position() + glm::vec3(target.x - current.x, 0.0f, target.z - current.z));
    StartRoutine(MakeDynamicNextFrame(eng::Handle<FlockAgentPawn>(pawn)));
}

// Takes a handle because the pawn may be destroyed before the next frame.
eng::Routine TeamsManager::MakeDynamicNextFrame(eng::Handle<FlockAgentPawn> pawn) {
    co_await eng::NextFrame();
    if (FlockAgentPawn* body = pawn.Get()) body->SetPawnKinematic(false);
}

// An index outside the list leaves the record null: the pawn still gets its team, battle centre
// and place in the flock, but no weapon, archer colour or record stats.
void TeamsManager::SetPawnData(FlockAgentPawn& pawn, int team, int k) {
    pawn.SetTeam(team);
    const auto& composition = m_teamsComposition[static_cast<std::size_t>(team)];
    const UnitSpawnData* record = (k >= 0 && k < static_cast<int>(composition.size()))
                                      ? &composition[static_cast<std::size_t>(k)]
                                      : nullptr;
    if (record) {
        // Archers never take a weapon set here, even if their record has one; they are tinted in
        // the team colour instead.
        if (record->m_enemyWeapon && record->UnitType != ARCHER_CLIENT_ID) {
            pawn.AttachWeaponSet(record->m_enemyWeapon);
        } else if (record->UnitType == ARCHER_CLIENT_ID) {
            for (TeamColorPicker* picker : pawn.Owner().GetComponentsInChildren<TeamColorPicker>(true))
                picker->ColorObject(team);
        }
    }
    if (LevelManager* level = LevelManager::ExistingInstance())
        pawn.SetBattleCentre(level->GetPositionOfStage(GameProgressManager::CurrentStage()));
    if (FlockManager* flock = FlockManager::Instance()) flock->AddFlockAgentPawn(&pawn);
    // Health and strength from the record apply to enemies only; friendly pawns keep what their
    // template gives them.
    if (team == 1 && record) {
        // Values that are not positive keep the template's, so no soldier starts dead or harmless.
        if (record->Health > 0.0f) pawn.SetHealth(record->Health);
        if (record->Strength > 0.0f) pawn.SetDamagePower(record->Strength);
    }
}

// ---- special units ----

void TeamsManager::SpawnSpecialPrefab(std::string_view type, int team, int index) {
    m_addingNewMembers = true;
    LevelUnitManager* units = LevelUnitManager::Instance();
    const eng::Template prefab = units ? units->GetUnitPrefab(type) : eng::Template();
    if (type == CAVALRY_CLIENT_ID) {
        SpawnCavalry(team, index, prefab);
    } else if (type == ARCHER_CLIENT_ID) {
        SpawnArcher(team, index, prefab);
    }
    m_addingNewMembers = false;
}

// Gives the two ends of the line on which a special type stands, in world space. There is no line
// without a spawn point or for any other type.
std::optional<std::pair<glm::vec3, glm::vec3>> TeamsManager::GetMinMaxSpawnLine(std::string_view type,
                                                                                int team) const {
    eng::Object* spawn = GetTeamSpawnPoint(team);
    if (!spawn) return std::nullopt;
    const float z0 = spawn->GetTransform().Position().z;
    // The z part of the forward direction mirrors the offsets for teams that face opposite ways.
    const float forwardZ = spawn->GetTransform().Forward().z;
    float z = 0.0f;
    if (type == CAVALRY_CLIENT_ID) {
        z = z0 + CAVALRY_Z_OFFSET * forwardZ;
    } else if (type == ARCHER_CLIENT_ID) {
        // Archers stand behind the spawn point by twice the longest formation. With z0 = 0 and a
        // length of 10, that is z = -20 when facing +z and z = 20 when facing -z.
        z = z0 - 2.0f * static_cast<float>(m_maxVerticalFormationLength) * forwardZ;
    } else {
        return std::nullopt;
    }
    // The line is centred on world x = 0 for team 0 and 0.5 for the other team, not on the spawn
    // point's x. It runs w to either side, so it is 2w long.
    const float o = team == 0 ? 0.0f : 0.5f;
    const float w = static_cast<float>(m_maxHorizontalFormationWidth);
    return std::make_pair(glm::vec3(o - w, CAVALRY_Y_OFFSET, z), glm::vec3(o + w, CAVALRY_Y_OFFSET, z));
}

// Spreads the c units of a type evenly, leaving a gap at both ends. From x = -8 to 8 with 3 units
// the step is 16 / 4 = 4, so they stand at -4, 0 and 4.
glm::vec3 TeamsManager::NewSpecialUnitSpawnPos(int team, int index, std::string_view type) const {
    const auto line = GetMinMaxSpawnLine(type, team);
    if (!line) return FormationPoint(team, glm::vec3(0.0f));
    // At least 1, so the remainder below never divides by zero.
    const int c = std::max(SpecialUnitCount(team, type), 1);
    const float xMin = line->first.x;
    const float xMax = line->second.x;
    // Wraps list indexes onto slots, so c consecutive indexes get c different slots: 12, 13 and 14
    // with c = 3 give 0, 1 and 2. The extra addition keeps a negative index in range, so -1 gives
    // 2.
    const int slot = ((index % c) + c) % c;
    const float x =
        xMin + (std::fabs(xMin - xMax) / static_cast<float>(c + 1)) * static_cast<float>(slot + 1);
    return {x, line->first.y, line->first.z};
}

void TeamsManager::SpawnCavalry(int team, int index, const eng::Template& prefab) {
    if (!prefab) return;
    eng::Object* spawn = GetTeamSpawnPoint(team);
    const glm::quat rotation = spawn ? spawn->GetTransform().Rotation() : glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    eng::Object* unit =
        prefab.Instantiate(spawn, NewSpecialUnitSpawnPos(team, index, CAVALRY_CLIENT_ID), rotation);
    if (!unit) return;
    Cavalry* cavalry = unit->GetComponentInChildren<Cavalry>(true);
    FlockAgentPawn* rider = cavalry ? cavalry->RiderPawn() : nullptr;
    // A mount without its rider is of no use to the battle, so the unit is destroyed before
    // anything is registered or counted.
    if (!cavalry || !rider) {
        eng::Destroy(unit);
        return;
    }
    // The mount joins the flock's cavalry, while its rider joins as an ordinary pawn through
    // SetPawnData. Together they count as one living member.
    if (FlockManager* flock = FlockManager::Instance()) flock->AddCavalry(cavalry);
    SetPawnData(*rider, team, index);
    m_livingTeamCount[static_cast<std::size_t>(team)] += 1;
}

void TeamsManager::SpawnArcher(int team, int index, const eng::Template& prefab) {
    if (!prefab) return;
    eng::Object* spawn = GetTeamSpawnPoint(team);
    const glm::quat rotation = spawn ? spawn->GetTransform().Rotation() : glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    eng::Object* unit =
        prefab.Instantiate(spawn, NewSpecialUnitSpawnPos(team, index, ARCHER_CLIENT_ID), rotation);
    if (!unit) return;
    FlockAgentPawn* archer = unit->GetComponentInChildren<FlockAgentPawn>(true);
    if (!archer) {
        eng::Destroy(unit);
        return;
    }
    // An archer enters the flock twice: in the archer list here, and as a pawn in SetPawnData.
    if (FlockManager* flock = FlockManager::Instance()) flock->AddArcher(archer);
    SetPawnData(*archer, team, index);
    m_livingTeamCount[static_cast<std::size_t>(team)] += 1;
}

// Adds one rewarded unit for good and spawns it now. The count is saved first, because
// SpawnNewSpecialUnit rebuilds the list from the saved counts.
void TeamsManager::AddUnitToFriendlyArmy(std::string_view unitType) {
    ProjectUpgradeManager* upgrades = ProjectUpgradeManager::Instance();
    const int n = upgrades ? upgrades->GetArmyNumber() : 0;
    int index = 0;
    if (unitType == CAVALRY_CLIENT_ID) {
        const int c = RewardedUnits(CAVALRY_CLIENT_ID);
        SetRewardedUnits(CAVALRY_CLIENT_ID, c + 1);
        // Uses the old count c, which is the last cavalry place in the rebuilt list. With 10
        // soldiers and 2 riders the new one is record 12, and archers shift up behind it.
        index = n + c;
    } else if (unitType == ARCHER_CLIENT_ID) {
        const int a = RewardedUnits(ARCHER_CLIENT_ID);
        SetRewardedUnits(ARCHER_CLIENT_ID, a + 1);
        // Archers close the list, so riders are added in: 10 soldiers, 2 riders and 3 archers make
        // the new archer record 15.
        index = n + a + RewardedUnits(CAVALRY_CLIENT_ID);
    } else {
        eng::Log(eng::LogLevel::Error, "TeamsManager",
                 "Type " + std::string(unitType) + " didnt match any known client IDS");
        return;
    }
    SpawnNewSpecialUnit(unitType, 0, index);
}

void TeamsManager::SpawnNewSpecialUnit(std::string_view type, int team, int index) {
    FriendlyPlayerManager* friendly = FriendlyPlayerManager::Instance();
    std::vector<UnitSpawnData> list =
        SpawnableDataFromWeapons(friendly ? friendly->GetFriendlyWeaponSets() : WeaponSets{});
    // The count goes up before the spawn, since the spawn position divides the line by it.
    auto& map = m_specialUnitsPerTeam[static_cast<std::size_t>(team)];
    auto it = std::find_if(map.begin(), map.end(), [&](const auto& entry) { return entry.first == type; });
    if (it == map.end()) {
        map.emplace_back(std::string(type), 1);
    } else {
        ++it->second;
    }
    m_teamsComposition[static_cast<std::size_t>(team)] = std::move(list);
    // Without save data the new record is missing from the list: add it so its pawn data exist.
    auto& composition = m_teamsComposition[static_cast<std::size_t>(team)];
    if (index >= static_cast<int>(composition.size())) {
        LevelUnitManager* units = LevelUnitManager::Instance();
        // Grows the list just far enough for index to be valid; entries added in between keep
        // their default values.
        composition.resize(static_cast<std::size_t>(index) + 1);
        UnitSpawnData& record = composition[static_cast<std::size_t>(index)];
        record.UnitType = std::string(type);
        if (units) record.UnitPrefab = units->GetUnitPrefab(type);
        if (type == CAVALRY_CLIENT_ID)
            if (WeaponManager* weapons = WeaponManager::Instance())
                record.m_enemyWeapon = weapons->GetCurrentWeaponUpgrade();
    }
    SpawnSpecialPrefab(type, team, index);
    // One more unit narrows the spacing, so those already standing must move too: going from 2 to
    // 3 units changes the step from a third to a quarter of the line.
    ReOrderSpecialUnits(type, team);
}

void TeamsManager::ReOrderSpecialUnits(std::string_view type, int team) {
    FlockManager* flock = FlockManager::Instance();
    if (!flock) return;
    const int count = SpecialUnitCount(team, type);
    // Unit i in the flock's order gets slot i. Entries the flock does not have are skipped.
    for (int i = 0; i < count; ++i) {
        const glm::vec3 slot = NewSpecialUnitSpawnPos(team, i, type);
        if (type == CAVALRY_CLIENT_ID) {
            if (Cavalry* cavalry = flock->GetCavalry(team, i))
                cavalry->Owner().GetTransform().SetPosition(slot);
        } else if (type == ARCHER_CLIENT_ID) {
            if (FlockAgentPawn* archer = flock->GetArcher(team, i))
                UnitRoot(*archer)->GetTransform().SetPosition(slot);
        }
    }
}

// ---- growth, formations, weapons ----

TeamsManager::PositionOperation TeamsManager::FormationOrArrow(std::string_view formationId) {
    // Falls back in two steps: an unknown id gives the first registered operation, and an empty
    // table, as before Init, gives a direct arrow operation. The result is therefore always
    // callable.
    PositionOperation operation = GetFormationFromClientID(formationId);
    if (!operation && !m_addTeamMemberFunctions.empty()) operation = m_addTeamMemberFunctions.front();
    if (!operation)
        operation = [this](int team, int k, int n) {
            PositionFormationMember(FormationType::ARROW, team, k, n);
        };
    return operation;
}

void TeamsManager::AddSoldier(int team, bool dropIn) {
    if (!ValidTeam(team)) return;
    FormationManager* formations = FormationManager::Instance();
    const std::string id = formations ? formations->GetCurrentFormationClientID() : std::string();
    m_addingNewMembers = true;
    m_dropIn = dropIn;
    FriendlyPlayerManager* friendly = FriendlyPlayerManager::Instance();
    // Rebuilt first, so that the new soldier's weapon set has a record to be found by.
    m_teamsComposition[0] =
        SpawnableDataFromWeapons(friendly ? friendly->GetFriendlyWeaponSets() : WeaponSets{});
    const int m = m_formationSoldiers[static_cast<std::size_t>(team)];
    // With m soldiers present, the new one is number m in a formation of m + 1: the sixth soldier
    // has k = 5 and n = 6.
    FormationOrArrow(id)(team, m, m + 1);
    // Cleared here as well, because a spawn that stops before SpawnRagdoll would leave the request
    // standing for a later soldier.
    m_dropIn = false;
    m_addingNewMembers = false;
    // The larger size can change the others' places too, so the whole formation is laid out again.
    RepositionTeams(id);
}

// Applies to the friendly team only. Clearing the flag first makes the operation move existing
// members instead of spawning new ones.
void TeamsManager::RepositionTeams(std::string_view formationId) {
    m_addingNewMembers = false;
    const PositionOperation place = FormationOrArrow(formationId);
    const int n = m_formationSoldiers[0];
    for (int k = 0; k < n; ++k)
        place(0, k, n);
}

void TeamsManager::ChangeFormation(std::string_view formationId) {
    RepositionTeams(formationId);
}

void TeamsManager::UpdateWeapons(const WeaponSets& weapons) {
    FlockManager* flock = FlockManager::Instance();
    if (!flock) return;
    // Counts soldiers, not pawns, so riders and archers in between use up no weapon set: for
    // soldier, rider, soldier, the second soldier gets weapons[1]. Soldiers beyond the list keep
    // what they have.
    std::size_t w = 0;
    for (FlockAgentPawn* pawn : flock->GetPawnsInTeam(0)) {
        if (pawn->GetAiType() == AiType::SOLDIER) {
            if (w < weapons.size()) {
                const auto& next = weapons[w];
                const auto& current = pawn->EquippedWeaponSet();
                // A soldier without a set always counts as different. When both sets exist, the
                // ids of both hands decide, so an unchanged soldier does not replay the animation
                // and effect.
                const bool differs = !current || !next ||
                                     WeaponId(current->leftHandWeapon) != WeaponId(next->leftHandWeapon) ||
                                     WeaponId(current->rightHandWeapon) != WeaponId(next->rightHandWeapon);
                if (differs && next) {
                    pawn->AttachWeaponSet(next);
                    pawn->PlayWeaponChangedAnim();
                    TryZoomIn(*pawn);
                    if (m_equipParticleEffect) {
                        if (eng::Object* effect = m_equipParticleEffect.Instantiate(nullptr, false)) {
                            effect->GetTransform().SetPosition(pawn->Owner().GetTransform().Position());
                            eng::Destroy(effect, DESTROY_UNIT_VFX);
                        }
                    }
                }
            }
            ++w;
        } else if (pawn->GetAiType() == AiType::CAVALRY) {
            if (WeaponManager* weaponManager = WeaponManager::Instance())
                pawn->AttachWeaponSet(weaponManager->GetCurrentWeaponUpgrade());
        }
    }
}

void TeamsManager::TryZoomIn(FlockAgentPawn& soldier) {
    ProjectUpgradeManager* upgrades = ProjectUpgradeManager::Instance();
    const int level = upgrades ? upgrades->GetWeaponLevel() : 0;
    // Seen levels are saved, so the camera zooms once per weapon level. When many soldiers change
    // together, the first one triggers the zoom and the rest find the level already listed.
    std::vector<std::int32_t> seen = ZVCore::Zorvel::GetList<std::int32_t>(UPGRADE_ZOOM_IN_KEY);
    if (std::find(seen.begin(), seen.end(), level) != seen.end()) return;
    if (CameraController* camera = CameraController::Instance()) camera->ZoomUpgrade(&soldier.Owner());
    seen.push_back(level);
    ZVCore::Zorvel::SetList<std::int32_t>(UPGRADE_ZOOM_IN_KEY, seen);
}

// ---- counts and round over ----

void TeamsManager::TeamMemberDied(int team) {
    if (!ValidTeam(team)) return;
    // Sent before the count changes, so listeners that read the living count still see the dying
    // member in it.
    GameplayEvents::SendTeamMemberDied(team);
    int& count = m_livingTeamCount[static_cast<std::size_t>(team)];
    // Ignores deaths beyond the counted members, which keeps the count from going negative and the
    // round from ending again.
    if (count <= 0) return;
    count -= 1;
    if (count == 0) {
        // The friendly side wins when the team that has just run out is team 1.
        RaiseRoundOver(team == 1);
        if (team == 1) ZVCore::Zorvel::TriggerHaptics(ZVCore::HapticType::MEDIUM);
    }
}

void TeamsManager::RaiseRoundOver(bool hasWon) {
    // Once per battle, whatever reports arrive late.
    if (m_roundOverCount > 0) return;
    // Raised before the event is sent, so a listener that ends up here again is stopped by the
    // check above.
    ++m_roundOverCount;
    GameplayEvents::SendRoundOver(hasWon);
}

void TeamsManager::OnBattleStart() {
    // The manager is passed as a parameter, not captured: parameters are copied into the
    // coroutine's frame, while captures would be lost with the temporary lambda at the first wait.
    StartRoutine([](TeamsManager* self) -> eng::Routine {
        // After every unit has heard the battle start: a team nobody can die in ends the round at once
        // (an empty enemy list is a won stage, an empty army a lost one).
        co_await eng::NextFrame();
        // Enemies are checked first, so two empty teams count as a win.
        if (self->m_livingTeamCount[1] == 0) {
            self->RaiseRoundOver(true);
        } else if (self->m_livingTeamCount[0] == 0) {
            self->RaiseRoundOver(false);
        }
    }(this));
}

int TeamsManager::TeamLivingCount(int team) const {
    return ValidTeam(team) ? m_livingTeamCount[static_cast<std::size_t>(team)] : 0;
}

bool TeamsManager::IsLastAliveOnTeam(int team) const {
    return TeamLivingCount(team) == 1;
}

// Asks the flock, not the living count, so the answer depends on which pawns are still registered
// there.
bool TeamsManager::DoesArmyExist(int team) const {
    FlockManager* flock = FlockManager::Instance();
    return flock && !flock->GetPawnsInTeam(team).empty();
}

bool TeamsManager::DoesTeamHaveSpecialUnits(int team) const {
    if (!ValidTeam(team)) return false;
    int sum = 0;
    for (const auto& entry : m_specialUnitsPerTeam[static_cast<std::size_t>(team)])
        sum += entry.second;
    return sum > 0;
}

int TeamsManager::FormationSoldierCount(int team) const {
    return ValidTeam(team) ? m_formationSoldiers[static_cast<std::size_t>(team)] : 0;
}

int TeamsManager::SizeOfTeam(int team) const {
    return ValidTeam(team) ? m_sizeOfTeams[static_cast<std::size_t>(team)] : 0;
}

const std::vector<UnitSpawnData>& TeamsManager::TeamComposition(int team) const {
    // The function returns a reference, so the empty list for an invalid team must outlive the
    // call.
    static const std::vector<UnitSpawnData> none;
    return ValidTeam(team) ? m_teamsComposition[static_cast<std::size_t>(team)] : none;
}

glm::vec3 TeamsManager::GetFrontLine(int team) const {
    eng::Object* spawn = GetTeamSpawnPoint(team);
    if (!spawn) return glm::vec3(0.0f);
    // Five units ahead of the spawn point, along the direction it faces.
    return spawn->GetTransform().Position() + 5.0f * spawn->GetTransform().Forward();
}

// ---- cleanup ----

void TeamsManager::GetRefernceToLastChunkPawns() {
    // Remembers the units now in the flock so that DeleteLastChunkPawns can remove just these
    // later, when new ones may have joined. Repeated calls add to the lists.
    FlockManager* flock = FlockManager::Instance();
    if (!flock) return;
    for (int team = 0; team < NUM_TEAMS; ++team) {
        for (FlockAgentPawn* pawn : flock->GetPawnsInTeam(team))
            m_lastChunkPawns.emplace_back(pawn);
        for (Cavalry* cavalry : flock->GetCavalryInTeam(team))
            m_lastChunkCavalry.emplace_back(cavalry);
    }
}

void TeamsManager::DeleteLastChunkPawns() {
    // With no remembered pawns it stops here, before the cavalry list and the flock's special
    // units are touched.
    if (m_lastChunkPawns.empty()) return;
    FlockManager* flock = FlockManager::Instance();
    for (const auto& handle : m_lastChunkPawns) {
        FlockAgentPawn* pawn = handle.Get();
        // A pawn destroyed since it was remembered reads as null and is skipped.
        if (!pawn) continue;
        pawn->DropAllWeapons();
        // Leaves the flock before being destroyed, so the flock is not left holding a dead pawn.
        if (flock) flock->RemoveControlledPawn(pawn);
        eng::Destroy(UnitRoot(*pawn));
    }
    m_lastChunkPawns.clear();
    for (const auto& handle : m_lastChunkCavalry) {
        Cavalry* cavalry = handle.Get();
        if (flock && cavalry) flock->RemoveCavalry(cavalry);
        if (cavalry) eng::Destroy(UnitRoot(*cavalry));
    }
    m_lastChunkCavalry.clear();
    if (flock) flock->ClearSpecialUnits();
}

void TeamsManager::OnTimelineEvent(int executionOrder) {
    if (executionOrder == DELETE_LAST_CHUNK_ORDER) DeleteLastChunkPawns();
}

// ---- registry ----

void TeamsManager::RegisterPawn(FlockAgentPawn* pawn) {
    if (pawn) m_alivePawnsInStage.emplace_back(pawn);
}

// Removes one entry only: a pawn registered twice stays listed once.
void TeamsManager::UnregisterPawn(FlockAgentPawn* pawn) {
    if (!pawn) return;
    const eng::Handle<FlockAgentPawn> handle(pawn);
    auto it = std::find(m_alivePawnsInStage.begin(), m_alivePawnsInStage.end(), handle);
    if (it != m_alivePawnsInStage.end()) m_alivePawnsInStage.erase(it);
}

std::vector<FlockAgentPawn*> TeamsManager::GetAlivePawns() const {
    std::vector<FlockAgentPawn*> out;
    // Handles whose pawn is gone are left out of the result but stay in the list.
    for (const auto& handle : m_alivePawnsInStage)
        if (FlockAgentPawn* pawn = handle.Get()) out.push_back(pawn);
    return out;
}

TeamsManager::FormationType TeamsManager::GetActiveFriendlyFormation() const {
    return m_teamFormations.empty() ? FormationType::ARROW : m_teamFormations.front();
}

UnitHUD* TeamsManager::AddUnitHUD(eng::Object* target, std::string_view name) {
    // Null without a label template, or when the label has no UnitHUD. The HUD is initialised only
    // when one was found.
    if (!m_unitHUDPrefab) return nullptr;
    eng::Object* label = m_unitHUDPrefab.Instantiate(m_unitHUDsParent.Get(), false);
    UnitHUD* hud = label ? label->GetComponentInChildren<UnitHUD>(true) : nullptr;
    if (hud) hud->Init(target, name, true);
    return hud;
}

// ---- formations ----

TeamsManager::PositionOperation TeamsManager::GetFormationFromClientID(std::string_view formationId) {
    const std::optional<FormationType> type = FormationFromClientID(formationId);
    // An empty operation means an unknown id or a table not filled yet; FormationOrArrow replaces
    // it, while other callers must test for it.
    if (!type) return {};
    const auto index = static_cast<std::size_t>(*type);
    if (index >= m_addTeamMemberFunctions.size()) return {};
    return m_addTeamMemberFunctions[index];
}

void TeamsManager::PositionFormationMember(FormationType type, int team, int k, int n) {
    if (!ValidTeam(team)) return;
    // The box sizes its rows by the whole army (n) so members spawned one by one never share a spot.
    const int soldiers = n > 0 ? n : m_formationSoldiers[static_cast<std::size_t>(team)];
    const glm::vec3 offset =
        FormationOffset(type, k, n, Spacing(), soldiers, m_livingTeamCount[static_cast<std::size_t>(team)]);
    // The height offset is always 0, so members stand level with the spawn point in its local
    // space.
    PositionTeamMember(team, k, offset.x, 0.0f, offset.z);
}

// This and the methods below fix the formation type and leave the rest to PositionFormationMember,
// so they too spawn or move according to m_addingNewMembers.
void TeamsManager::PositionArrowMember(int team, int k, int n) {
    PositionFormationMember(FormationType::ARROW, team, k, n);
}
void TeamsManager::PositionBoxMember(int team, int k, int n) {
    PositionFormationMember(FormationType::BOX, team, k, n);
}
void TeamsManager::PositionLineVerticalMember(int team, int k, int n) {
    PositionFormationMember(FormationType::LINE_VERTICAL, team, k, n);
}
void TeamsManager::PositionLineHorizontalMember(int team, int k, int n) {
    PositionFormationMember(FormationType::LINE_HORIZONTAL, team, k, n);
}
void TeamsManager::PositionCircleMember(int team, int k, int n) {
    PositionFormationMember(FormationType::CIRCLE, team, k, n);
}
void TeamsManager::PositionTriangleMember(int team, int k, int n) {
    PositionFormationMember(FormationType::TRIANGLE, team, k, n);
}
void TeamsManager::PositionInverseTriangleMember(int team, int k, int n) {
    PositionFormationMember(FormationType::INVERSE_TRIANGLE, team, k, n);
}
void TeamsManager::PositionWedgeMember(int team, int k, int n) {
    PositionFormationMember(FormationType::WEDGE, team, k, n);
}
void TeamsManager::PositionInverseWedgeMember(int team, int k, int n) {
    PositionFormationMember(FormationType::INVERSE_WEDGE, team, k, n);
}
void TeamsManager::PositionDoubleVerticalMember(int team, int k, int n) {
    PositionFormationMember(FormationType::DOUBLE_VERTICAL, team, k, n);
}

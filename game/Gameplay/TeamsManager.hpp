// The two armies' composition and bookkeeping: spawns the friendly army from the player's weapon sets and
// rewarded units and the enemy army from the stage's unit list, places formations and special-unit
// lines, counts the living and raises the round-over event once a team has nobody left. Needs the
// body, the flock manager, the cavalry, the formation shapes and the level's least forms.
#pragma once

#include "engine/core/Handle.hpp"
#include "engine/routines/Routine.hpp"
#include "engine/scenes/Template.hpp"
#include "game/Gameplay/FormationShapes.hpp"
#include "game/Gameplay/UnitSpawnData.hpp"
#include "kit/ZVCore/Base/MonoSingleton.hpp"

#include <glm/vec3.hpp>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace eng {
// These forward declarations are enough because the header uses the types only through pointers,
// references, handles and shared pointers. Source files that create or call into them need the
// full headers.
class Object;
}

class FlockAgentPawn;
class Cavalry;
class UnitHUD;
class WeaponScriptable;

// Teams are plain int ids that index the per-team arrays below, so one instance holds the state of
// both armies. The class is final and passes itself to the singleton base as the template
// argument.
class TeamsManager final : public ZVCore::MonoSingleton<TeamsManager> {
public:
    using FormationType = ::FormationType;
    // (team, member number, team size)
    using PositionOperation = std::function<void(int, int, int)>;
    using WeaponSets = std::vector<std::shared_ptr<WeaponScriptable>>;

    // Sizes every per-team array and sets the upper bound in ValidTeam. Raising it would leave the
    // {0, 0} initialisers valid, since the extra elements become zero.
    static constexpr int NUM_TEAMS = 2;
    static constexpr int FRIENDLY_TEAM_ID = 0;
    static constexpr float SPAWN_OFFSCREEN_Y_OFFSET = 10.0f;
    static constexpr float DESTROY_UNIT_VFX = 3.0f;
    static constexpr float CAVALRY_Z_OFFSET = 5.0f;
    static constexpr float CAVALRY_Y_OFFSET = 0.5f;
    static constexpr float DROP_IN_TIME = 0.1f;
    // The identifiers are C strings, so == between two of them compares addresses, not text.
    // Compare them through std::string_view, the type the methods below take.
    static constexpr const char* SOLDIER_CLIENT_ID = "soldier";
    static constexpr const char* CAVALRY_CLIENT_ID = "cavalry";
    static constexpr const char* ARCHER_CLIENT_ID = "archer";
    // Saved values (gameplay bucket keys).
    static constexpr const char* NUM_REWARDED_UNITS_KEY = "num_rewarded_units";
    // Part of the saved data format, like the key above: changing the text of either makes values
    // stored under the old key unreachable.
    static constexpr const char* UPGRADE_ZOOM_IN_KEY = "upgrade_zoom_in";

    TeamsManager();
    ~TeamsManager() override;

    // ---- editor-set values ----
    void SetFormationPitch(float pitch) noexcept { m_formationPitch = pitch; }
    // Stored without any check, as are the pitch and the two maximum sizes, so zero or a negative
    // number is kept and handed on as it is.
    void SetBattleRadius(float radius) noexcept { m_battleRadius = radius; }
    void SetMaxVerticalFormationLength(int length) noexcept { m_maxVerticalFormationLength = length; }
    void SetMaxHorizontalFormationWidth(int width) noexcept { m_maxHorizontalFormationWidth = width; }
    // Replaces the whole list, including the default arrow entry. The vector is taken by value and
    // moved in, so a temporary costs no copy. An empty list is accepted and leaves no team with an
    // entry.
    void SetTeamFormations(std::vector<FormationType> formations) {
        m_teamFormations = std::move(formations);
    }
    void SetUnitHUDPrefab(eng::Template prefab) { m_unitHUDPrefab = std::move(prefab); }
    void SetUnitHUDsParent(eng::Object* parent);
    void SetEquipParticleEffect(eng::Template effect) { m_equipParticleEffect = std::move(effect); }
    void SetNewUnitVFX(eng::Template effect) { m_newUnitVFX = std::move(effect); }
    [[nodiscard]] float FormationPitch() const noexcept { return m_formationPitch; }
    [[nodiscard]] FormationSpacing Spacing() const noexcept;

    // ---- spawning ----
    void SetTeamSpawnPoint(int team, eng::Object* node);
    [[nodiscard]] eng::Object* GetTeamSpawnPoint(int team) const;
    // The optional keeps "no weapon sets given" distinct from "an empty list of sets"; test it
    // before reading the value. SpawnEnemies makes the same distinction for its unit list.
    void SpawnFriendlies(const std::optional<WeaponSets>& weapons);
    void SpawnEnemies(const std::optional<std::vector<UnitSpawnData>>& list);
    [[nodiscard]] std::vector<UnitSpawnData> SpawnableDataFromWeapons(const WeaponSets& weapons) const;
    // Saved "num_rewarded_units" per unit type; kept here too while there is no save data (headless).
    [[nodiscard]] int RewardedUnits(std::string_view type) const;
    void SetRewardedUnits(std::string_view type, int count);
    // Called by every position operation: spawns or moves formation member k.
    void PositionTeamMember(int team, int k, float x, float y, float z);
    void PositionSingleTeamMember(int team, const PositionOperation& operation, int teamSize);
    void RepositionTeams(std::string_view formationId);
    void ChangeFormation(std::string_view formationId);
    void AddSoldier(int team, bool dropIn);
    void UpdateWeapons(const WeaponSets& weapons);
    void AddUnitToFriendlyArmy(std::string_view unitType);

    // ---- counts and round over ----
    void TeamMemberDied(int team);
    [[nodiscard]] int TeamLivingCount(int team) const;
    [[nodiscard]] bool IsLastAliveOnTeam(int team) const;
    [[nodiscard]] bool DoesArmyExist(int team) const;
    [[nodiscard]] bool DoesTeamHaveSpecialUnits(int team) const;
    [[nodiscard]] int FormationSoldierCount(int team) const;
    [[nodiscard]] int SizeOfTeam(int team) const;
    // Gives a reference rather than a copy, so iterators and element references taken from it do
    // not survive a change that reallocates the list. Copy it first if the loop body may alter the
    // army.
    [[nodiscard]] const std::vector<UnitSpawnData>& TeamComposition(int team) const;
    [[nodiscard]] int SpecialUnitCount(int team, std::string_view type) const;
    [[nodiscard]] glm::vec3 GetFrontLine(int team) const;
    // Rounds over since the armies were last spawned (0 or 1).
    [[nodiscard]] int RoundOverCount() const noexcept { return m_roundOverCount; }

    // ---- stage cleanup ----
    void GetRefernceToLastChunkPawns();
    void DeleteLastChunkPawns();

    // ---- registry of every body that exists ----
    void RegisterPawn(FlockAgentPawn* pawn);
    void UnregisterPawn(FlockAgentPawn* pawn);
    // Builds a new vector on each call, so a pawn may register or unregister while the caller
    // loops over the result. The raw pointers in it do not track lifetime, so don't keep them
    // across frames.
    [[nodiscard]] std::vector<FlockAgentPawn*> GetAlivePawns() const;
    [[nodiscard]] std::vector<FlockAgentPawn*> GetAllAlivePawns() const { return GetAlivePawns(); }

    [[nodiscard]] FormationType GetActiveFriendlyFormation() const;
    [[nodiscard]] float BattleRadius() const noexcept { return m_battleRadius; }
    UnitHUD* AddUnitHUD(eng::Object* target, std::string_view name);

    // ---- formations ----
    // The position operation of an identifier, or an empty function for an unknown one.
    [[nodiscard]] PositionOperation GetFormationFromClientID(std::string_view formationId);
    // The ten shape methods share the parameters of PositionOperation: team, member number, team
    // size. All three are ints, so the compiler will not notice swapped arguments.
    void PositionArrowMember(int team, int k, int n);
    void PositionBoxMember(int team, int k, int n);
    void PositionLineVerticalMember(int team, int k, int n);
    void PositionLineHorizontalMember(int team, int k, int n);
    void PositionCircleMember(int team, int k, int n);
    void PositionTriangleMember(int team, int k, int n);
    void PositionInverseTriangleMember(int team, int k, int n);
    void PositionWedgeMember(int team, int k, int n);
    void PositionInverseWedgeMember(int team, int k, int n);
    void PositionDoubleVerticalMember(int team, int k, int n);

protected:
    void Init() override;
    void OnDestroy() override;

private:
    // Run this before indexing a per-team array, because operator[] on std::array has no bounds
    // check. With two teams, 0 and 1 pass while -1 and 2 fail.
    [[nodiscard]] static bool ValidTeam(int team) noexcept { return team >= 0 && team < NUM_TEAMS; }
    void PositionFormationMember(FormationType type, int team, int k, int n);
    // Unknown identifiers fall back to the arrow so an army can always be placed.
    [[nodiscard]] PositionOperation FormationOrArrow(std::string_view formationId);
    void SpawnTeamMember(int team, int k, const glm::vec3& offset);
    void MoveTeamMember(int team, int k, const glm::vec3& offset);
    [[nodiscard]] glm::vec3 FormationPoint(int team, const glm::vec3& offset) const;
    FlockAgentPawn* SpawnRagdoll(int team, int k, const eng::Template& prefab, const glm::vec3& point);
    void SpawnVFX(const glm::vec3& point);
    void SetPawnData(FlockAgentPawn& pawn, int team, int k);
    // Returns nothing, so the tally stays in the object. Single units met as cavalry, archer,
    // cavalry give cavalry 2, then archer 1; a std::map would sort archer first and lose that
    // order.
    void CountSpecialUnits(int team);
    void SpawnSpecialPrefab(std::string_view type, int team, int index);
    // An empty optional means there is no line to give, so check it before using the two points.
    [[nodiscard]] std::optional<std::pair<glm::vec3, glm::vec3>> GetMinMaxSpawnLine(std::string_view type,
                                                                                    int team) const;
    [[nodiscard]] glm::vec3 NewSpecialUnitSpawnPos(int team, int index, std::string_view type) const;
    void SpawnCavalry(int team, int index, const eng::Template& prefab);
    void SpawnArcher(int team, int index, const eng::Template& prefab);
    void SpawnNewSpecialUnit(std::string_view type, int team, int index);
    void ReOrderSpecialUnits(std::string_view type, int team);
    void TryZoomIn(FlockAgentPawn& soldier);
    void OnBattleStart();
    void RaiseRoundOver(bool hasWon);
    void OnTimelineEvent(int executionOrder);
    // The arguments are taken by value because the routine can outlive the call that started it,
    // and a reference could dangle. The unit comes as a handle since it may be destroyed during
    // the drop.
    eng::Routine DropIn(eng::Handle<eng::Object> unit, glm::vec3 point, int team, int k);
    // The pawn may be gone by the next frame, so the handle has to be checked again after the
    // wait.
    eng::Routine MakeDynamicNextFrame(eng::Handle<FlockAgentPawn> pawn);

    std::array<eng::Handle<eng::Object>, NUM_TEAMS> m_ragdollSpawnPoints;
    std::array<int, NUM_TEAMS> m_sizeOfTeams{0, 0};
    // Starts with one entry although there are two teams. By default index 0 is valid and index 1
    // is past the end, so check the size before using a team id here.
    std::vector<FormationType> m_teamFormations{FormationType::ARROW};
    eng::Template m_unitHUDPrefab;
    eng::Handle<eng::Object> m_unitHUDsParent;
    float m_formationPitch = 2.0f;
    float m_battleRadius = 5.0f;
    eng::Template m_equipParticleEffect;
    int m_maxVerticalFormationLength = 9;
    int m_maxHorizontalFormationWidth = 7;
    eng::Template m_newUnitVFX;
    // Calling an empty std::function throws std::bad_function_call, and an unknown formation
    // identifier yields an empty one. Test an entry before calling it unless it came from
    // FormationOrArrow.
    std::vector<PositionOperation> m_addTeamMemberFunctions;
    // A position operation carries only team, member number and size, so it cannot be told the
    // mode in its arguments. Mode flags like this one persist between operations until they are
    // set again.
    bool m_addingNewMembers = true;
    bool m_dropIn = false;
    std::array<int, NUM_TEAMS> m_livingTeamCount{0, 0};
    std::array<int, NUM_TEAMS> m_formationSoldiers{0, 0};
    std::array<std::vector<UnitSpawnData>, NUM_TEAMS> m_teamsComposition;
    // Pawns and cavalry need separate lists because the handles are typed by what they refer to.
    std::vector<eng::Handle<FlockAgentPawn>> m_lastChunkPawns;
    std::vector<eng::Handle<Cavalry>> m_lastChunkCavalry;
    std::vector<eng::Handle<FlockAgentPawn>> m_alivePawnsInStage;
    // Per team: unit type -> count, in the order types first appear.
    std::array<std::vector<std::pair<std::string, int>>, NUM_TEAMS> m_specialUnitsPerTeam;
    int m_roundOverCount = 0;
    // The transparent std::less<> lets find take a std::string_view without building a temporary
    // std::string. Inserting still needs an owned string, as the view does not keep its text
    // alive.
    std::map<std::string, int, std::less<>> m_rewardedUnits;

    // Destroying this vector does not call its entries. They have to be run before the object goes
    // away, or a handler bound to it could be called on a destroyed object.
    std::vector<std::function<void()>> m_unsubscribe;
};

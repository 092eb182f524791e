// The body of one soldier: a main rigid body pushed towards the behaviour's target velocity, a ragdoll
// puppet that follows the animated pose, timed pushes on the whole ragdoll, damage and death (with the
// final blow of a team's last soldier), weapons held through joints, an optional unit label. Needs
// eng_physics, eng_animation, the flock and teams managers, the battle camera and the gameplay events.
#pragma once

#include "engine/core/Component.hpp"
#include "engine/core/Handle.hpp"
#include "engine/physics/PhysicsTypes.hpp"
#include "engine/render/Colour.hpp"
#include "engine/render/Material.hpp"
#include "engine/routines/Routine.hpp"
#include "engine/scenes/Template.hpp"
#include "game/Flocking/FlockAIController.hpp"

#include <glm/vec3.hpp>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace eng {
// Forward declarations are enough for the pointers and handles in this header, but a source that
// uses the inline getters needs the full types as well, which is why FlockManager.cpp includes
// them before this file.
class Animator;
class AudioSource;
class Object;
class Puppet;
class RigidBody;
} // namespace eng

class MeshLook;
class Pickupable;
class RandomGoreVFX;
class UnitHUD;
class Weapon;
class WeaponScriptable;

// Scene objects are kept as weak handles, so a pointer got from a getter can be null once its
// object is gone and must be tested at each use. The weapon set is different: it is held through a
// shared pointer and lives at least as long as the body keeps it.
class FlockAgentPawn final : public eng::Component {
public:
    // A body is in exactly one of these states, so a dead soldier stretched on the ground answers
    // false to IsLyingDown(). Code that asks whether a body is able to act has to test both
    // states.
    enum class AgentState : std::int32_t { ACTIVE = 0, LYING_DOWN = 1, DEAD = 2 };

    // The hand numbers are direct indices into m_hands, m_handIsOccupied and m_carriedPickups, so
    // they must stay within 0 to NUM_HANDS - 1. Another hand needs NUM_HANDS raised, which resizes
    // all three arrays together.
    static constexpr int LEFT_HAND = 0;
    static constexpr int RIGHT_HAND = 1;
    static constexpr int NUM_HANDS = 2;

    static constexpr float SPEED_MULTIPLIER = 500.0f;
    static constexpr float MAX_TARGET_DISTANCE = 0.4f;
    static constexpr float MAX_WEIGHT = 1.0f;
    // The resting pin weight that ResetPinWeight() restores. It lies a little under MAX_WEIGHT, so
    // a reset does not bring the puppet to full pinning.
    static constexpr float STANDAR_WEIGHT = 0.9f;
    static constexpr float JUMP_WEIGTH = 0.4f;
    static constexpr float KNOCK_DOWN_WEIGTH = 0.1f;
    // Muscle spring given to the puppet at creation.
    static constexpr float MUSCLE_SPRING = 100.0f;
    // Below this height a standing soldier has fallen off the world.
    static constexpr float FALL_DEATH_HEIGHT = -10.0f;
    // More soldiers than this in a stage switch every body to its second level of detail.
    static constexpr int LOD_SOLDIER_LIMIT = 14;
    static constexpr float FINAL_BLOW_FORCE = 1000.0f;
    static constexpr float FINAL_BLOW_DURATION = 0.01f;
    static constexpr float FINAL_BLOW_FIELD_OF_VIEW = 5.0f;
    static constexpr float GET_UP_TIME = 0.5f;

    // These strings are keys into the animator's own data. Renaming one here without the same
    // change in the animation asset breaks the link, and the compiler cannot notice it.
    static constexpr const char* ATTACK_TRIGGER = "Attack";
    static constexpr const char* ANIM_PARAM_FALL_OVER = "FallOver";
    static constexpr const char* ANIM_PARAM_GETUP = "GetUp";
    static constexpr const char* ANIM_PARAM_CELEBRATE = "Celebrate";
    static constexpr const char* ANIM_PARAM_DROP = "Drop";
    static constexpr const char* ANIM_PARAM_HAS_TARGET = "HasTarget";
    static constexpr const char* ON_HORSE_ANIM_PARAM = "OnHorse";
    static constexpr const char* RUN_HOLDING_WEAPON_BLEND_PARAM = "RunWeaponBlend";
    static constexpr const char* WEAPON_HANDS_BLEND_PARAM = "WeaponHandsBlend";
    static constexpr const char* ATTACK_TYPE_BLEND_PARAM = "AttackBlend";
    static constexpr const char* ATTACK_VARIATION_BLEND_PARAM = "AttackVariationBlend";
    // This is also the only entry of m_runningTransitionLabels until SetRunningTransitionLabels()
    // replaces the list, so a body whose template sets no labels still has one to run with.
    static constexpr const char* DEFAULT_RUNNING_LABEL = "Running4";
    static constexpr const char* WEAPON_CHANGED_STATE = "Soldier-NewWeapon";
    static constexpr const char* RAGDOLL_DEAD_LAYER = "RagdollDead";
    static constexpr const char* WEAPON_TAG = "Weapon";

    FlockAgentPawn();
    ~FlockAgentPawn() override;

    // ---- set by the template ----
    void SetRigidbody(eng::RigidBody* body);
    void SetPuppet(eng::Puppet* puppet);
    void SetAnimator(eng::Animator* animator);
    void SetHands(eng::RigidBody* left, eng::RigidBody* right);
    void SetPelvis(eng::RigidBody* pelvis);
    // Slot 0 belongs to team 0 and slot 1 to team 1. The call only stores the pair:
    // m_bodyMaterial, the material BodyMaterial() reports, does not change here.
    void SetTeamMaterials(const std::array<eng::Material, 2>& materials) noexcept {
        m_teamMaterials = materials;
    }
    void SetDeadMaterial(const eng::Material& material) noexcept { m_deadMaterial = material; }
    // The looks that take the body material and the level of detail (every drawn part of the soldier,
    // each with its full and its low-detail mesh).
    void SetMeshRenderers(const std::vector<MeshLook*>& renderers);
    void SetMaxHealth(float health) noexcept;
    void SetRunningTransitionLabels(std::vector<std::string> labels);
    // Friendly means team 0 and enemy means team 1, as DeathIconColour() reads them. Swapping the
    // arguments swaps the colours of the two sides.
    void SetDeathIconColours(const eng::Colour& friendly, const eng::Colour& enemy) noexcept {
        m_friendlyColour = friendly;
        m_enemyColour = enemy;
    }
    void SetWeaponMaterials(const eng::Material& friendly, const eng::Material& enemy) noexcept {
        m_friendlyWeaponMaterial = friendly;
        m_enemyWeaponMaterial = enemy;
    }
    void SetDeathGoreParticlePicker(RandomGoreVFX* picker);
    void SetShadow(eng::Object* shadow);
    void SetWeaponAudioSource(eng::AudioSource* source);
    // Taken by value and then moved into place, so a caller handing over a temporary pays for no
    // extra copy.
    void SetArrow(eng::Template arrow) { m_arrow = std::move(arrow); }

    // ---- animation ----
    void SetRunningFlag();
    void SetIdlingFlag();
    void SetAttackAnimParams(bool isJumping);
    void PlayAttackAnim();
    void PlayJumpAnim();
    void DoJumpAttack();
    void KnockDown();
    // Starts the get-up routine.
    void GetUp();
    void PlayCelebrateAnim();
    void SetHasTargetParam(bool hasTarget);
    void SetOnHorseFlag(bool flag);
    void PlayDropAnim();
    void PlayWeaponChangedAnim();

    // ---- damage ----
    // True when the target died of it. overrideAttackPower > 0 replaces the body's attack power.
    bool DoDamage(FlockAgentPawn* targetPawn, float overrideAttackPower);
    bool TakeDamage(float attackStrength);
    void Die();

    // ---- actions ----
    void FireArrow(FlockAgentPawn* target);
    // The root's forward axis points at the target node.
    void TurnToTarget(eng::Object* target);

    // ---- weapons ----
    void AttachWeaponSet(const std::shared_ptr<WeaponScriptable>& weaponSet);
    void EquipWeapon(int hand, Weapon* weapon);
    void DropAllWeapons();
    // Every hand holding the pick-up becomes free and empty.
    void ReleaseItem(Pickupable* pickup);

    // ---- set-up by the teams manager and the behaviour ----
    void SetHealth(float health) noexcept;
    void SetAiControllerType(AiType type);
    void ShowState(std::string_view stateName);
    void SetPawnKinematic(bool isKinematic);

    // ---- queries ----
    [[nodiscard]] bool IsDead() const noexcept { return m_agentState == AgentState::DEAD; }
    // FlockManager::IsPawnAvailable() reads this as "already taken" and refuses the body when its
    // caller asks for the check, which spreads attackers over different targets.
    [[nodiscard]] bool IsTarget() const noexcept;
    // Lists the special types by name, whereas FlockManager::GetTeamMember() accepts SOLDIER only.
    // A new AiType would therefore be ordinary here and yet be skipped there, so both places need
    // a look when one is added.
    [[nodiscard]] bool IsSpecialUnit() const noexcept {
        return m_aiType == AiType::CAVALRY || m_aiType == AiType::ARCHER;
    }
    // The target search compares this with its radius using a strict less-than, so a body exactly
    // on the limit counts as outside.
    [[nodiscard]] float DistanceToBattleCentre() const;
    // The node of the puppet's muscle number index; null out of range.
    [[nodiscard]] eng::Object* GetMuscleTransform(int index) const;
    [[nodiscard]] int MuscleCount() const;

    // ---- accessors ----
    void SetTargetVelocity(const glm::vec3& velocity) noexcept { m_targetVelocity = velocity; }
    // The wanted velocity, not the measured one, which is GetVelocity(). The reference follows
    // later calls of SetTargetVelocity(), so copy it if the old value matters.
    [[nodiscard]] const glm::vec3& GetTargetVelocity() const noexcept { return m_targetVelocity; }
    [[nodiscard]] glm::vec3 GetVelocity() const;
    [[nodiscard]] glm::vec3 GetPosition() const;
    [[nodiscard]] int Team() const noexcept { return m_team; }
    // Depends on there being two teams numbered 0 and 1: team 0 gives 1 and team 1 gives 0.
    [[nodiscard]] int OtherTeam() const noexcept { return m_team == 0 ? 1 : 0; }
    // Everything except 1 becomes 0, so SetTeam(2) and SetTeam(-1) both put the body in team 0.
    // This keeps m_team valid as an index into the two team materials. The body material is not
    // touched, so a change of team does not recolour the soldier by itself.
    void SetTeam(int team) noexcept { m_team = team == 1 ? 1 : 0; }
    void SetUnitHUD(UnitHUD* hud);
    [[nodiscard]] UnitHUD* GetUnitHUD() const noexcept;
    void SetBattleCentre(const glm::vec3& centre) noexcept { m_battleCentre = centre; }
    [[nodiscard]] const glm::vec3& BattleCentrePos() const noexcept { return m_battleCentre; }
    // Null until a set is attached. The result refers to the member itself, so copy the shared
    // pointer to hold on to a set that the body may later exchange.
    [[nodiscard]] const std::shared_ptr<WeaponScriptable>& EquippedWeaponSet() const noexcept {
        return m_equippedWeaponSet;
    }
    // 1 when the left-hand weapon of the set is two-handed, else 0.
    [[nodiscard]] int GetWeaponHandedInt() const noexcept;
    [[nodiscard]] float AttackPower() const noexcept { return m_attackPower; }
    void SetDamagePower(float power) noexcept;
    [[nodiscard]] bool IsInvincible() const noexcept { return m_isInvincible; }
    void SetInvincible(bool invincible) noexcept { m_isInvincible = invincible; }
    void SetHunter(FlockAgentPawn* hunter);
    // Only lets go of the reference; nothing is done to the hunter. Afterwards GetHunter() returns
    // null.
    void HunterDied() { m_hunter.Reset(); }
    [[nodiscard]] FlockAgentPawn* GetHunter() const noexcept { return m_hunter.Get(); }
    [[nodiscard]] AiType GetAiType() const noexcept { return m_aiType; }
    [[nodiscard]] bool IsLyingDown() const noexcept { return m_agentState == AgentState::LYING_DOWN; }
    // Only archers are excluded, so a cavalry rider is both a moving soldier and a special unit.
    [[nodiscard]] bool IsMovingSoldier() const noexcept { return m_aiType != AiType::ARCHER; }
    [[nodiscard]] bool HasBeenDeadForAWhile(float duration) const;
    void SetPinWeight(float weight);
    // Returns to the resting weight whatever was set before, for example after a jump at 0.4 or a
    // knock-down at 0.1. No earlier weight is remembered.
    void ResetPinWeight() { SetPinWeight(STANDAR_WEIGHT); }
    [[nodiscard]] eng::Puppet* GetPuppet() const noexcept;
    void ApplyForceToWholeRagdollOverDuration(const glm::vec3& force, float duration);
    // One force on the main body.
    void ApplyForceOverDuration(const glm::vec3& force, eng::ForceMode mode);

    // ---- state (tests, the renderer) ----
    [[nodiscard]] AgentState GetAgentState() const noexcept { return m_agentState; }
    [[nodiscard]] float Health() const noexcept { return m_health; }
    [[nodiscard]] float MaxHealth() const noexcept { return m_maxHealth; }
    [[nodiscard]] float DeathTime() const noexcept { return m_deathTime; }
    [[nodiscard]] eng::RigidBody* GetRigidbody() const noexcept;
    [[nodiscard]] eng::Animator* GetAnimator() const noexcept;
    // The puppet's hips node.
    [[nodiscard]] eng::Object* Hips() const;
    [[nodiscard]] eng::RigidBody* GetHand(int hand) const;
    [[nodiscard]] eng::RigidBody* GetPelvis() const noexcept;
    [[nodiscard]] const eng::Material& BodyMaterial() const noexcept { return m_bodyMaterial; }
    [[nodiscard]] const eng::Material& DeadMaterial() const noexcept { return m_deadMaterial; }
    // Folds the team number in the same way as SetTeam(), so an unexpected number such as 5 reads
    // slot 0 instead of running past the array.
    [[nodiscard]] const eng::Material& TeamMaterial(int team) const noexcept {
        return m_teamMaterials[team == 1 ? 1 : 0];
    }
    [[nodiscard]] const eng::Material& WeaponMaterial(int team) const noexcept {
        return team == 1 ? m_enemyWeaponMaterial : m_friendlyWeaponMaterial;
    }
    // Worked out from m_team at each call, so the answer changes with the team and needs no
    // refresh.
    [[nodiscard]] const eng::Colour& DeathIconColour() const noexcept {
        return m_team == 1 ? m_enemyColour : m_friendlyColour;
    }
    // 0 or 1: the level of detail chosen at the first frame and given to every part's look.
    [[nodiscard]] int LodIndex() const noexcept { return m_lodIndex; }
    [[nodiscard]] const glm::vec3& ForceOverDuration() const noexcept { return m_forceOverDuration; }
    [[nodiscard]] float ForceOverDurationTimer() const noexcept { return m_forceOverDurationTimer; }
    [[nodiscard]] bool HandIsOccupied(int hand) const noexcept;
    [[nodiscard]] Pickupable* CarriedPickup(int hand) const;
    [[nodiscard]] int WeaponBlendInt() const noexcept { return m_weaponBlendInt; }
    [[nodiscard]] const std::string& RunningTransitionLabel() const noexcept {
        return m_myRunningTransitionLabel;
    }
    [[nodiscard]] bool GoreEnabled() const noexcept { return m_goreEnabled; }
    [[nodiscard]] float ArcherMinHitPercentage() const noexcept { return m_archerMinHitPercentage; }
    // The entries are weak handles, so test each one before use; a ragdoll part that has been
    // destroyed leaves an empty entry behind.
    [[nodiscard]] const std::vector<eng::Handle<eng::RigidBody>>& RagdollBodies() const noexcept {
        return m_rigidbodies;
    }
    [[nodiscard]] int DeadLayer() const noexcept { return m_deadLayerRagdoll; }
    [[nodiscard]] const glm::vec3& BodyEulers() const noexcept { return m_bodyEulers; }

protected:
    void OnCreate() override;
    // LodIndex() reads 0 until this has run, whatever the number of soldiers, so code running
    // earlier must not rely on the level of detail.
    void OnFirstFrame() override;
    void OnUpdate() override;
    void OnFixedStep() override;
    void OnDestroy() override;

private:
    // Animator parameter ids, resolved once.
    struct AnimIds {
        // All ids start at 0, which cannot be told apart from a resolved id. Animation calls
        // therefore have to come after the ids are looked up.
        int attack = 0;
        int fallOver = 0;
        int getUp = 0;
        int celebrate = 0;
        int drop = 0;
        int hasTarget = 0;
        int onHorse = 0;
        int runWeaponBlend = 0;
        int weaponHandsBlend = 0;
        int attackBlend = 0;
        int attackVariationBlend = 0;
        int running = 0;
        int weaponChangedState = 0;
    };

    void OnBattleStart();
    void MatchTargetVelocity(float dt);
    void RotateTowardsVelocity(const glm::vec3& velocity);
    void ApplyBodyMaterial(const eng::Material& material);
    void PlayDust();
    void PlayImpactSound();
    // The routine spans several frames, so the soldier can be killed while it waits. State read
    // before a wait must be read again after it, or a dead body could be made active.
    eng::Routine GetUpRoutine();
    [[nodiscard]] eng::Object* FinalBlowZoomTarget() const;

    eng::Handle<eng::RigidBody> m_rigidbody;
    eng::Handle<eng::Animator> m_animator;
    eng::Handle<eng::Puppet> m_puppet;
    std::array<eng::Handle<eng::RigidBody>, NUM_HANDS> m_hands;
    eng::Handle<eng::RigidBody> m_pelvis;
    int m_team = 0;
    std::array<eng::Material, 2> m_teamMaterials{};
    eng::Material m_deadMaterial{};
    // What the body wears now, kept apart from the team and dead materials it can be taken from.
    // Storing new ones there leaves this value as it was.
    eng::Material m_bodyMaterial{};
    std::vector<eng::Handle<MeshLook>> m_meshRenderers;
    int m_lodIndex = 0;
    float m_attackPower = 10.0f;
    float m_maxHealth = 100.0f;
    float m_health = 100.0f;
    glm::vec3 m_targetVelocity{0.0f};
    glm::vec3 m_bodyEulers{0.0f};
    // Kept separately from m_carriedPickups because a destroyed pick-up empties its weak handle
    // but leaves this flag set. The two must be changed together, as ReleaseItem() promises.
    std::array<bool, NUM_HANDS> m_handIsOccupied{false, false};
    std::array<eng::Handle<Pickupable>, NUM_HANDS> m_carriedPickups;
    // The braces make a list with one label in it.
    std::vector<std::string> m_runningTransitionLabels{DEFAULT_RUNNING_LABEL};
    std::string m_myRunningTransitionLabel;
    float m_deathTime = 0.0f;
    eng::Handle<UnitHUD> m_unitHUD;
    glm::vec3 m_battleCentre{0.0f};
    std::shared_ptr<WeaponScriptable> m_equippedWeaponSet;
    int m_weaponBlendInt = 1;
    std::vector<eng::Handle<eng::RigidBody>> m_rigidbodies;
    int m_deadLayerRagdoll = 9;
    bool m_isInvincible = false;
    bool m_goreEnabled = false;
    // Being weak, it also reads as null when the hunter is destroyed without HunterDied() being
    // called.
    eng::Handle<FlockAgentPawn> m_hunter;
    float m_archerMinHitPercentage = 0.0f;
    eng::Colour m_friendlyColour{0.2f, 0.4f, 0.9f, 1.0f};
    eng::Colour m_enemyColour{0.9f, 0.2f, 0.2f, 1.0f};
    eng::Material m_friendlyWeaponMaterial{};
    eng::Material m_enemyWeaponMaterial{};
    eng::Handle<RandomGoreVFX> m_deathGoreParticlePicker;
    eng::Handle<eng::Object> m_shadow;
    eng::Handle<eng::AudioSource> m_weaponAudioSource;
    eng::Template m_arrow;
    // Starts as SOLDIER, so a body whose type was never set counts as a moving soldier and is
    // numbered by GetTeamMember() even without special units.
    AiType m_aiType = AiType::SOLDIER;
    AgentState m_agentState = AgentState::ACTIVE;
    // There is a single force and a single timer, so two overlapping calls of
    // ApplyForceToWholeRagdollOverDuration() cannot each keep their own force and remaining time.
    glm::vec3 m_forceOverDuration{0.0f};
    float m_forceOverDurationTimer = 0.0f;

    AnimIds m_ids;
    bool m_subscribed = false;
    // FlockManager accepts duplicates and removes one entry per call. A body registered twice but
    // removed once would stay in the list and be counted twice until then.
    bool m_registered = false;
};

/*
 * Carries out what others decide for one soldier's body: moving, animating, arming, hurting and
 * killing it. Each frame the target velocity becomes a horizontal push on the main rigid body and
 * a heading for the root, while a timed force on the ragdoll is applied in the fixed step. The
 * agent state gates this: a pawn that is not ACTIVE is braked instead of driven, and DEAD is
 * final. Damage flows from DoDamage through the victim's TakeDamage to Die, which reports the
 * death to the teams manager and the gameplay events. Team, labels and materials must be in place
 * before the first frame, which reads them.
 */
#include "game/Flocking/FlockAgentPawn.hpp"

#include "engine/animation/Animator.hpp"
#include "engine/audio/AudioSource.hpp"
#include "engine/core/Layers.hpp"
#include "engine/core/Object.hpp"
#include "engine/device/Random.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/physics/Puppet.hpp"
#include "engine/physics/RigidBody.hpp"
#include "engine/time/Time.hpp"
#include "game/Flocking/Arrow.hpp"
#include "game/Flocking/FlockManager.hpp"
#include "game/Gameplay/CameraController.hpp"
#include "game/Gameplay/ChunkData.hpp"
#include "game/Gameplay/GameManager.hpp"
#include "game/Gameplay/GameProgressManager.hpp"
#include "game/Gameplay/GameplayEvents.hpp"
#include "game/Gameplay/LevelManager.hpp"
#include "game/Gameplay/ProjectUpgradeManager.hpp"
#include "game/Gameplay/TeamsManager.hpp"
#include "game/Gameplay/Weapon.hpp"
#include "game/Gameplay/WeaponManager.hpp"
#include "game/Gameplay/WeaponScriptable.hpp"
#include "game/Misc/DetachChild.hpp"
#include "game/Misc/DravolkUtils.hpp"
#include "game/Misc/MeshLook.hpp"
#include "game/Misc/RandomGoreVFX.hpp"
#include "game/Misc/TeamColorPicker.hpp"
#include "game/UI/UnitHUD.hpp"
#include "kit/ZVCore/Umbrella/AudioAccess.hpp"
#include "kit/ZVCore/Umbrella/Umbrella.hpp"
#include "kit/ZVCore/Zorvel/Zorvel.hpp"
#include "kit/ZVGameSettings/Game/ArcherSettings.hpp"
#include "kit/ZVGameSettings/Gameplay/GameplaySettings.hpp"

#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

#include <cmath>

namespace {

// Parameter names are hashed once here at compile time. The running flag is missing from this list
// because its name is drawn per pawn in OnFirstFrame.
constexpr int ID_ATTACK = eng::AnimationNameHash(FlockAgentPawn::ATTACK_TRIGGER);
constexpr int ID_FALL_OVER = eng::AnimationNameHash(FlockAgentPawn::ANIM_PARAM_FALL_OVER);
constexpr int ID_GET_UP = eng::AnimationNameHash(FlockAgentPawn::ANIM_PARAM_GETUP);
constexpr int ID_CELEBRATE = eng::AnimationNameHash(FlockAgentPawn::ANIM_PARAM_CELEBRATE);
constexpr int ID_DROP = eng::AnimationNameHash(FlockAgentPawn::ANIM_PARAM_DROP);
constexpr int ID_HAS_TARGET = eng::AnimationNameHash(FlockAgentPawn::ANIM_PARAM_HAS_TARGET);
constexpr int ID_ON_HORSE = eng::AnimationNameHash(FlockAgentPawn::ON_HORSE_ANIM_PARAM);
constexpr int ID_RUN_WEAPON_BLEND = eng::AnimationNameHash(FlockAgentPawn::RUN_HOLDING_WEAPON_BLEND_PARAM);
constexpr int ID_WEAPON_HANDS_BLEND = eng::AnimationNameHash(FlockAgentPawn::WEAPON_HANDS_BLEND_PARAM);
constexpr int ID_ATTACK_BLEND = eng::AnimationNameHash(FlockAgentPawn::ATTACK_TYPE_BLEND_PARAM);
constexpr int ID_ATTACK_VARIATION_BLEND =
    eng::AnimationNameHash(FlockAgentPawn::ATTACK_VARIATION_BLEND_PARAM);
constexpr int ID_WEAPON_CHANGED_STATE = eng::AnimationNameHash(FlockAgentPawn::WEAPON_CHANGED_STATE);

// Death and arrow sounds play once on the sound-effect channel.
constexpr int SOUND_CHANNEL = 2;
// Below this length a vector counts as having no direction, which keeps the divisions and
// normalisations here away from zero.
constexpr float MIN_DIRECTION = 0.00001f;
constexpr float MIN_TURN_SPEED = 0.01f;

// Null while there is no audio service, so callers must test the result before taking a sound
// group from it.
const ZVAudio::AudioSoundList* SoundList() {
    ZVCore::Umbrella::AudioAccess* audio = ZVCore::Umbrella::Audio();
    return audio ? audio->AudioSoundList() : nullptr;
}

// An empty list plays nothing; otherwise the upper bound passed to Range is the list's size, so
// the draw covers indices 0 to size - 1.
void PlayRandomSound(const std::vector<ZVAudio::AudioClipReference>& sounds) {
    if (sounds.empty()) return;
    const int index = eng::Random::Range(0, static_cast<int>(sounds.size()));
    ZVCore::Zorvel::PlayOneShotSFX(&sounds[static_cast<std::size_t>(index)], 1.0f, SOUND_CHANNEL, 1.0f);
}

glm::vec3 Horizontal(const glm::vec3& v) {
    return {v.x, 0.0f, v.z};
}

// Gives a unit vector on the ground plane, or zero when the input is almost vertical or still.
// Example: (3, 7, 4) flattens to (3, 0, 4), length 5, and returns (0.6, 0, 0.8).
glm::vec3 HorizontalDirection(const glm::vec3& v) {
    const glm::vec3 flat = Horizontal(v);
    const float length = glm::length(flat);
    return length > MIN_DIRECTION ? flat / length : glm::vec3(0.0f);
}

} // namespace

FlockAgentPawn::FlockAgentPawn() = default;
FlockAgentPawn::~FlockAgentPawn() = default;

// ---- set-up ----

void FlockAgentPawn::SetRigidbody(eng::RigidBody* body) {
    m_rigidbody = body;
}

void FlockAgentPawn::SetPuppet(eng::Puppet* puppet) {
    m_puppet = puppet;
}

void FlockAgentPawn::SetAnimator(eng::Animator* animator) {
    m_animator = animator;
}

// The left hand comes first; AttachWeaponSet walks its own left, right table with the same index,
// so the two orders must stay equal.
void FlockAgentPawn::SetHands(eng::RigidBody* left, eng::RigidBody* right) {
    m_hands = {eng::Handle<eng::RigidBody>(left), eng::Handle<eng::RigidBody>(right)};
}

void FlockAgentPawn::SetPelvis(eng::RigidBody* pelvis) {
    m_pelvis = pelvis;
}

// Replaces the earlier list and leaves null entries out.
void FlockAgentPawn::SetMeshRenderers(const std::vector<MeshLook*>& renderers) {
    m_meshRenderers.clear();
    for (MeshLook* look : renderers) {
        if (look) m_meshRenderers.emplace_back(look);
    }
}

// Sets the maximum and refills the current health together. Zero, negative and non-finite values
// are ignored.
void FlockAgentPawn::SetMaxHealth(float health) noexcept {
    if (std::isfinite(health) && health > 0.0f) m_maxHealth = m_health = health;
}

// An empty list is refused because OnFirstFrame picks one entry by index and needs at least one.
void FlockAgentPawn::SetRunningTransitionLabels(std::vector<std::string> labels) {
    if (!labels.empty()) m_runningTransitionLabels = std::move(labels);
}

void FlockAgentPawn::SetDeathGoreParticlePicker(RandomGoreVFX* picker) {
    m_deathGoreParticlePicker = picker;
}

void FlockAgentPawn::SetShadow(eng::Object* shadow) {
    m_shadow = shadow;
}

void FlockAgentPawn::SetWeaponAudioSource(eng::AudioSource* source) {
    m_weaponAudioSource = source;
}

// ---- life cycle ----

void FlockAgentPawn::OnCreate() {
    // The two flags set in this method record what really happened, so that OnDestroy undoes only
    // the subscription and the registration that were made.
    GameplayEvents::BattleStart.Subscribe(this, &FlockAgentPawn::OnBattleStart);
    m_subscribed = true;
    if (eng::Puppet* puppet = m_puppet.Get()) puppet->SetMuscleStrength(MUSCLE_SPRING);
    // The shadow object is shown on low-end devices only.
    if (eng::Object* shadow = m_shadow.Get()) shadow->SetActive(GameManager::IsLowEndDevice());
    if (TeamsManager* teams = TeamsManager::Instance()) {
        teams->RegisterPawn(this);
        m_registered = true;
    }
}

void FlockAgentPawn::OnFirstFrame() {
    // Health is filled again here, so a maximum set between creation and the first frame takes
    // full effect.
    m_health = m_maxHealth;
    const int deadLayer = eng::Layers::NameToLayer(RAGDOLL_DEAD_LAYER);
    // A negative layer number means the name is not known to the layer table; the built-in
    // constant then stands in.
    m_deadLayerRagdoll = deadLayer >= 0 ? deadLayer : eng::Layers::RAGDOLL_DEAD;
    const int labels = static_cast<int>(m_runningTransitionLabels.size());
    m_myRunningTransitionLabel =
        m_runningTransitionLabels[static_cast<std::size_t>(eng::Random::Range(0, labels))];
    // Each pawn draws one running flag and keeps its hash. SetRunningFlag and SetIdlingFlag both
    // use this value, so neither does anything meaningful for the chosen animation before this
    // point.
    m_ids.running = eng::AnimationNameHash(m_myRunningTransitionLabel);
    // The team number indexes the material table directly, so it must be valid by the first frame.
    m_bodyMaterial = m_teamMaterials[static_cast<std::size_t>(m_team)];
    ApplyBodyMaterial(m_bodyMaterial);
    SetPinWeight(MAX_WEIGHT);

    m_rigidbodies.clear();
    if (eng::Puppet* puppet = m_puppet.Get()) {
        // Weapon bodies are left out, so the timed force in OnFixedStep acts on the body parts and
        // not on what the soldier carries.
        for (eng::RigidBody* body : puppet->Owner().GetComponentsInChildren<eng::RigidBody>(true)) {
            if (!body->Owner().CompareTag(WEAPON_TAG)) m_rigidbodies.emplace_back(body);
        }
    }
    const auto settings = ZVCore::Zorvel::GetGameSettings();
    const auto* gameplay = settings ? settings->gameplaySettings.get() : nullptr;
    // Without settings the gore effect stays off.
    m_goreEnabled = gameplay && gameplay->goreVFXEnabled;

    // Adds the player's army number and the current stage's enemies; a missing manager or chunk
    // adds nothing. The sum is the size of the whole battle, so it does not depend on which pawn
    // computes it.
    int soldiers = 0;
    if (const ProjectUpgradeManager* upgrades = ProjectUpgradeManager::ExistingInstance())
        soldiers += upgrades->GetArmyNumber();
    if (const LevelManager* level = LevelManager::ExistingInstance()) {
        if (const ChunkData* chunk = level->GetChunkData(GameProgressManager::CurrentStage()))
            soldiers += chunk->NumberOfEnemies();
    }
    // Exactly LOD_SOLDIER_LIMIT soldiers still get level 0; one more switches the meshes to level
    // 1.
    m_lodIndex = soldiers > LOD_SOLDIER_LIMIT ? 1 : 0;
    for (const auto& handle : m_meshRenderers) {
        if (MeshLook* look = handle.Get()) look->SetLodLevel(m_lodIndex);
    }
}

// Archers only have their main body released to physics, soldiers get an active puppet at the
// standing pin weight, and a pawn whose type is CAVALRY is left as it is.
void FlockAgentPawn::OnBattleStart() {
    if (m_aiType == AiType::ARCHER) {
        if (eng::RigidBody* body = m_rigidbody.Get()) body->SetKinematic(false);
    } else if (m_aiType == AiType::SOLDIER) {
        if (eng::Puppet* puppet = m_puppet.Get()) puppet->SetMode(eng::PuppetMode::Active);
        SetPinWeight(STANDAR_WEIGHT);
    }
}

void FlockAgentPawn::OnDestroy() {
    if (UnitHUD* hud = m_unitHUD.Get()) eng::Destroy(&hud->Owner());
    if (m_subscribed) GameplayEvents::BattleStart.Unsubscribe(this, &FlockAgentPawn::OnBattleStart);
    m_subscribed = false;
    if (FlockManager* flock = FlockManager::Instance()) {
        // Archers are taken off the archer list as well as the general list of controlled pawns,
        // so the flock manager is told about both.
        if (m_aiType == AiType::ARCHER) flock->RemoveArcher(this);
        flock->RemoveControlledPawn(this);
    }
    if (m_registered) {
        if (TeamsManager* teams = TeamsManager::ExistingInstance()) teams->UnregisterPawn(this);
    }
    m_registered = false;
}

void FlockAgentPawn::OnUpdate() {
    // Runs in every state, since a lying or dead pawn still has to be braked and kept near its
    // hips. Turning and the fall check below are for ACTIVE pawns only.
    MatchTargetVelocity(eng::Time::DeltaTime());
    if (m_agentState != AgentState::ACTIVE) return;
    RotateTowardsVelocity(m_targetVelocity);
    // A pawn that drops below this height dies like one killed in battle, so its team's count
    // stays right.
    if (GetTransform().Position().y < FALL_DEATH_HEIGHT) Die();
}

void FlockAgentPawn::OnFixedStep() {
    // The force is applied before the timer is reduced, so a positive duration, however short,
    // acts for at least one step. A timer at or below zero means no force.
    if (m_forceOverDurationTimer <= 0.0f) return;
    for (const auto& handle : m_rigidbodies) {
        if (eng::RigidBody* body = handle.Get()) body->AddForce(m_forceOverDuration);
    }
    m_forceOverDurationTimer -= eng::Time::DeltaTime();
}

// ---- movement ----

void FlockAgentPawn::MatchTargetVelocity(float dt) {
    eng::RigidBody* body = m_rigidbody.Get();
    if (!body) return;
    // A pawn that is lying down or dead aims for zero speed, whatever target velocity is still
    // stored.
    glm::vec3 wanted = m_agentState == AgentState::ACTIVE ? Horizontal(m_targetVelocity) : glm::vec3(0.0f);

    const glm::vec3 root = GetTransform().Position();
    if (const eng::Puppet* puppet = m_puppet.Get(); puppet && dt > 0.0f) {
        if (const eng::RigidBody* hips = puppet->Hips()) {
            const glm::vec3 hipsPosition = hips->Position();
            const glm::vec3 drift = Horizontal(root - hipsPosition);
            const float distance = glm::length(drift);
            // When the root has strayed too far from the ragdoll's hips, the wanted velocity is
            // replaced by one that would bring it back to the limit in a single frame. Example
            // with a limit of 1: hips at x = 0 and root at x = 3 give a goal of x = 1, so the
            // wanted velocity is -2 / dt. This also overrides the braking of a fallen pawn.
            if (distance > MAX_TARGET_DISTANCE) {
                const glm::vec3 direction = distance > MIN_DIRECTION ? drift / distance : glm::vec3(0.0f);
                wanted = Horizontal(hipsPosition + MAX_TARGET_DISTANCE * direction - root) / dt;
            }
        }
    }

    // Only the horizontal difference is corrected; vertical speed is left to gravity and
    // collisions.
    const glm::vec3 change = Horizontal(wanted - body->Velocity());
    const glm::vec3 force = change * (SPEED_MULTIPLIER * GameManager::FORCE_MULTIPLIER() * dt);
    const FlockManager* flock = FlockManager::Instance();
    const float threshold = flock ? flock->ForceThreshold() : FlockManager::Tuning{}.forceThreshold;
    // The threshold is compared with the squared length of the force: a threshold of 4 lets
    // through only forces longer than 2. Smaller corrections are dropped.
    if (glm::dot(force, force) <= threshold) return;
    const eng::Puppet* puppet = m_puppet.Get();
    // With an active puppet, or none, the scaled force closes the speed gap gradually. In the
    // other puppet modes the unscaled difference is applied as a velocity change, which reaches
    // the wanted speed at once.
    if (!puppet || puppet->Mode() == eng::PuppetMode::Active) {
        body->AddForce(force);
    } else {
        body->AddForce(change, eng::ForceMode::VelocityChange);
    }
}

void FlockAgentPawn::RotateTowardsVelocity(const glm::vec3& velocity) {
    // Nearly still pawns keep their heading, because the angle of such a small vector would be
    // mostly noise.
    if (glm::length(velocity) < MIN_TURN_SPEED) return;
    // Converts the direction to a yaw where +z is 0 and +x is 90 degrees. For (0, 0, 1), atan2(-1,
    // 0) is -90, plus 90 gives 0; for (1, 0, 0), 0 plus 90 gives 90.
    const float yaw = glm::degrees(std::atan2(-velocity.z, velocity.x)) + 90.0f;
    // The unwound difference is added to the stored yaw instead of overwriting it. There is no
    // turning rate here: the whole difference is applied in one call.
    m_bodyEulers.y += Dravolk::Utils::UnwindAngle(yaw - m_bodyEulers.y);
    GetTransform().SetRotation(eng::EulerToQuat(m_bodyEulers));
}

// Faces the target at once, including any height difference. The stored m_bodyEulers are not
// touched, so the next RotateTowardsVelocity call with enough speed replaces this heading.
void FlockAgentPawn::TurnToTarget(eng::Object* target) {
    if (!target) return;
    const glm::vec3 direction = target->GetTransform().Position() - GetTransform().Position();
    // Both sides are squared lengths. Standing on the target leaves the rotation alone, as a zero
    // vector cannot be normalised.
    if (glm::dot(direction, direction) <= MIN_DIRECTION * MIN_DIRECTION) return;
    GetTransform().SetForward(glm::normalize(direction));
}

// ---- animation ----

void FlockAgentPawn::SetRunningFlag() {
    // Clears the jump blends left by an earlier jump attack before the run starts.
    SetAttackAnimParams(false);
    if (eng::Animator* animator = m_animator.Get()) {
        animator->SetBool(m_ids.running, true);
        animator->SetFloat(ID_RUN_WEAPON_BLEND, static_cast<float>(m_weaponBlendInt));
    }
}

void FlockAgentPawn::SetIdlingFlag() {
    if (eng::Animator* animator = m_animator.Get()) animator->SetBool(m_ids.running, false);
}

// Jump and standing attack share one trigger; these blends tell them apart, 1 for the jump and 0
// for the standing attack. They must therefore be set before the trigger fires.
void FlockAgentPawn::SetAttackAnimParams(bool isJumping) {
    eng::Animator* animator = m_animator.Get();
    if (!animator) return;
    const float attackBlend = isJumping ? 1.0f : 0.0f;
    animator->SetFloat(ID_WEAPON_HANDS_BLEND, static_cast<float>(m_weaponBlendInt));
    animator->SetFloat(ID_ATTACK_BLEND, attackBlend);
    animator->SetFloat(ID_ATTACK_VARIATION_BLEND, attackBlend);
}

void FlockAgentPawn::PlayAttackAnim() {
    SetAttackAnimParams(false);
    if (eng::Animator* animator = m_animator.Get()) animator->SetTrigger(ID_ATTACK);
}

void FlockAgentPawn::PlayJumpAnim() {
    SetAttackAnimParams(true);
    if (eng::Animator* animator = m_animator.Get()) animator->SetTrigger(ID_ATTACK);
}

void FlockAgentPawn::DoJumpAttack() {
    PlayDust();
    SetPinWeight(JUMP_WEIGTH);
    PlayJumpAnim();
}

// Cancels a running timed force and leaves the pawn LYING_DOWN, which makes MatchTargetVelocity
// brake it and stops its turning until GetUpRoutine ends. A dead pawn plays the fall but stays
// DEAD.
void FlockAgentPawn::KnockDown() {
    m_forceOverDurationTimer = 0.0f;
    if (eng::Animator* animator = m_animator.Get()) animator->SetTrigger(ID_FALL_OVER);
    if (m_agentState != AgentState::DEAD) m_agentState = AgentState::LYING_DOWN;
    SetPinWeight(KNOCK_DOWN_WEIGTH);
    if (eng::Puppet* puppet = m_puppet.Get()) puppet->SetMode(eng::PuppetMode::Active);
}

void FlockAgentPawn::GetUp() {
    if (m_agentState == AgentState::DEAD) return;
    StartRoutine(GetUpRoutine());
}

eng::Routine FlockAgentPawn::GetUpRoutine() {
    // The body's position is read once before either transform is written, then given to both, so
    // the root rejoins the place where the body came to rest.
    if (eng::RigidBody* body = m_rigidbody.Get()) {
        const glm::vec3 position = body->Position();
        GetTransform().SetPosition(position);
        body->GetTransform().SetPosition(position);
    }
    if (eng::Animator* animator = m_animator.Get()) animator->SetTrigger(ID_GET_UP);
    const eng::Puppet* puppet = m_puppet.Get();
    // Starts from the puppet's present pin weight, so the blend has no jump at its beginning.
    const float start = puppet ? puppet->PinWeight() : KNOCK_DOWN_WEIGTH;
    float timer = 0.0f;
    while (timer < GET_UP_TIME) {
        timer += eng::Time::DeltaTime();
        // Raises or lowers the weight in a straight line: halfway through GET_UP_TIME it is the
        // mean of the start and STANDAR_WEIGHT. The min keeps a long last frame from overshooting.
        SetPinWeight(start + (STANDAR_WEIGHT - start) * std::min(timer / GET_UP_TIME, 1.0f));
        co_await eng::NextFrame();
    }
    SetPinWeight(STANDAR_WEIGHT);
    // The pawn becomes ACTIVE only now, so it cannot walk or turn while rising. Die stops this
    // routine, and the test keeps DEAD final in any case.
    if (m_agentState != AgentState::DEAD) m_agentState = AgentState::ACTIVE;
}

// A soldier still lying down is made ACTIVE here. The kinematic puppet also sends
// MatchTargetVelocity down its velocity-change branch.
void FlockAgentPawn::PlayCelebrateAnim() {
    if (eng::Animator* animator = m_animator.Get()) animator->SetTrigger(ID_CELEBRATE);
    if (m_agentState == AgentState::DEAD) return;
    m_agentState = AgentState::ACTIVE;
    if (eng::Puppet* puppet = m_puppet.Get()) puppet->SetMode(eng::PuppetMode::Kinematic);
}

void FlockAgentPawn::SetHasTargetParam(bool hasTarget) {
    if (eng::Animator* animator = m_animator.Get()) animator->SetBool(ID_HAS_TARGET, hasTarget);
}

void FlockAgentPawn::SetOnHorseFlag(bool flag) {
    if (eng::Animator* animator = m_animator.Get()) animator->SetBool(ID_ON_HORSE, flag);
}

void FlockAgentPawn::PlayDropAnim() {
    if (eng::Animator* animator = m_animator.Get()) animator->SetTrigger(ID_DROP);
}

void FlockAgentPawn::PlayWeaponChangedAnim() {
    // Playing the state from time 0 restarts it when weapons change again in quick succession.
    if (eng::Animator* animator = m_animator.Get()) animator->Play(ID_WEAPON_CHANGED_STATE, 0, 0.0f);
}

void FlockAgentPawn::PlayDust() {
    if (GameManager::IsLowEndDevice()) return;
    eng::Object* dust = GameManager::GetDustEffect();
    const eng::Object* hips = Hips();
    if (!dust || !hips) return;
    // The effect is moved to the hips before it is switched on, so it does not show at its former
    // place.
    dust->GetTransform().SetPosition(hips->GetTransform().Position());
    dust->SetActive(true);
}

// ---- damage and death ----

bool FlockAgentPawn::DoDamage(FlockAgentPawn* targetPawn, float overrideAttackPower) {
    PlayImpactSound();
    if (!targetPawn) return false;
    const bool useOverride = std::isfinite(overrideAttackPower) && overrideAttackPower > 0.0f;
    return targetPawn->TakeDamage(useOverride ? overrideAttackPower : m_attackPower);
}

void FlockAgentPawn::PlayImpactSound() {
    const WeaponScriptable* set = m_equippedWeaponSet.get();
    if (!set) return;
    // The right-hand weapon is preferred and the left one is used only when the right slot is
    // empty; a right-hand weapon without impact clips is silent.
    const auto& weapon = set->rightHandWeapon ? set->rightHandWeapon : set->leftHandWeapon;
    if (!weapon || weapon->audioClipImpacts.empty()) return;
    eng::AudioSource* source = m_weaponAudioSource.Get();
    if (!source) return;
    const int index = eng::Random::Range(0, static_cast<int>(weapon->audioClipImpacts.size()));
    const eng::AudioClipPtr& clip = weapon->audioClipImpacts[static_cast<std::size_t>(index)];
    if (clip && source->IsActiveAndEnabled()) source->PlayOneShot(clip);
}

// True means the pawn is dead after this call, and also comes back for one that was dead before.
// Example: health 10 and hits of 4 leave 6, then 2, then -2, which is set to 0 and kills. An
// archer dies on the first hit, whatever its strength.
bool FlockAgentPawn::TakeDamage(float attackStrength) {
    // Invalid or negative strengths count as 0, so a hit can never heal.
    const float strength = std::isfinite(attackStrength) && attackStrength > 0.0f ? attackStrength : 0.0f;
    m_health -= strength;
    ZVCore::Zorvel::TriggerHaptics(ZVCore::HapticType::LIGHT);
    if (m_health <= 0.0f || m_aiType == AiType::ARCHER) {
        m_health = 0.0f;
        Die();
        return true;
    }
    return false;
}

// Runs its effects once per pawn: DEAD is set early, and any later call, from a hit or from the
// fall check, returns at the first line.
void FlockAgentPawn::Die() {
    if (m_agentState == AgentState::DEAD) return;
    if (eng::Animator* animator = m_animator.Get()) animator->SetTrigger(ID_FALL_OVER);
    m_agentState = AgentState::DEAD;
    if (eng::Puppet* puppet = m_puppet.Get()) puppet->Kill();
    // Must come before the final-blow branch, which starts a new timed force that this reset would
    // otherwise cancel.
    m_forceOverDurationTimer = 0.0f;

    if (eng::Object* hips = Hips()) {
        // The hips and their direct children move to the dead ragdoll layer, so collisions and
        // queries can tell the corpse from living bodies.
        hips->SetLayer(m_deadLayerRagdoll);
        for (eng::Object* child : hips->Children())
            child->SetLayer(m_deadLayerRagdoll);
    }
    if (m_goreEnabled) {
        if (RandomGoreVFX* gore = m_deathGoreParticlePicker.Get()) gore->PlayRandomVFX();
    }
    if (const ZVAudio::AudioSoundList* sounds = SoundList()) PlayRandomSound(sounds->SoldierDeaths);

    // HasBeenDeadForAWhile measures from this moment, on the same level clock.
    m_deathTime = static_cast<float>(eng::Time::TimeSinceLevelLoad());
    m_bodyMaterial = m_deadMaterial;
    ApplyBodyMaterial(m_bodyMaterial);
    // Ends a GetUpRoutine in progress, which would otherwise go on raising the pin weight of a
    // dead body.
    StopAllRoutines();

    TeamsManager* teams = TeamsManager::ExistingInstance();
    // Has to be asked before this death is reported, while the team's count still includes the
    // pawn.
    if (teams && teams->IsLastAliveOnTeam(m_team)) {
        GameplayEvents::SendFinalBlow();
        glm::vec3 push(0.0f);
        // The last body is pushed the way its pelvis is already moving. Without a pelvis, or with
        // one nearly at rest, the direction is zero and so is the force.
        if (const eng::RigidBody* pelvis = m_pelvis.Get()) push = HorizontalDirection(pelvis->Velocity());
        ApplyForceToWholeRagdollOverDuration(push * (FINAL_BLOW_FORCE * GameManager::FORCE_MULTIPLIER()),
                                             FINAL_BLOW_DURATION);
        // The team number is copied and the manager looked up again inside the callback, so the
        // report holds no pointer to this pawn.
        const int team = m_team;
        // The death is counted once the zoom ends, even if this body is gone by then.
        auto report = [team] {
            if (TeamsManager* manager = TeamsManager::ExistingInstance()) manager->TeamMemberDied(team);
        };
        if (CameraController* camera = CameraController::Instance()) {
            camera->ZoomBattleCamOnTarget(FinalBlowZoomTarget(), FINAL_BLOW_FIELD_OF_VIEW, report);
        } else {
            // Without a camera there is no zoom to wait for, so the death is counted immediately.
            report();
        }
    } else {
        if (teams) teams->TeamMemberDied(m_team);
        GameManager::DisplayDeathIcon(&Owner(), true, DeathIconColour(), nullptr);
    }
    // Sent for both branches. For the final blow with a camera, listeners may hear this before the
    // teams manager has counted the death.
    GameplayEvents::SendPawnDied(*this);
}

// Prefers the first child of the puppet's object and falls back to the pawn's own object, so the
// zoom gets a valid target either way.
eng::Object* FlockAgentPawn::FinalBlowZoomTarget() const {
    const eng::Puppet* puppet = m_puppet.Get();
    if (!puppet) return &Owner();
    eng::Object* first = puppet->Owner().GetChild(0);
    return first ? first : &Owner();
}

// ---- archers ----

void FlockAgentPawn::FireArrow(FlockAgentPawn* target) {
    const float roll = eng::Random::Range(0.0f, 100.0f);
    if (const ZVAudio::AudioSoundList* sounds = SoundList()) PlayRandomSound(sounds->ArrowLetLoose);
    if (!target || !m_arrow) return;
    const eng::RigidBody* hand = m_hands[LEFT_HAND].Get();
    // The arrow starts at the left hand, or at the pawn's root when that hand is absent.
    const glm::vec3 from = hand ? hand->Position() : GetTransform().Position();
    eng::Object* arrowObject = m_arrow.Instantiate(nullptr, from, glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    if (!arrowObject) return;
    Arrow* arrow = arrowObject->GetComponentInChildren<Arrow>();
    if (!arrow) return;
    // The outcome is settled at launch, not in flight: with a percentage of 70, a roll of 42.5
    // passes true and a roll of 88 passes false.
    arrow->MoveToTarget(this, target, roll <= m_archerMinHitPercentage);
}

// ---- weapons ----

void FlockAgentPawn::AttachWeaponSet(const std::shared_ptr<WeaponScriptable>& weaponSet) {
    // The present values are the fallback when a manager is missing. Setting them again still
    // refills a team 0 pawn to full health.
    float power = m_attackPower;
    float health = m_maxHealth;
    if (const ProjectUpgradeManager* upgrades = ProjectUpgradeManager::Instance()) {
        const int level = upgrades->GetWeaponLevel();
        if (const WeaponManager* weapons = WeaponManager::Instance()) {
            power = weapons->GetPower(level);
            health = weapons->GetHealth(level);
        }
    }
    m_equippedWeaponSet = weaponSet;
    // Two-handedness is read from the left-hand slot alone; a two-handed weapon in the right slot
    // gives 0.
    m_weaponBlendInt = weaponSet && weaponSet->leftHandWeapon && weaponSet->leftHandWeapon->twoHanded ? 1 : 0;
    if (eng::Animator* animator = m_animator.Get())
        animator->SetFloat(ID_WEAPON_HANDS_BLEND, static_cast<float>(m_weaponBlendInt));
    // Only team 0 takes power and health from the weapon level; the other team keeps what was set
    // for it elsewhere.
    if (m_team == 0) {
        SetDamagePower(power);
        SetHealth(health);
    }
    // Old weapons must go first, because EquipWeapon refuses an occupied hand. A null set
    // therefore just disarms the pawn.
    DropAllWeapons();
    if (!weaponSet) return;
    const std::optional<WeaponScriptable::WeaponData>* hands[NUM_HANDS] = {&weaponSet->leftHandWeapon,
                                                                           &weaponSet->rightHandWeapon};
    for (int hand = 0; hand < NUM_HANDS; ++hand) {
        const auto& data = *hands[hand];
        eng::RigidBody* handBody = m_hands[static_cast<std::size_t>(hand)].Get();
        if (!data || !data->weaponObject || !handBody) continue;
        const eng::Transform& handTransform = handBody->GetTransform();
        eng::Object* copy =
            data->weaponObject.Instantiate(nullptr, handTransform.Position(), handTransform.Rotation());
        if (!copy) continue;
        Weapon* weapon = copy->GetComponent<Weapon>();
        // A copy without a Weapon component is destroyed, so it does not stay behind in the scene.
        if (!weapon) {
            eng::Destroy(copy);
            continue;
        }
        // The copy was placed at the hand's pose without a parent; attaching it with the world
        // pose kept leaves it there.
        copy->SetParent(&handBody->Owner(), true);
        weapon->Init();
        EquipWeapon(hand, weapon);
    }
}

// Does nothing for a bad index, a null weapon or an occupied hand, so the caller must free the
// hand first.
void FlockAgentPawn::EquipWeapon(int hand, Weapon* weapon) {
    if (hand < 0 || hand >= NUM_HANDS || !weapon) return;
    const auto index = static_cast<std::size_t>(hand);
    if (m_handIsOccupied[index]) return;
    m_handIsOccupied[index] = true;
    // A weapon carried at the pelvis is attached there, yet still takes up the slot of the given
    // hand.
    eng::RigidBody* holder = weapon->PelvisCarried() ? m_pelvis.Get() : m_hands[index].Get();
    if (holder) {
        weapon->Owner().GetTransform().SetPositionAndRotation(holder->GetTransform().Position(),
                                                              holder->GetTransform().Rotation());
    }
    weapon->AttachTo(holder, this);
    m_carriedPickups[index] = weapon;
    if (!weapon->ChangeColour()) return;
    const eng::Material& material = WeaponMaterial(m_team);
    for (eng::Object* child : weapon->Owner().Children()) {
        if (MeshLook* look = child->GetComponent<MeshLook>()) look->SetSharedMaterial(material);
    }
    // A mesh held by DetachChild is coloured separately, as the loop over the weapon's direct
    // children may not reach it.
    if (const DetachChild* detach = weapon->Owner().GetComponent<DetachChild>()) {
        if (MeshLook* look = detach->GetChildMeshRenderer()) look->SetSharedMaterial(material);
    }
}

void FlockAgentPawn::DropAllWeapons() {
    for (std::size_t hand = 0; hand < NUM_HANDS; ++hand) {
        if (!m_handIsOccupied[hand]) continue;
        if (Pickupable* pickup = m_carriedPickups[hand].Get()) {
            // The slot of a living pickup is not cleared here; ReleaseItem does that. Only a slot
            // whose pickup no longer exists is cleaned up directly below.
            pickup->Drop();
        } else {
            m_handIsOccupied[hand] = false;
            m_carriedPickups[hand].Reset();
        }
    }
}

void FlockAgentPawn::ReleaseItem(Pickupable* pickup) {
    // A null argument would match a slot whose pickup is gone, so it is turned away first.
    if (!pickup) return;
    for (std::size_t hand = 0; hand < NUM_HANDS; ++hand) {
        // Both hands are checked without stopping at the first match, so a pickup recorded twice
        // frees both slots.
        if (m_carriedPickups[hand].Get() == pickup) {
            m_handIsOccupied[hand] = false;
            m_carriedPickups[hand].Reset();
        }
    }
}

bool FlockAgentPawn::HandIsOccupied(int hand) const noexcept {
    return hand >= 0 && hand < NUM_HANDS && m_handIsOccupied[static_cast<std::size_t>(hand)];
}

Pickupable* FlockAgentPawn::CarriedPickup(int hand) const {
    return hand >= 0 && hand < NUM_HANDS ? m_carriedPickups[static_cast<std::size_t>(hand)].Get() : nullptr;
}

// Works the value out from the equipped set with the same rule as AttachWeaponSet; keep the two in
// step.
int FlockAgentPawn::GetWeaponHandedInt() const noexcept {
    const WeaponScriptable* set = m_equippedWeaponSet.get();
    return set && set->leftHandWeapon && set->leftHandWeapon->twoHanded ? 1 : 0;
}

// ---- set-up by others ----

void FlockAgentPawn::SetHealth(float health) noexcept {
    // Settings or level data without a health keep the template's.
    if (std::isfinite(health) && health > 0.0f) m_maxHealth = m_health = health;
}

// Invalid or non-positive values keep the present power, as SetHealth does for health.
void FlockAgentPawn::SetDamagePower(float power) noexcept {
    if (std::isfinite(power) && power > 0.0f) m_attackPower = power;
}

// The type steers the battle start, the clean-up and the one-hit death of archers. For an archer
// the hit percentage is read as well; missing settings keep the old value, and a non-finite one
// becomes 0.
void FlockAgentPawn::SetAiControllerType(AiType type) {
    m_aiType = type;
    if (type != AiType::ARCHER) return;
    const auto settings = ZVCore::Zorvel::GetGameSettings();
    const auto* gameplay = settings ? settings->gameplaySettings.get() : nullptr;
    if (gameplay && gameplay->archerSettings) {
        const float percent = gameplay->archerSettings->archerHitPercentage;
        m_archerMinHitPercentage = std::isfinite(percent) ? percent : 0.0f;
    }
}

void FlockAgentPawn::ShowState(std::string_view stateName) {
    UnitHUD* hud = m_unitHUD.Get();
    if (!hud) return;
    const FlockManager* flock = FlockManager::Instance();
    if (!stateName.empty() && flock && flock->ShowUnitHUDs()) {
        // The text is set only when it differs, so repeating the same state costs no label update.
        if (hud->GetName() != stateName) hud->SetName(stateName);
    } else {
        hud->Owner().SetActive(false);
    }
}

void FlockAgentPawn::SetPawnKinematic(bool isKinematic) {
    if (eng::RigidBody* body = m_rigidbody.Get()) body->SetKinematic(isKinematic);
}

void FlockAgentPawn::SetUnitHUD(UnitHUD* hud) {
    m_unitHUD = hud;
}

void FlockAgentPawn::SetHunter(FlockAgentPawn* hunter) {
    m_hunter = hunter;
}

// ---- queries ----

bool FlockAgentPawn::IsTarget() const noexcept {
    const FlockAgentPawn* hunter = m_hunter.Get();
    return hunter && !hunter->IsDead();
}

// Height is ignored: at an offset of (3, 5, 4) from the centre the distance is 5.
float FlockAgentPawn::DistanceToBattleCentre() const {
    return glm::length(Horizontal(GetTransform().Position() - m_battleCentre));
}

eng::Object* FlockAgentPawn::GetMuscleTransform(int index) const {
    eng::Puppet* puppet = m_puppet.Get();
    if (!puppet) return nullptr;
    const eng::PuppetMuscle* muscle = puppet->MuscleAt(index);
    const eng::RigidBody* body = muscle ? muscle->body.Get() : nullptr;
    return body ? &body->Owner() : nullptr;
}

int FlockAgentPawn::MuscleCount() const {
    const eng::Puppet* puppet = m_puppet.Get();
    return puppet ? puppet->MuscleCount() : 0;
}

eng::Object* FlockAgentPawn::Hips() const {
    const eng::Puppet* puppet = m_puppet.Get();
    const eng::RigidBody* hips = puppet ? puppet->Hips() : nullptr;
    return hips ? &hips->Owner() : nullptr;
}

UnitHUD* FlockAgentPawn::GetUnitHUD() const noexcept {
    return m_unitHUD.Get();
}

eng::Puppet* FlockAgentPawn::GetPuppet() const noexcept {
    return m_puppet.Get();
}

eng::RigidBody* FlockAgentPawn::GetRigidbody() const noexcept {
    return m_rigidbody.Get();
}

eng::Animator* FlockAgentPawn::GetAnimator() const noexcept {
    return m_animator.Get();
}

eng::RigidBody* FlockAgentPawn::GetPelvis() const noexcept {
    return m_pelvis.Get();
}

eng::RigidBody* FlockAgentPawn::GetHand(int hand) const {
    return hand >= 0 && hand < NUM_HANDS ? m_hands[static_cast<std::size_t>(hand)].Get() : nullptr;
}

glm::vec3 FlockAgentPawn::GetVelocity() const {
    const eng::RigidBody* body = m_rigidbody.Get();
    return body ? body->Velocity() : glm::vec3(0.0f);
}

// Gives the physics body's position, which may differ from the root's transform; the root is used
// only when there is no body.
glm::vec3 FlockAgentPawn::GetPosition() const {
    const eng::RigidBody* body = m_rigidbody.Get();
    return body ? body->Position() : GetTransform().Position();
}

bool FlockAgentPawn::HasBeenDeadForAWhile(float duration) const {
    // The comparison is strict: for a death at 10 s and a duration of 1, 11.0 s is still false and
    // 11.5 s is true. A living pawn gives false.
    return IsDead() && eng::Time::TimeSinceLevelLoad() - static_cast<double>(m_deathTime) > duration;
}

void FlockAgentPawn::SetPinWeight(float weight) {
    if (eng::Puppet* puppet = m_puppet.Get()) puppet->SetPinWeight(weight);
}

// Stores a force that OnFixedStep applies to every collected body part, replacing one still
// running. A non-finite force is ignored and leaves the earlier one in place; a non-finite
// duration switches the force off.
void FlockAgentPawn::ApplyForceToWholeRagdollOverDuration(const glm::vec3& force, float duration) {
    if (!std::isfinite(force.x) || !std::isfinite(force.y) || !std::isfinite(force.z)) return;
    m_forceOverDuration = force;
    m_forceOverDurationTimer = std::isfinite(duration) ? duration : 0.0f;
}

// Applies the force once to the main body and keeps no timer, so a lasting push needs repeated
// calls.
void FlockAgentPawn::ApplyForceOverDuration(const glm::vec3& force, eng::ForceMode mode) {
    if (eng::RigidBody* body = m_rigidbody.Get()) body->AddForce(force, mode);
}

void FlockAgentPawn::ApplyBodyMaterial(const eng::Material& material) {
    for (const auto& handle : m_meshRenderers) {
        if (MeshLook* look = handle.Get()) look->SetSharedMaterial(material);
    }
}

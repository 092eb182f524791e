/*
 * Builds the king as a scene object: a kinematic root with a capsule and an animator, and a
 * ragdoll whose muscles aim for poses computed from sine waves. The animator decides just which
 * state plays and at what time; KingPoseSource turns that into joint angles through PoseOfState,
 * and WriteKeyPose turns the angles into muscle targets. BuildController reads the same STATES
 * table, so a state's name, length and pose stay together. BuildKing has to add the body, animator
 * and particles before FindKingParts collects them for the King component.
 */
#include "content/units/KingTemplates.hpp"

#include "content/units/SoldierPoses.hpp"
#include "content/units/SoldierTemplates.hpp"
#include "engine/animation/Animator.hpp"
#include "engine/animation/AnimatorController.hpp"
#include "engine/core/Object.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/physics/HumanoidPuppet.hpp"
#include "engine/physics/Puppet.hpp"
#include "engine/physics/RigidBody.hpp"
#include "engine/scenes/Templates.hpp"
#include "game/Flocking/King.hpp"
#include "game/Misc/MeshLook.hpp"

#include <glm/gtc/constants.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace content {

namespace {

using B = eng::HumanoidBone;

const eng::Material ROBE{{0.42f, 0.12f, 0.52f, 1.0f}};
const eng::Material SKIN{{0.93f, 0.78f, 0.64f, 1.0f}};
const eng::Material BOOTS{{0.22f, 0.15f, 0.10f, 1.0f}};
const eng::Material GOLD{{0.95f, 0.78f, 0.20f, 1.0f}};
const eng::Material DUST{{0.80f, 0.74f, 0.62f, 0.7f}, true, false};

// A sine over a state's normalised time. The looping states need a whole number of cycles: the
// wave is then 0 at both time 0 and time 1, so the pose doesn't jump where the loop restarts.
float Wave(float time, float cycles = 1.0f) {
    return std::sin(glm::two_pi<float>() * time * cycles);
}

// ---- the key poses ----

// Standing tall, chest out, feet a little apart; the chest breathes once per pass.
KeyPose Stance(float time) {
    KeyPose pose;
    // The head tips against the chest: at time 0.25 the spine is at -1.5 degrees and the head at
    // -6, at 0.75 they are at -4.5 and -4.
    const float breath = Wave(time);
    pose.Angle(B::Spine) = {-3.0f + 1.5f * breath, 0.0f, 0.0f};
    pose.Angle(B::Head) = {-5.0f - breath, 0.0f, 0.0f};
    pose.Angle(B::ThighLeft) = {-2.0f, 0.0f, -6.0f};
    pose.Angle(B::ThighRight) = {-2.0f, 0.0f, 6.0f};
    pose.Angle(B::ShinLeft) = {4.0f, 0.0f, 0.0f};
    pose.Angle(B::ShinRight) = {4.0f, 0.0f, 0.0f};
    return pose;
}

// Arms folded across the chest, looking slowly about.
KeyPose ArmsCrossed(float time) {
    KeyPose pose = Stance(time);
    // Replaces the yaw alone, so the nod that Stance gave the head with the breath stays.
    pose.Angle(B::Head).y = 12.0f * Wave(time);
    pose.Angle(B::UpperArmLeft) = {-35.0f, 0.0f, 8.0f};
    pose.Angle(B::ForearmLeft) = {-110.0f, 10.0f, 0.0f};
    pose.Angle(B::UpperArmRight) = {-30.0f, 0.0f, -8.0f};
    pose.Angle(B::ForearmRight) = {-115.0f, -10.0f, 0.0f};
    return pose;
}

// One hand on the hip, the other raised high and waving to the crowd.
KeyPose Waving(float time) {
    KeyPose pose = Stance(time);
    // Two waves per pass, so each takes 0.6 of the state's length of 1.2. The forearm swings
    // between -115 and -45 degrees.
    const float wave = Wave(time, 2.0f);
    pose.Angle(B::Spine).z = -4.0f;
    pose.Angle(B::Head) = {-8.0f, 10.0f, 0.0f};
    pose.Angle(B::UpperArmRight) = {-40.0f, 0.0f, 85.0f};
    pose.Angle(B::ForearmRight) = {-80.0f + 35.0f * wave, 0.0f, 0.0f};
    pose.Angle(B::HandRight) = {0.0f, 0.0f, 20.0f * wave};
    pose.Angle(B::UpperArmLeft) = {10.0f, 0.0f, -40.0f};
    pose.Angle(B::ForearmLeft) = {-95.0f, 0.0f, 0.0f};
    return pose;
}

// Leaning over the battlements, shaking a fist at the army below.
KeyPose FistShake(float time) {
    KeyPose pose = Stance(time);
    // One value drives the spine, upper arm and forearm, so they shake in step: at 1 they are at
    // 15, -85 and -65 degrees.
    const float shake = Wave(time, 3.0f);
    pose.Angle(B::Spine) = {12.0f + 3.0f * shake, -10.0f, 0.0f};
    pose.Angle(B::Head) = {-14.0f, 8.0f, 0.0f};
    pose.Angle(B::UpperArmRight) = {-95.0f + 10.0f * shake, 0.0f, 12.0f};
    pose.Angle(B::ForearmRight) = {-95.0f + 30.0f * shake, 0.0f, 0.0f};
    pose.Angle(B::HandRight) = {-40.0f, 0.0f, 0.0f};
    pose.Angle(B::UpperArmLeft) = {20.0f, 0.0f, -12.0f};
    pose.Angle(B::ForearmLeft) = {-30.0f, 0.0f, 0.0f};
    pose.Angle(B::ThighLeft) = {-18.0f, 0.0f, -6.0f};
    pose.Angle(B::ShinLeft) = {22.0f, 0.0f, 0.0f};
    pose.hipsOffset = {0.0f, -0.02f, 0.0f};
    return pose;
}

// Arms flailing overhead out of step, head darting about, feet stamping on the spot.
KeyPose Panic(float time) {
    KeyPose pose;
    const float phase = glm::two_pi<float>() * time;
    // Sine and cosine are a quarter of a pass apart, so when one forearm is bent furthest, at -80
    // degrees, the other is at -40.
    const float swing = std::sin(phase);
    const float sway = std::cos(phase);
    pose.Angle(B::Spine) = {-10.0f + 8.0f * std::sin(2.0f * phase), 15.0f * swing, 0.0f};
    pose.Angle(B::Head) = {-15.0f, -30.0f * swing, 10.0f * sway};
    pose.Angle(B::UpperArmLeft) = {-90.0f + 40.0f * swing, 0.0f, -60.0f - 25.0f * sway};
    pose.Angle(B::UpperArmRight) = {-90.0f - 40.0f * swing, 0.0f, 60.0f - 25.0f * sway};
    pose.Angle(B::ForearmLeft) = {-40.0f - 40.0f * std::abs(swing), 0.0f, 0.0f};
    pose.Angle(B::ForearmRight) = {-40.0f - 40.0f * std::abs(sway), 0.0f, 0.0f};
    // Each leg takes one half of the sine, so the two are never lifted together. At time 0.25 the
    // left thigh is at -30 and its shin at 50 while the right leg is down; at 0.75 it is the other
    // way round.
    const float liftLeft = std::max(0.0f, swing);
    const float liftRight = std::max(0.0f, -swing);
    pose.Angle(B::ThighLeft) = {-30.0f * liftLeft, 0.0f, -5.0f};
    pose.Angle(B::ThighRight) = {-30.0f * liftRight, 0.0f, 5.0f};
    pose.Angle(B::ShinLeft) = {50.0f * liftLeft, 0.0f, 0.0f};
    pose.Angle(B::ShinRight) = {50.0f * liftRight, 0.0f, 0.0f};
    // The hips sink with the lifted leg, from -0.02 with both feet down to -0.05 at the top of a
    // step.
    pose.hipsOffset = {0.0f, -0.02f - 0.03f * std::max(liftLeft, liftRight), 0.0f};
    return pose;
}

// ---- states ----

using PoseFn = KeyPose (*)(float);

// One animator state and the function that poses it. The hash, worked out from the name at compile
// time, is the key for PoseOfState.
struct StateRow {
    const char* name;
    float length;
    PoseFn pose;
    int hash;
};

// Every state loops; the idles in IdleAnim order.
constexpr std::array<StateRow, 4> STATES{{
    {KING_STATE_IDLE_ARMS_CROSSED, 3.0f, &ArmsCrossed, eng::AnimationNameHash(KING_STATE_IDLE_ARMS_CROSSED)},
    {KING_STATE_IDLE_WAVE, 1.2f, &Waving, eng::AnimationNameHash(KING_STATE_IDLE_WAVE)},
    {KING_STATE_IDLE_FIST_SHAKE, 0.9f, &FistShake, eng::AnimationNameHash(KING_STATE_IDLE_FIST_SHAKE)},
    {KING_STATE_PANIC, 0.5f, &Panic, eng::AnimationNameHash(KING_STATE_PANIC)},
}};
// BuildController takes the first three rows as the idles by index, so a new idle goes before the
// panic row and the count has to grow with it.
static_assert(KING_IDLE_ANIM_COUNT == 3);

KeyPose PoseOfState(int hash, float time) {
    for (const StateRow& row : STATES) {
        if (row.hash == hash) return row.pose(time);
    }
    // A hash outside the table gets the plain stance, so there is a pose for whatever state is
    // asked for.
    return Stance(time);
}

// Turns the table into looping states and links the idles to each other, six transitions in all.
// The panic gets no way in, so it has to be played by name.
std::shared_ptr<const eng::AnimatorController> BuildController() {
    auto controller = std::make_shared<eng::AnimatorController>();
    for (const StateRow& row : STATES) {
        eng::StateSpec state;
        state.name = row.name;
        state.length = row.length;
        state.loop = true;
        controller->AddState(std::move(state));
    }
    // Has to agree with the parameter's start value of 0: with another idle as the default, the
    // condition for leaving it would hold from the start.
    controller->SetDefaultState(KING_STATE_IDLE_ARMS_CROSSED);
    controller->AddInt(KING_IDLE_ANIM_PARAM, 0);
    // The idles follow IdleAnim among themselves only: the panic, once played, keeps going.
    for (int from = 0; from < KING_IDLE_ANIM_COUNT; ++from) {
        for (int to = 0; to < KING_IDLE_ANIM_COUNT; ++to) {
            if (from == to) continue;
            eng::TransitionSpec transition;
            transition.destination = STATES[static_cast<std::size_t>(to)].name;
            // The value is the row's index: IdleAnim 2 takes the king from either of the other
            // idles to the fist shake.
            transition.conditions = {
                {KING_IDLE_ANIM_PARAM, eng::ConditionMode::EqualTo, static_cast<float>(to)}};
            transition.fadeSeconds = 0.3f;
            controller->AddTransition(STATES[static_cast<std::size_t>(from)].name, std::move(transition));
        }
    }
    return controller;
}

// Makes the callback that fills the puppet's targets. It keeps a handle and not the reference,
// because the callback is stored in the puppet and may be called when the animator is gone.
eng::Puppet::PoseSource KingPoseSource(eng::Animator& animator) {
    return [handle = eng::Handle<eng::Animator>(animator)](const eng::Puppet& puppet, eng::PuppetPose& pose) {
        const eng::Animator* animator = handle.Get();
        // The key pose is indexed by bone, so a puppet with another number of targets is left as
        // it is, as is one without an animator.
        if (!animator || pose.targets.size() != HUMANOID_BONES) return;
        if (const std::optional<KeyPose> key = AnimatorKeyPose(*animator, &PoseOfState))
            WriteKeyPose(*key, puppet, pose);
    };
}

const eng::Material& MaterialOf(B bone) {
    switch (bone) {
    case B::Head:
    case B::HandLeft:
    case B::HandRight:
        return SKIN;
    case B::ShinLeft:
    case B::ShinRight:
    case B::FootLeft:
    case B::FootRight:
        return BOOTS;
    default:
        return ROBE;
    }
}

// A look sized like the part's collider (unit meshes: box and sphere 1, capsule 1 x 2 x 1).
void AddPartLook(eng::Object& part, const eng::Material& material) {
    // A part with none of the three colliders gets no look.
    if (const auto* box = part.GetComponent<eng::BoxCollider>()) {
        part.AddComponent<MeshLook>(eng::PrimitiveMesh::Box, box->Size(), material);
    } else if (const auto* sphere = part.GetComponent<eng::SphereCollider>()) {
        part.AddComponent<MeshLook>(eng::PrimitiveMesh::Sphere, glm::vec3(2.0f * sphere->Radius()), material);
    } else if (const auto* capsule = part.GetComponent<eng::CapsuleCollider>()) {
        glm::vec3 size(2.0f * capsule->Radius());
        size[capsule->Axis()] = capsule->Height();
        // The capsule mesh stands along y and the look isn't turned, so a capsule lying along x or
        // z is shown as a box of the same extents.
        if (capsule->Axis() != 1) {
            part.AddComponent<MeshLook>(eng::PrimitiveMesh::Box, size, material);
        } else {
            // The mesh is already 2 tall, so the scale is half the height: a height of 0.4 gives
            // 0.2.
            size.y = 0.5f * capsule->Height();
            part.AddComponent<MeshLook>(eng::PrimitiveMesh::Capsule, size, material);
        }
    }
}

void AddLaunchParticles(eng::Object& root) {
    eng::Object& particles = eng::Object::Create(KING_PARTICLE_OBJECT, &root);
    const std::array<glm::vec3, 5> puffs = {glm::vec3(0.0f, 0.15f, 0.0f), glm::vec3(0.35f, 0.1f, 0.2f),
                                            glm::vec3(-0.35f, 0.1f, 0.2f), glm::vec3(0.2f, 0.2f, -0.3f),
                                            glm::vec3(-0.2f, 0.2f, -0.3f)};
    for (const glm::vec3& puff : puffs) {
        eng::Object& part = eng::Object::Create("Puff", &particles);
        part.GetTransform().SetLocalPosition(puff);
        part.AddComponent<MeshLook>(eng::PrimitiveMesh::Sphere, glm::vec3(0.3f), DUST);
    }
    // Switching off the parent hides the puffs together, and switching that one object on shows
    // them.
    particles.SetActive(false);
}

} // namespace

// Built on the first call and then shared between kings. It is const, so what differs from king to
// king has to live in their animators.
std::shared_ptr<const eng::AnimatorController> KingAnimatorController() {
    static const std::shared_ptr<const eng::AnimatorController> controller = BuildController();
    return controller;
}

// The ragdoll comes first, because the root body takes over the ignore group of its hips and the
// pose source is set on it.
eng::Object& BuildKing() {
    eng::Object& root = eng::Object::Create("King");

    eng::HumanoidSpec spec;
    spec.height = KING_HEIGHT;
    spec.mass = KING_RAGDOLL_MASS;
    eng::Puppet& puppet = eng::BuildHumanoidPuppet(root, spec);

    // The root body holds the king on the castle until the launch; its capsule only ever meets the
    // ground and the soldiers' capsules, never a ragdoll.
    UseSoldierPawnLayer(root);
    eng::RigidBody& body = root.AddComponent<eng::RigidBody>(KING_ROOT_MASS);
    body.SetKinematic(true);
    if (eng::RigidBody* hips = puppet.Hips()) body.SetIgnoreGroup(hips->IgnoreGroup());
    eng::CapsuleCollider& capsule = root.AddComponent<eng::CapsuleCollider>(0.3f, KING_HEIGHT, 1);
    // Raised by half the height, 0.95, so the capsule reaches from the root's origin up to 1.9.
    capsule.SetCentre({0.0f, 0.5f * KING_HEIGHT, 0.0f});

    eng::Animator& animator = root.AddComponent<eng::Animator>(KingAnimatorController());
    puppet.SetPoseSource(KingPoseSource(animator));

    // Muscles come in bone order.
    const auto muscles = puppet.Muscles();
    for (std::size_t i = 0; i < muscles.size() && i < HUMANOID_BONES; ++i) {
        eng::RigidBody* part = muscles[i].body.Get();
        if (!part) continue;
        const auto bone = static_cast<B>(i);
        AddPartLook(part->Owner(), MaterialOf(bone));
        if (bone == B::Head) {
            // A child of the head's body, so the crown follows the head wherever the ragdoll goes.
            eng::Object& crown = eng::Object::Create("Crown", &part->Owner());
            crown.GetTransform().SetLocalPosition({0.0f, 0.13f, 0.0f});
            crown.AddComponent<MeshLook>(eng::PrimitiveMesh::Cylinder, glm::vec3(0.2f, 0.06f, 0.2f), GOLD);
        }
    }

    AddLaunchParticles(root);

    // Has to follow the steps above: a part not added yet would come back null and be handed to
    // the king like that.
    const KingParts parts = FindKingParts(root);
    King& king = root.AddComponent<King>();
    king.m_puppetMaster = parts.puppet;
    king.m_rigidBody = parts.rootBody;
    king.m_animator = parts.animator;
    king.m_particleObject = parts.particleObject;
    king.m_puppetMasterHips = parts.hips;
    king.m_timeBetweenAnims = KING_TIME_BETWEEN_IDLES;
    return root;
}

// Looks up each part by itself, so a missing one leaves the others filled in; just the hips depend
// on the puppet.
KingParts FindKingParts(eng::Object& root) {
    KingParts parts;
    parts.puppet = root.GetComponentInChildren<eng::Puppet>(true);
    parts.rootBody = root.GetComponent<eng::RigidBody>();
    parts.animator = root.GetComponent<eng::Animator>();
    parts.particleObject = root.FindChild(KING_PARTICLE_OBJECT);
    parts.hips = parts.puppet ? parts.puppet->Hips() : nullptr;
    return parts;
}

void RegisterKingTemplate() {
    eng::Templates::Register(KING_TEMPLATE, []() -> eng::Object& { return BuildKing(); });
}

} // namespace content

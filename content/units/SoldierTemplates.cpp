/*
 * Builds the soldier and the archer as object trees in code and registers those builders under the
 * template paths. BuildSoldier starts from the physics: the ragdoll first, then the capsule body,
 * the animator that supplies the ragdoll's poses, the looks sized from the finished colliders, and
 * last the pawn and its controller, which are handed pointers to the earlier pieces. The order
 * matters, since the looks need the ragdoll's bodies and the bow needs the hands the pawn was
 * given. The archer flag changes the main body, the AI type, the arrow and the bow; the rest is
 * shared.
 */
#include "content/units/SoldierTemplates.hpp"

#include "content/units/CavalryTemplates.hpp"
#include "content/units/SoldierPoses.hpp"
#include "content/units/WeaponTemplates.hpp"
#include "engine/animation/Animator.hpp"
#include "engine/audio/AudioSource.hpp"
#include "engine/core/Layers.hpp"
#include "engine/core/Object.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/physics/HumanoidPuppet.hpp"
#include "engine/physics/Physics.hpp"
#include "engine/physics/Puppet.hpp"
#include "engine/physics/RigidBody.hpp"
#include "engine/scenes/Templates.hpp"
#include "game/Effects/FootStepPlayer.hpp"
#include "game/Flocking/FlockAIController.hpp"
#include "game/Flocking/FlockAgentPawn.hpp"
#include "game/Misc/MeshLook.hpp"
#include "game/Misc/RandomGoreVFX.hpp"
#include "game/Misc/TeamColorPicker.hpp"

#include <array>
#include <utility>
#include <vector>

namespace content {

namespace {

// The two side colours feed the body materials, the death icon and the archer's bow, so a change
// here recolours all of them together.
const eng::Colour FRIENDLY{0.20f, 0.42f, 0.90f, 1.0f};
const eng::Colour ENEMY{0.88f, 0.22f, 0.18f, 1.0f};
const eng::Material FRIENDLY_BODY{FRIENDLY};
const eng::Material ENEMY_BODY{ENEMY};
const eng::Material DEAD_BODY{{0.35f, 0.33f, 0.32f, 1.0f}};
const eng::Material FRIENDLY_WEAPON{{0.75f, 0.80f, 0.95f, 1.0f}};
const eng::Material ENEMY_WEAPON{{0.90f, 0.72f, 0.65f, 1.0f}};
const eng::Material BLOOD{{0.55f, 0.02f, 0.02f, 1.0f}, true, false};
const eng::Material SHADOW{{0.0f, 0.0f, 0.0f, 0.45f}, true, false};

using Bone = eng::HumanoidBone;
// Bones left out keep the weight the puppet builder gave them. The count is part of the type:
// raising it without adding an entry would leave a pair for bone zero with weight 0, which would
// unpin that bone.
const std::array<std::pair<Bone, float>, 13> LIMB_PIN_WEIGHTS{{
    {Bone::Head, 0.6f},
    {Bone::UpperArmLeft, 0.7f},
    {Bone::UpperArmRight, 0.7f},
    {Bone::ForearmLeft, 0.5f},
    {Bone::ForearmRight, 0.5f},
    {Bone::HandLeft, 0.4f},
    {Bone::HandRight, 0.4f},
    {Bone::ThighLeft, 0.8f},
    {Bone::ThighRight, 0.8f},
    {Bone::ShinLeft, 0.7f},
    {Bone::ShinRight, 0.7f},
    {Bone::FootLeft, 0.5f},
    {Bone::FootRight, 0.5f},
}};

// A look sized like the body part's collider (unit meshes: box and sphere 1, capsule 1 x 2 x 1).
MeshLook& AddPartLook(eng::Object& part) {
    // The first collider found decides the look, so a part with several kinds is drawn from just
    // one of them.
    if (const auto* box = part.GetComponent<eng::BoxCollider>())
        return part.AddComponent<MeshLook>(eng::PrimitiveMesh::Box, box->Size(), FRIENDLY_BODY);
    if (const auto* sphere = part.GetComponent<eng::SphereCollider>())
        return part.AddComponent<MeshLook>(eng::PrimitiveMesh::Sphere, glm::vec3(2.0f * sphere->Radius()),
                                           FRIENDLY_BODY);
    if (const auto* capsule = part.GetComponent<eng::CapsuleCollider>()) {
        // The diameter goes on all three axes, then the height replaces it along the capsule's own
        // axis: radius 0.1, height 0.5 on axis 0 gives 0.5 x 0.2 x 0.2.
        glm::vec3 size(2.0f * capsule->Radius());
        size[capsule->Axis()] = capsule->Height();
        // Sideways capsules (the hips) read as boxes.
        if (capsule->Axis() != 1)
            return part.AddComponent<MeshLook>(eng::PrimitiveMesh::Box, size, FRIENDLY_BODY);
        // The unit capsule is already 2 tall, so half the height is the scale: a 0.5 high capsule
        // needs 0.25.
        size.y = 0.5f * capsule->Height();
        return part.AddComponent<MeshLook>(eng::PrimitiveMesh::Capsule, size, FRIENDLY_BODY);
    }
    // A part with none of these colliders still gets a look, so the caller has one per body.
    return part.AddComponent<MeshLook>();
}

eng::Object* Child(eng::Object& object, const char* path) {
    return object.FindChild(path);
}

} // namespace

// The collision switches belong to the physics' layers and not to the object, so repeating them
// for each soldier is harmless, and a new world gets them with its first soldier. Both ragdoll
// layers are named because switching off one leaves the other colliding.
void UseSoldierPawnLayer(eng::Object& object) {
    object.SetLayer(SOLDIER_PAWN_LAYER);
    eng::Physics::SetLayerCollision(SOLDIER_PAWN_LAYER, eng::Layers::RAGDOLL, false);
    eng::Physics::SetLayerCollision(SOLDIER_PAWN_LAYER, eng::Layers::RAGDOLL_DEAD, false);
}

eng::Object& BuildSoldier(const char* name, bool archer) {
    eng::Object& root = eng::Object::Create(name);
    eng::Object& pawnObject = eng::Object::Create(SOLDIER_PAWN_OBJECT, &root);

    eng::HumanoidSpec spec;
    spec.height = SOLDIER_HEIGHT;
    spec.mass = SOLDIER_RAGDOLL_MASS;
    spec.muscleStrength = FlockAgentPawn::MUSCLE_SPRING;
    eng::Puppet& puppet = eng::BuildHumanoidPuppet(pawnObject, spec);
    // The ragdoll stands beside the pawn, not under it: turning the pawn must not carry the bodies.
    puppet.Owner().SetParent(&root, true);
    eng::Object& ragdoll = puppet.Owner();

    // A light capsule that ragdolls could shove would carry its own ragdoll with it (the pins follow
    // it), so the capsule walks on the ground among the other capsules only.
    UseSoldierPawnLayer(pawnObject);
    eng::RigidBody& main = pawnObject.AddComponent<eng::RigidBody>(SOLDIER_MAIN_MASS);
    // With all three axes frozen the capsule stays upright, whatever pushes it.
    main.SetFreezeRotation(glm::bvec3(true));
    main.SetSleepingAllowed(false);
    // Joining the ignore group of its own hips ties the capsule to its own ragdoll, besides the
    // separation by layers.
    if (eng::RigidBody* hips = puppet.Hips()) main.SetIgnoreGroup(hips->IgnoreGroup());
    if (archer) main.SetKinematic(true);
    eng::CapsuleCollider& capsule =
        pawnObject.AddComponent<eng::CapsuleCollider>(SOLDIER_CAPSULE_RADIUS, SOLDIER_CAPSULE_HEIGHT, 1);
    // The centre is raised by half the height, 0.9, so the capsule spans 0 to 1.8 and the pawn's
    // origin lies at its feet.
    capsule.SetCentre({0.0f, 0.5f * SOLDIER_CAPSULE_HEIGHT, 0.0f});
    // Only the force matching moves and stops it.
    capsule.SetMaterial({0.0f, 0.0f});

    // Limbs follow the pose through their muscles more than through their pins: a hand pinned as hard as
    // the hips, pressed against another soldier, would pull its joints apart.
    for (const auto& [bone, weight] : LIMB_PIN_WEIGHTS) {
        // The bone's enum value serves as the muscle index, so the puppet's muscles must be
        // numbered in that order. A bone without a muscle is skipped.
        if (eng::PuppetMuscle* muscle = puppet.MuscleAt(static_cast<int>(bone))) muscle->pinWeight = weight;
    }

    // The animator has to exist before the pose source, which is made from it and links the
    // ragdoll to its states.
    eng::Animator& animator = pawnObject.AddComponent<eng::Animator>(SoldierAnimatorController());
    puppet.SetFullPoseSource(SoldierPoseSource(animator));
    // The pawn object carries two audio sources, so looking one up by type would be ambiguous;
    // each user gets its own by pointer.
    eng::AudioSource& weaponAudio = pawnObject.AddComponent<eng::AudioSource>();
    // The run animation's footstep events play on a source of their own.
    eng::AudioSource& footstepAudio = pawnObject.AddComponent<eng::AudioSource>();
    pawnObject.AddComponent<FootStepPlayer>().m_footStepSource = &footstepAudio;

    // Each part's low-detail mesh is the plainer kind of its full one.
    std::vector<MeshLook*> looks;
    // This list holds the ragdoll's looks alone; the shadow, the blood and the bow stay out of the
    // pawn's renderers.
    for (eng::RigidBody* body : puppet.Bodies()) {
        MeshLook& look = AddPartLook(body->Owner());
        look.SetLodMeshes(look.Mesh(), eng::LowDetailOf(look.Mesh()));
        looks.push_back(&look);
    }

    eng::Object& shadow = eng::Object::Create("Shadow", &pawnObject);
    // A small lift keeps the flat plane from coinciding with the ground, where the two would
    // flicker.
    shadow.GetTransform().SetLocalPosition({0.0f, 0.02f, 0.0f});
    shadow.AddComponent<MeshLook>(eng::PrimitiveMesh::Plane, glm::vec3(0.9f, 1.0f, 0.9f), SHADOW);

    eng::Object& gore = eng::Object::Create("Gore", &pawnObject);
    std::vector<eng::Object*> splashes;
    for (const char* splash : {"BloodSplatA", "BloodSplatB"}) {
        eng::Object& effect = eng::Object::Create(splash, &gore);
        effect.GetTransform().SetLocalPosition({0.0f, 0.02f, 0.0f});
        effect.AddComponent<MeshLook>(eng::PrimitiveMesh::Plane, glm::vec3(1.2f, 1.0f, 0.8f), BLOOD);
        effect.SetActive(false);
        splashes.push_back(&effect);
    }
    RandomGoreVFX& goreVfx = gore.AddComponent<RandomGoreVFX>();
    goreVfx.SetParticleObjects(splashes);

    FlockAgentPawn& pawn = pawnObject.AddComponent<FlockAgentPawn>();
    pawn.SetRigidbody(&main);
    pawn.SetPuppet(&puppet);
    pawn.SetAnimator(&animator);
    // Paths start below the ragdoll object and spell out the whole bone chain, so renaming a bone
    // makes the lookup yield null instead of an error. Null also results for a part without a
    // body.
    const auto body = [&ragdoll](const char* path) -> eng::RigidBody* {
        eng::Object* part = Child(ragdoll, path);
        return part ? part->GetComponent<eng::RigidBody>() : nullptr;
    };
    pawn.SetHands(body("Hips/Spine/UpperArmLeft/ForearmLeft/HandLeft"),
                  body("Hips/Spine/UpperArmRight/ForearmRight/HandRight"));
    pawn.SetPelvis(body("Hips"));
    pawn.SetTeamMaterials({FRIENDLY_BODY, ENEMY_BODY});
    pawn.SetDeadMaterial(DEAD_BODY);
    pawn.SetMeshRenderers(looks);
    pawn.SetMaxHealth(SOLDIER_DEFAULT_HEALTH);
    pawn.SetDamagePower(SOLDIER_DEFAULT_ATTACK);
    pawn.SetDeathIconColours(FRIENDLY, ENEMY);
    pawn.SetWeaponMaterials(FRIENDLY_WEAPON, ENEMY_WEAPON);
    pawn.SetDeathGoreParticlePicker(&goreVfx);
    pawn.SetShadow(&shadow);
    pawn.SetWeaponAudioSource(&weaponAudio);

    FlockAIController& controller = pawnObject.AddComponent<FlockAIController>();
    controller.SetPawn(&pawn);
    controller.SetFeet(
        {body("Hips/ThighLeft/ShinLeft/FootLeft"), body("Hips/ThighRight/ShinRight/FootRight")});
    controller.SetAiType(archer ? AiType::ARCHER : AiType::SOLDIER);

    if (archer) {
        pawn.SetArrow(eng::Template::FromPath(ARROW_TEMPLATE));
        // This works only after SetHands above. The bow is a plain child of the hand, with no body
        // or joint of its own, so it follows the hand's transform; without a hand there is no bow.
        if (eng::RigidBody* hand = pawn.GetHand(FlockAgentPawn::LEFT_HAND)) {
            eng::Object& bow = eng::Object::Create("Bow", &hand->Owner());
            bow.SetTag(FlockAgentPawn::WEAPON_TAG);
            bow.GetTransform().SetLocalPosition({0.0f, -0.02f, 0.06f});
            MeshLook& limb = bow.AddComponent<MeshLook>(
                eng::PrimitiveMesh::Box, glm::vec3(0.03f, 1.1f, 0.05f), eng::Material{FRIENDLY});
            // The bow's look is not among the pawn's renderers, so it needs a picker of its own to
            // show the side's colour.
            TeamColorPicker& picker = bow.AddComponent<TeamColorPicker>();
            picker.SetRenderers({&limb});
            picker.SetColours(FRIENDLY, ENEMY);
        }
    }
    return root;
}

void RegisterSoldierTemplates() {
    // Registering the weapons here lets one call provide both the units and the weapon templates.
    RegisterWeaponTemplates();
    eng::Templates::Register(SOLDIER_TEMPLATE,
                             []() -> eng::Object& { return BuildSoldier("Soldier", false); });
    eng::Templates::Register(ARCHER_TEMPLATE, []() -> eng::Object& { return BuildSoldier("Archer", true); });
}

} // namespace content

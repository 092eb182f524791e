/*
 * Registers two builders, one for a mounted unit and one for an arrow, which assemble their
 * objects in code from primitive meshes. The mounted unit is an empty root with a horse child; the
 * horse carries the meshes, contact trigger, animator, audio source and Cavalry component, and a
 * soldier is parented to it as the rider. Parts are created first and then handed to the Cavalry
 * or Arrow component as pointers. The animator controller and gallop clips are built once, on
 * first use, and shared by every unit.
 */
#include "content/units/CavalryTemplates.hpp"

#include "content/units/SoldierTemplates.hpp"
#include "engine/animation/Animator.hpp"
#include "engine/animation/AnimatorController.hpp"
#include "engine/audio/AudioSource.hpp"
#include "engine/audio/ClipSynth.hpp"
#include "engine/core/Object.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/physics/Puppet.hpp"
#include "engine/physics/RigidBody.hpp"
#include "engine/scenes/Templates.hpp"
#include "game/Flocking/Arrow.hpp"
#include "game/Flocking/Cavalry.hpp"
#include "game/Flocking/FlockAIController.hpp"
#include "game/Flocking/FlockAgentPawn.hpp"
#include "game/Misc/MeshLook.hpp"
#include "game/Misc/TeamColorPicker.hpp"
#include "game/UI/UnitHUD.hpp"

#include <array>
#include <memory>
#include <vector>

namespace content {

namespace {

constexpr const char* HORSE_STATE_IDLE = "Horse-Idle";
constexpr const char* HORSE_STATE_GALLOP = "Horse-Gallop";

// The order matters: index 0 is friendly and 1 is enemy, and BuildCavalry passes them on in that
// order.
const eng::Material HORSE_TEAM_MATERIALS[2] = {
    {eng::Colour{0.55f, 0.42f, 0.3f, 1.0f}},  // friendly bay
    {eng::Colour{0.25f, 0.22f, 0.22f, 1.0f}}, // enemy black
};
const eng::Material HORSE_DETAIL_MATERIAL{eng::Colour{0.18f, 0.14f, 0.1f, 1.0f}};
const eng::Material ARROW_MATERIAL{eng::Colour{0.85f, 0.8f, 0.7f, 1.0f}};

// The static is filled by the first call and later calls return the same controller. It is held as
// const, so one horse cannot change the states of the others.
std::shared_ptr<const eng::AnimatorController> HorseAnimatorController() {
    static const std::shared_ptr<const eng::AnimatorController> controller = [] {
        auto built = std::make_shared<eng::AnimatorController>();
        built->AddState({.name = HORSE_STATE_IDLE, .length = 1.0f, .loop = true});
        // The gallop bobs the body a little.
        eng::StateSpec gallop{.name = HORSE_STATE_GALLOP, .length = 0.45f, .loop = true};
        // The first and last keys are both zero, so the bob starts and ends level.
        gallop.positionOffset.keys = {
            {0.0f, glm::vec3(0.0f)}, {0.5f, glm::vec3(0.0f, 0.08f, 0.0f)}, {1.0f, glm::vec3(0.0f)}};
        built->AddState(std::move(gallop));
        built->AddTrigger(Cavalry::PARAM_TRIGGER_START_RUNNING);
        // The trigger is the one way out of idle, and no transition leads back, so a horse that
        // has begun to gallop stays in that state as far as this controller goes.
        built->AddTransition(HORSE_STATE_IDLE,
                             {.destination = HORSE_STATE_GALLOP,
                              .conditions = {{.parameter = Cavalry::PARAM_TRIGGER_START_RUNNING}},
                              .fadeSeconds = 0.1f});
        return std::shared_ptr<const eng::AnimatorController>(std::move(built));
    }();
    return controller;
}

// Gallop loops per level theme (generated placeholders; the first is the default).
const std::vector<Cavalry::ThemedAudioClip>& GallopClips() {
    // Built once and kept for the program's life, so the returned reference stays valid.
    static const std::vector<Cavalry::ThemedAudioClip> clips = [] {
        std::vector<Cavalry::ThemedAudioClip> built;
        const std::array<const char*, 3> themes = {"grass", "snow", "sand"};
        for (std::size_t i = 0; i < themes.size(); ++i) {
            eng::NoiseSpec spec;
            spec.seconds = 0.45;
            spec.amplitude = 0.35f;
            // Each theme gets a longer decay and its own seed, so the loops differ: grass 0.04
            // seconds with seed 11, snow 0.06 with 12, sand 0.08 with 13.
            spec.decaySeconds = 0.04 + 0.02 * static_cast<double>(i);
            spec.seed = static_cast<std::uint32_t>(11 + i);
            built.push_back({themes[i], eng::GenerateNoiseBurst(std::string("Gallop-") + themes[i], spec)});
        }
        return built;
    }();
    return clips;
}

// Pass out to receive the new look; it may be left null. Only the horse's body uses it, because
// that look is handed to Cavalry along with the team materials.
void AddLook(eng::Object& parent, const char* name, eng::PrimitiveMesh mesh, const glm::vec3& position,
             const glm::vec3& size, const eng::Material& material, MeshLook** out = nullptr) {
    eng::Object& part = eng::Object::Create(name, &parent);
    part.GetTransform().SetLocalPosition(position);
    MeshLook& look = part.AddComponent<MeshLook>(mesh, size, material);
    if (out) *out = &look;
}

eng::Object& BuildCavalry() {
    eng::Object& root = eng::Object::Create("Cavalry");
    eng::Object& horse = eng::Object::Create(CAVALRY_HORSE_OBJECT, &root);

    MeshLook* body = nullptr;
    AddLook(horse, "Body", eng::PrimitiveMesh::Box, {0.0f, 1.25f, 0.0f}, {0.8f, 0.8f, 2.0f},
            HORSE_TEAM_MATERIALS[0], &body);
    AddLook(horse, "Neck", eng::PrimitiveMesh::Box, {0.0f, 1.75f, 0.95f}, {0.35f, 0.9f, 0.4f},
            HORSE_DETAIL_MATERIAL);
    AddLook(horse, "Head", eng::PrimitiveMesh::Box, {0.0f, 2.1f, 1.25f}, {0.3f, 0.3f, 0.7f},
            HORSE_DETAIL_MATERIAL);
    // A leg's centre height is half its length, so it stands on the ground: 0.43 with a length of
    // 0.86 spans 0 to 0.86, just meeting the body's underside at 0.85.
    const std::array<glm::vec3, 4> legs = {glm::vec3(-0.3f, 0.43f, 0.8f), glm::vec3(0.3f, 0.43f, 0.8f),
                                           glm::vec3(-0.3f, 0.43f, -0.8f), glm::vec3(0.3f, 0.43f, -0.8f)};
    for (const glm::vec3& leg : legs)
        AddLook(horse, "Leg", eng::PrimitiveMesh::Box, leg, {0.18f, 0.86f, 0.18f}, HORSE_DETAIL_MATERIAL);

    // The contact volume: chest and flanks, clear of the floor so only soldiers enter it.
    eng::BoxCollider& trigger = horse.AddComponent<eng::BoxCollider>(glm::vec3(1.2f, 1.2f, 2.6f));
    trigger.SetTrigger(true);
    // With a height of 1.2 this spans 0.4 to 1.6 above the ground. The shift of 0.3 forward makes
    // it run from -1.0 to 1.6 in z, past the chest, which ends at 1.0.
    trigger.SetCentre({0.0f, 1.0f, 0.3f});

    eng::Animator& animator = horse.AddComponent<eng::Animator>();
    animator.SetController(HorseAnimatorController());

    eng::AudioSource& audio = horse.AddComponent<eng::AudioSource>();
    audio.SetLoop(true);
    audio.SetClip(GallopClips().front().audioClip);

    // The rider: a soldier sitting in the saddle, its behaviour marked as a rider.
    eng::Object& rider = BuildSoldier(CAVALRY_RIDER_OBJECT, false);
    rider.SetParent(&horse, false);
    // Set after parenting, so the saddle height is measured from the horse and the rider moves
    // with it.
    rider.GetTransform().SetLocalPosition({0.0f, CAVALRY_SADDLE_HEIGHT, -0.1f});
    FlockAgentPawn* pawn = rider.GetComponentInChildren<FlockAgentPawn>(true);
    FlockAIController* controller = rider.GetComponentInChildren<FlockAIController>(true);
    if (controller) controller->SetAiType(AiType::CAVALRY);
    if (pawn) {
        // A kinematic body is not driven by gravity or forces, so physics does not pull the rider
        // off the saddle.
        if (eng::RigidBody* mainBody = pawn->GetRigidbody()) mainBody->SetKinematic(true);
    }

    // Added once every part exists. The pawn and controller lookups may have returned null, and
    // they are passed on as they are.
    Cavalry& cavalry = horse.AddComponent<Cavalry>();
    cavalry.SetRiderPawn(pawn);
    cavalry.SetRiderAiController(controller);
    cavalry.SetRiderObject(&rider);
    cavalry.SetUnitRoot(&root);
    cavalry.SetAudioSource(&audio);
    cavalry.SetAudioClips(GallopClips());
    cavalry.SetCavalryAnimator(&animator);
    cavalry.SetHorseMeshRenderer(body);
    // Friendly first, matching the material the body was built with.
    cavalry.SetTeamMaterials({HORSE_TEAM_MATERIALS[0], HORSE_TEAM_MATERIALS[1]});
    return root;
}

eng::Object& BuildArrow() {
    eng::Object& root = eng::Object::Create("Arrow");
    // The shaft lies along the arrow's up axis.
    MeshLook& shaft = root.AddComponent<MeshLook>(eng::PrimitiveMesh::Capsule, glm::vec3(0.05f, 0.4f, 0.05f),
                                                  ARROW_MATERIAL);
    eng::CapsuleCollider& collider = root.AddComponent<eng::CapsuleCollider>(0.05f, 0.8f, 1);
    // A trigger reports overlaps without pushing, so the arrow does not shove what it touches.
    collider.SetTrigger(true);
    TeamColorPicker& picker = root.AddComponent<TeamColorPicker>();
    picker.SetRenderers({&shaft});
    Arrow& arrow = root.AddComponent<Arrow>();
    arrow.SetArrowSpeed(ARROW_SPEED);
    arrow.SetCollider(&collider);
    arrow.SetTeamColorPicker(&picker);
    return root;
}

} // namespace

// The explicit return type is needed: without it the lambda would return an Object by value
// instead of a reference to the one built.
void RegisterCavalryTemplate() {
    eng::Templates::Register(CAVALRY_TEMPLATE, []() -> eng::Object& { return BuildCavalry(); });
}

void RegisterArrowTemplate() {
    eng::Templates::Register(ARROW_TEMPLATE, []() -> eng::Object& { return BuildArrow(); });
}

void RegisterCavalryTemplates() {
    RegisterCavalryTemplate();
    RegisterArrowTemplate();
}

} // namespace content

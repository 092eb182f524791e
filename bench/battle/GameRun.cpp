/*
 * Wraps a headless battle between two equally sized armies and turns its scene into the plain
 * figures a benchmark or snapshot needs. A spec becomes the battle's setup at construction, after
 * which Start, RunFrame and the outcome queries pass straight through to that one battle. LookOf
 * works on a scene object alone, searching for a soldier's pawn along the parents and falling back
 * on object names. Extras scans the scene's components, takes one sample of each kind and halves
 * the totals to get counts per side.
 */
#include "bench/battle/GameRun.hpp"

#include "engine/core/Engine.hpp"
#include "engine/core/Layers.hpp"
#include "engine/core/Object.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/physics/HumanoidPuppet.hpp"
#include "engine/physics/PhysicsWorld.hpp"
#include "engine/physics/Puppet.hpp"
#include "engine/physics/RigidBody.hpp"

#include "content/battle/HeadlessBattle.hpp"
// The pawn and cavalry headers hold handles of these; complete them first.
#include "engine/animation/Animator.hpp"
#include "engine/audio/AudioSource.hpp"
#include "game/Misc/MeshLook.hpp"
#include "game/UI/UnitHUD.hpp"

#include "game/Flocking/Cavalry.hpp"
#include "game/Flocking/FlockAgentPawn.hpp"

#include <glm/gtc/quaternion.hpp>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace bench {

namespace {

// Which side a body's object stands for, from the names up its parents ("Enemy...", "Friendly...").
std::optional<SoldierLook> LookFromNames(const eng::Object& object) {
    // The nearest name that matches decides, so an object named for one side under a root named
    // for the other takes its own name's side.
    for (const eng::Object* current = &object; current; current = current->Parent()) {
        const std::string& name = current->Name();
        // Dead if either the starting object or the ancestor whose name matched is on the dead
        // ragdoll layer; ancestors passed on the way count only for their names.
        const bool dead =
            current->Layer() == eng::Layers::RAGDOLL_DEAD || object.Layer() == eng::Layers::RAGDOLL_DEAD;
        // Enemy is tested first, so a name holding both words gives team 1.
        if (name.find("Enemy") != std::string::npos || name.find("enemy") != std::string::npos)
            return SoldierLook{1, dead};
        if (name.find("Friend") != std::string::npos || name.find("friend") != std::string::npos ||
            name.find("Player") != std::string::npos)
            return SoldierLook{0, dead};
    }
    return std::nullopt;
}

} // namespace

struct GameRun::Impl {
    explicit Impl(const GameRunSpec& spec) : battle(Setup(spec)) {}

    // Static because it runs in the initializer list, before `battle` exists.
    static content::BattleSetup Setup(const GameRunSpec& spec) {
        content::BattleSetup setup;
        // Both armies get the same counts; Extras relies on this when it halves its totals.
        for (content::ArmySpec* army : {&setup.friendly, &setup.enemy}) {
            army->soldiers = spec.soldiers;
            army->archers = spec.archers;
            army->cavalry = spec.cavalry;
        }
        setup.seed = spec.seed;
        return setup;
    }

    content::HeadlessBattle battle;
};

std::string_view GameRun::Kind() {
    return "game battle";
}

GameRun::GameRun(const GameRunSpec& spec) : m_impl(std::make_unique<Impl>(spec)) {
    // World() reaches through m_impl, so this can only run once the battle has been built. A
    // default-constructed RagdollSavings replaces the settings in place.
    if (!spec.savings) World().SetRagdollSavings(eng::RagdollSavings{});
}
// Defined here, where Impl is complete, because unique_ptr needs the full type to delete it.
GameRun::~GameRun() = default;

void GameRun::Start() {
    m_impl->battle.Start();
}

void GameRun::RunFrame(double dt) {
    m_impl->battle.RunFrame(dt);
}

bool GameRun::Over() const {
    return m_impl->battle.Outcome().over;
}

// Reads `win` without checking `over`, so it does not tell by itself whether the battle has ended.
bool GameRun::FriendlyWon() const {
    return m_impl->battle.Outcome().win;
}

int GameRun::Living(int team) const {
    return m_impl->battle.LivingCount(team);
}

double GameRun::SimulatedSeconds() const {
    return m_impl->battle.Outcome().simulatedSeconds;
}

eng::Engine& GameRun::GetEngine() {
    return m_impl->battle.GetEngine();
}

// The soldier's pawn up the parents, or beside them (the ragdoll stands next to the pawn under one root);
// a horse takes its rider's side.
std::optional<SoldierLook> GameRun::LookOf(const eng::Object& object) {
    // Looks at the node and its direct children only; deeper pawns are reached when the walk gets
    // to their parent.
    const auto pawnAt = [](const eng::Object& node) -> const FlockAgentPawn* {
        if (const FlockAgentPawn* pawn = node.GetComponent<FlockAgentPawn>()) return pawn;
        for (const eng::Object* child : node.Children()) {
            if (const FlockAgentPawn* pawn = child->GetComponent<FlockAgentPawn>()) return pawn;
        }
        return nullptr;
    };
    // Must come before the walk, which would find the same pawn but leave `mover` false, and the
    // body would then pass for a drawn one.
    if (const FlockAgentPawn* pawn = object.GetComponent<FlockAgentPawn>())
        return SoldierLook{pawn->Team(), pawn->IsDead(), true};
    // Starts at the object itself and climbs, so the closest pawn wins. A ragdoll bone has no pawn
    // near it until the walk reaches the root that also holds the pawn.
    for (const eng::Object* current = &object; current; current = current->Parent()) {
        if (const FlockAgentPawn* pawn = pawnAt(*current)) return SoldierLook{pawn->Team(), pawn->IsDead()};
        // Comes after pawnAt found nothing at this level, so the rider sits deeper than a direct
        // child. Only its team is used: the horse is reported as living even if the rider is dead.
        if (current->GetComponent<Cavalry>()) {
            if (const FlockAgentPawn* rider = current->GetComponentInChildren<FlockAgentPawn>(true))
                return SoldierLook{rider->Team(), false};
        }
    }
    return LookFromNames(object);
}

// Read off the first unit of each kind; counts are per side (the armies are alike).
BareExtras GameRun::Extras() const {
    BareExtras extras;
    int movers = 0;
    int kinematic = 0;
    for (const FlockAgentPawn* pawn : eng::Object::FindAllOfType<FlockAgentPawn>(true)) {
        const eng::RigidBody* body = pawn->GetRigidbody();
        if (!body) continue;
        ++movers;
        if (body->IsKinematic()) ++kinematic;
        // Kinematic bodies are counted above but never sampled, so `mover` stays empty if no pawn
        // has a non-kinematic body with a capsule.
        if (extras.mover || body->IsKinematic()) continue;
        if (const auto* capsule = body->Owner().GetComponent<eng::CapsuleCollider>()) {
            extras.mover = BareMover{body->Mass(),      capsule->Radius(),     capsule->Height(),
                                     capsule->Centre(), body->Owner().Layer(), capsule->Material()};
        }
    }
    int weapons = 0;
    for (const eng::RigidBody* body : eng::Object::FindAllOfType<eng::RigidBody>(true)) {
        // Weapons are told from other rigid bodies by tag alone; the first one found supplies mass
        // and layer.
        if (!body->Owner().CompareTag(FlockAgentPawn::WEAPON_TAG)) continue;
        ++weapons;
        if (!extras.weapon) extras.weapon = BareWeapon{body->Mass(), body->Owner().Layer()};
    }
    int horses = 0;
    for (const Cavalry* cavalry : eng::Object::FindAllOfType<Cavalry>(true)) {
        const auto* volume = cavalry->Owner().GetComponent<eng::BoxCollider>();
        // Only a horse whose box collider is a trigger counts, since that volume is what gets
        // copied.
        if (!volume || !volume->IsTrigger()) continue;
        ++horses;
        if (!extras.horse)
            extras.horse = BareHorse{volume->Size(), volume->Centre(), cavalry->Owner().Layer()};
    }
    // The scans covered both armies. Integer division rounds down, so 4 kinematic movers give 2
    // per side, and 5 would also give 2.
    extras.kinematicMovers = kinematic / 2;
    extras.weapons = weapons / 2;
    extras.horses = horses / 2;
    if (movers == 0) extras.mover.reset();
    return extras;
}

eng::PhysicsWorld& GameRun::World() {
    return GetEngine().Service<eng::PhysicsWorld>();
}

} // namespace bench

#include "bench/battle/GameRun.hpp"

#include "engine/core/Engine.hpp"
#include "engine/core/Layers.hpp"
#include "engine/core/Object.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/physics/HumanoidPuppet.hpp"
#include "engine/physics/PhysicsWorld.hpp"
#include "engine/physics/Puppet.hpp"
#include "engine/physics/RigidBody.hpp"

#if !defined(BATTLE_BENCH_STAND_IN)
#include "content/battle/HeadlessBattle.hpp"
// The pawn and cavalry headers hold handles of these; complete them first.
#include "engine/animation/Animator.hpp"
#include "engine/audio/AudioSource.hpp"
#include "game/Misc/MeshLook.hpp"
#include "game/UI/UnitHUD.hpp"

#include "game/Flocking/Cavalry.hpp"
#include "game/Flocking/FlockAgentPawn.hpp"
#endif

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
    for (const eng::Object* current = &object; current; current = current->Parent()) {
        const std::string& name = current->Name();
        const bool dead =
            current->Layer() == eng::Layers::RAGDOLL_DEAD || object.Layer() == eng::Layers::RAGDOLL_DEAD;
        if (name.find("Enemy") != std::string::npos || name.find("enemy") != std::string::npos)
            return SoldierLook{1, dead};
        if (name.find("Friend") != std::string::npos || name.find("friend") != std::string::npos ||
            name.find("Player") != std::string::npos)
            return SoldierLook{0, dead};
    }
    return std::nullopt;
}

} // namespace

#if defined(BATTLE_BENCH_STAND_IN)

// Puppets standing on roots that march at the enemy until one is within reach, so the armies meet and
// push as soldiers do; nobody dies.
struct GameRun::Impl {
    static constexpr int COLUMNS = 6;
    static constexpr float ACROSS = 1.0f;
    static constexpr float BETWEEN_ROWS = 1.2f;
    static constexpr float START_DISTANCE = 24.0f;
    static constexpr float RUN_SPEED = 3.5f;
    static constexpr float HOLD_DISTANCE = 0.9f;
    static constexpr float FILE_DISTANCE = 0.9f;
    static constexpr float FILE_WIDTH = 0.5f;

    struct Soldier {
        eng::Handle<eng::Object> root;
        eng::Handle<eng::RigidBody> hips;
        int team = 0;
    };

    explicit Impl(const GameRunSpec& spec) : engine(Options()) {
        eng::Object& ground = eng::Object::Create("Ground");
        ground.SetLayer(eng::Layers::FLOOR);
        ground.GetTransform().SetPosition({0.0f, -1.0f, 0.0f});
        ground.AddComponent<eng::BoxCollider>(glm::vec3(200.0f, 2.0f, 200.0f));

        std::mt19937_64 random(spec.seed);
        std::uniform_real_distribution<float> jitter(-0.15f, 0.15f);
        const int perSide =
            std::max(0, spec.soldiers) + std::max(0, spec.archers) + std::max(0, spec.cavalry);
        for (int team = 0; team < 2; ++team) {
            const float forward = team == 0 ? 1.0f : -1.0f;
            for (int i = 0; i < perSide; ++i) {
                const int column = i % COLUMNS;
                const int row = i / COLUMNS;
                const float x = (static_cast<float>(column) - 0.5f * (COLUMNS - 1)) * ACROSS + jitter(random);
                const float z = -forward * (0.5f * START_DISTANCE + static_cast<float>(row) * BETWEEN_ROWS) +
                                jitter(random);
                const std::string name = (team == 0 ? "Friendly_" : "Enemy_") + std::to_string(i);
                const glm::quat facing =
                    glm::angleAxis(team == 0 ? 0.0f : glm::pi<float>(), glm::vec3(0, 1, 0));
                eng::Object& root = eng::Object::Create(name);
                root.GetTransform().SetPositionAndRotation({x, 0.0f, z}, facing);
                eng::Puppet& puppet = eng::BuildHumanoidPuppet(root);
                // The marching target stands apart: moving the bodies' own parent would teleport them.
                eng::Object& target = eng::Object::Create(name + "_Target");
                target.GetTransform().SetPositionAndRotation({x, 0.0f, z}, facing);
                puppet.SetTargetRoot(&target);
                soldiers.push_back(
                    {eng::Handle<eng::Object>(target), eng::Handle<eng::RigidBody>(puppet.Hips()), team});
            }
        }
        march = engine.AddSystem(eng::Phase::FixedStep, "bench.march", [this] { March(); });
    }

    ~Impl() { engine.RemoveSystem(march); }

    static eng::EngineOptions Options() {
        eng::EngineOptions options;
        options.fixedDeltaTime = 0.01f;
        return options;
    }

    // As the bare battle's pull: hold while an enemy is within reach or a comrade is just ahead in the file.
    [[nodiscard]] bool Blocked(const Soldier& soldier, const eng::RigidBody& hips,
                               const glm::vec3& forward) const {
        for (const Soldier& other : soldiers) {
            const eng::RigidBody* otherHips = other.hips.Get();
            if (&other == &soldier || !otherHips) continue;
            glm::vec3 d = otherHips->Position() - hips.Position();
            d.y = 0.0f;
            if (other.team != soldier.team) {
                if (glm::dot(d, d) < HOLD_DISTANCE * HOLD_DISTANCE) return true;
                continue;
            }
            const float ahead = glm::dot(d, forward);
            if (ahead > 0.0f && ahead < FILE_DISTANCE && glm::length(d - ahead * forward) < FILE_WIDTH)
                return true;
        }
        return false;
    }

    void March() {
        const float dt = 0.01f;
        for (const Soldier& soldier : soldiers) {
            eng::Object* root = soldier.root.Get();
            const eng::RigidBody* hips = soldier.hips.Get();
            if (!root || !hips) continue;
            eng::Transform& transform = root->GetTransform();
            const glm::vec3 forward = transform.Rotation() * glm::vec3(0.0f, 0.0f, 1.0f);
            if (Blocked(soldier, *hips, forward)) continue;
            transform.SetPosition(transform.Position() + forward * (RUN_SPEED * dt));
        }
    }

    eng::Engine engine;
    std::vector<Soldier> soldiers;
    eng::SystemId march = 0;
    double simulated = 0.0;
};

std::string_view GameRun::Kind() {
    return "stand-in puppets";
}

GameRun::GameRun(const GameRunSpec& spec) : m_impl(std::make_unique<Impl>(spec)) {}
GameRun::~GameRun() = default;

void GameRun::Start() {}

void GameRun::RunFrame(double dt) {
    m_impl->engine.RunFrame(dt);
    m_impl->simulated += dt;
}

bool GameRun::Over() const {
    return false;
}

bool GameRun::FriendlyWon() const {
    return false;
}

int GameRun::Living(int team) const {
    int living = 0;
    for (const Impl::Soldier& soldier : m_impl->soldiers)
        living += soldier.team == team && soldier.root.Get() ? 1 : 0;
    return living;
}

double GameRun::SimulatedSeconds() const {
    return m_impl->simulated;
}

eng::Engine& GameRun::GetEngine() {
    return m_impl->engine;
}

std::optional<SoldierLook> GameRun::LookOf(const eng::Object& object) const {
    return LookFromNames(object);
}

#else

struct GameRun::Impl {
    explicit Impl(const GameRunSpec& spec) : battle(Setup(spec)) {}

    static content::BattleSetup Setup(const GameRunSpec& spec) {
        content::BattleSetup setup;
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

GameRun::GameRun(const GameRunSpec& spec) : m_impl(std::make_unique<Impl>(spec)) {}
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
std::optional<SoldierLook> GameRun::LookOf(const eng::Object& object) const {
    const auto pawnAt = [](const eng::Object& node) -> const FlockAgentPawn* {
        if (const FlockAgentPawn* pawn = node.GetComponent<FlockAgentPawn>()) return pawn;
        for (const eng::Object* child : node.Children()) {
            if (const FlockAgentPawn* pawn = child->GetComponent<FlockAgentPawn>()) return pawn;
        }
        return nullptr;
    };
    if (const FlockAgentPawn* pawn = object.GetComponent<FlockAgentPawn>())
        return SoldierLook{pawn->Team(), pawn->IsDead(), true};
    for (const eng::Object* current = &object; current; current = current->Parent()) {
        if (const FlockAgentPawn* pawn = pawnAt(*current)) return SoldierLook{pawn->Team(), pawn->IsDead()};
        if (current->GetComponent<Cavalry>()) {
            if (const FlockAgentPawn* rider = current->GetComponentInChildren<FlockAgentPawn>(true))
                return SoldierLook{rider->Team(), false};
        }
    }
    return LookFromNames(object);
}

#endif

eng::PhysicsWorld& GameRun::World() {
    return GetEngine().Service<eng::PhysicsWorld>();
}

} // namespace bench

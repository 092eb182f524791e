// Writes a mid-battle picture of two armies to PNG: the battle runs headless until the armies meet and
// fight a little, then one 1280x720 frame is drawn offscreen.
//
//   battle_snapshot [--out FILE] [--end FILE] [--seed S] [--soldiers N] [--no-savings] [--list]
//
// --end plays on until one side is gone (two minutes of battle at most) and a few seconds after (or until
// the flow clears the field for the next stage), and writes that picture too: every corpse should lie on
// the ground. --no-savings runs without the physics savings.
// --list also prints every collider drawn (path, shape, size, layer, body), to see what the picture shows.
#include "bench/battle/GameRun.hpp"
#include "engine/core/Object.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/physics/PhysicsWorld.hpp"
#include "engine/physics/RigidBody.hpp"
#include "tools/battle-snapshot/BattlePicture.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::string PathOf(const eng::Object& object) {
    return object.Parent() ? PathOf(*object.Parent()) + "/" + object.Name() : object.Name();
}

void ListColliders() {
    static const char* const SHAPES[] = {"box", "sphere", "capsule"};
    for (const eng::Collider* collider : eng::Object::FindAllOfType<eng::Collider>()) {
        const eng::Object& owner = collider->Owner();
        const eng::RigidBody* body = collider->AttachedBody();
        const glm::vec3 p = owner.GetTransform().Position();
        std::printf("%s: %s%s layer %d at (%.2f %.2f %.2f)%s\n", PathOf(owner).c_str(),
                    SHAPES[static_cast<int>(collider->Shape())], collider->IsTrigger() ? " trigger" : "",
                    owner.Layer(), p.x, p.y, p.z,
                    body ? (body->IsKinematic() ? " kinematic body" : " body") : " static");
    }
}

} // namespace

int main(int argc, char** argv) {
    std::string out = "battle.png";
    std::string end;
    bench::GameRunSpec spec;
    bool list = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--out" && hasValue) {
            out = argv[++i];
        } else if (arg == "--seed" && hasValue) {
            spec.seed = std::strtoull(argv[++i], nullptr, 10);
        } else if (arg == "--soldiers" && hasValue) {
            spec.soldiers = std::clamp(std::atoi(argv[++i]), 1, 500);
        } else if (arg == "--end" && hasValue) {
            end = argv[++i];
        } else if (arg == "--no-savings") {
            spec.savings = false;
        } else if (arg == "--list") {
            list = true;
        } else {
            std::fprintf(
                stderr,
                "usage: %s [--out FILE] [--end FILE] [--seed S] [--soldiers N] [--no-savings] [--list]\n",
                argv[0]);
            return 2;
        }
    }
    bench::GameRun run(spec);
    run.Start();
    const bool met = bench::RunToMidBattle(run);
    if (list) ListColliders();
    const std::string error = bench::WriteBattlePicture(run, out);
    if (!error.empty()) {
        std::fprintf(stderr, "battle_snapshot: %s\n", error.c_str());
        return 1;
    }
    std::printf("%s: %.*s, %.1f s in, %s\n", out.c_str(), static_cast<int>(bench::GameRun::Kind().size()),
                bench::GameRun::Kind().data(), run.SimulatedSeconds(),
                met ? "armies met" : "armies had not met");
    if (end.empty()) return 0;

    constexpr double FRAME = 1.0 / 60.0;
    constexpr double MAX_SECONDS = 120.0;
    constexpr double AFTER_SECONDS = 3.0;
    while (!run.Over() && run.SimulatedSeconds() < MAX_SECONDS)
        run.RunFrame(FRAME);
    // With nobody to press the fight-over screen's button the flow may move on to the next stage within
    // those seconds: the picture is the last one taken of this battle's field (one every quarter second).
    constexpr double SHOT_EVERY = 0.25;
    const double over = run.SimulatedSeconds();
    const int living = run.Living(0) + run.Living(1);
    const int bodies = run.World().Stats().bodies;
    eng::PhysicsStats stats = run.World().Stats();
    double shot = over;
    std::string endError = bench::WriteBattlePicture(run, end);
    while (endError.empty() && run.SimulatedSeconds() < over + AFTER_SECONDS) {
        run.RunFrame(FRAME);
        const eng::PhysicsStats now = run.World().Stats();
        if (run.Living(0) + run.Living(1) > living || now.bodies < bodies) break; // the field was cleared
        if (run.SimulatedSeconds() - shot < SHOT_EVERY) continue;
        endError = bench::WriteBattlePicture(run, end);
        shot = run.SimulatedSeconds();
        stats = now;
    }
    if (!endError.empty()) {
        std::fprintf(stderr, "battle_snapshot: %s\n", endError.c_str());
        return 1;
    }
    std::printf("%s: %.1f s in (%.1f s after the end), %s; %d bodies settled, %d awake\n", end.c_str(), shot,
                shot - over, run.FriendlyWon() ? "friendly won" : "enemy won", stats.settledBodies,
                stats.awakeBodies);
    return 0;
}

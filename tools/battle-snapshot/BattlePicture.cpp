/*
 * Steps a battle until the two sides have fought for a while, and draws the current scene
 * offscreen into a PNG. Both parts rest on AllHips: RunToMidBattle uses it to see when the sides
 * meet, WriteScenePicture to place the camera. The picture shows whatever objects exist at the
 * time of the call, so the battle must be run first and still be there. Picture errors come back
 * as text, empty on success.
 */
#include "tools/battle-snapshot/BattlePicture.hpp"

#include "bench/battle/GameRun.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/Object.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/physics/Puppet.hpp"
#include "engine/physics/RigidBody.hpp"
#include "engine/render/Image.hpp"
#include "engine/render/Offscreen.hpp"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace bench {

namespace {

constexpr double FRAME = 1.0 / 60.0;
// Hips of opposite sides this close: the armies have met.
constexpr float MET_DISTANCE = 1.2f;
// Fighting shown after they meet (simulated seconds).
constexpr double FIGHT_SECONDS = 3.0;
// Static colliders wider than this are the ground the view looks across.
constexpr float GROUND_SIZE = 40.0f;

const eng::Colour SKY{0.62f, 0.74f, 0.86f, 1.0f};

struct Hips {
    glm::vec3 position;
    int team;
    bool dead;
};

std::vector<Hips> AllHips() {
    std::vector<Hips> out;
    for (eng::Puppet* puppet : eng::Object::FindAllOfType<eng::Puppet>()) {
        const eng::RigidBody* hips = puppet->Hips();
        if (!hips) continue;
        const std::optional<SoldierLook> look = GameRun::LookOf(hips->Owner());
        if (!look) continue;
        // Either source is enough to count as dead, so a soldier that one of them already reports
        // dead no longer affects the gap or the camera.
        out.push_back({hips->Position(), look->team, look->dead || puppet->IsDead()});
    }
    return out;
}

// Measures on the ground plane, ignoring height: an offset of (3, 5, 4) gives 9 + 16 = 25, so 5.
// If a side has nobody alive the result stays infinite and cannot count as a meeting.
float FrontGap(const std::vector<Hips>& hips) {
    float best = std::numeric_limits<float>::infinity();
    for (const Hips& a : hips) {
        if (a.team != 0 || a.dead) continue;
        for (const Hips& b : hips) {
            if (b.team != 1 || b.dead) continue;
            const glm::vec3 d = b.position - a.position;
            best = std::min(best, d.x * d.x + d.z * d.z);
        }
    }
    return std::sqrt(best);
}

} // namespace

bool RunToMidBattle(GameRun& run, double maxSeconds) {
    double met = -1.0;
    // A frame cap too, should the battle's clock stand still (time scale 0).
    const int maxFrames = static_cast<int>(maxSeconds / FRAME) * 20;
    // With maxSeconds 10 the cap is about 600 frames times 20, or 12000.
    for (int frame = 0; frame < maxFrames && run.SimulatedSeconds() < maxSeconds && !run.Over(); ++frame) {
        run.RunFrame(FRAME);
        const double now = run.SimulatedSeconds();
        // Set once and then kept, so the fight's time runs on even if the sides draw apart again.
        if (met < 0.0 && FrontGap(AllHips()) < MET_DISTANCE) met = now;
        if (met >= 0.0 && now - met >= FIGHT_SECONDS) return true;
    }
    // Reached when time ran out or the battle ended early; a fight shorter than FIGHT_SECONDS
    // still counts.
    return met >= 0.0;
}

std::string WriteBattlePicture(GameRun& /*run*/, const std::string& path, const PictureOptions& options) {
    return WriteScenePicture(path, options);
}

std::string WriteScenePicture(const std::string& path, const PictureOptions& options) {
    eng::OffscreenRenderer target =
        eng::OpenOffscreenRenderer(options.width, options.height, "battle snapshot");
    if (!target.renderer) return "no offscreen renderer: " + target.error;
    eng::Renderer& renderer = *target.renderer;

    // Where the armies stand: the camera sits behind the friendly one and looks across the clash.
    const std::vector<Hips> hips = AllHips();
    // These positions remain for a side with no living soldiers, so the view keeps a direction.
    glm::vec3 centre[2] = {glm::vec3(0.0f, 0.0f, -10.0f), glm::vec3(0.0f, 0.0f, 10.0f)};
    for (int team = 0; team < 2; ++team) {
        glm::vec3 sum(0.0f);
        int count = 0;
        for (const Hips& h : hips) {
            if (h.team == team && !h.dead) {
                sum += h.position;
                ++count;
            }
        }
        if (count > 0) centre[team] = sum / static_cast<float>(count);
    }
    float ground = 0.0f;
    bool haveGround = false;
    for (eng::Collider* collider : eng::Object::FindAllOfType<eng::Collider>()) {
        if (collider->IsTrigger() || collider->AttachedBody() || collider->Shape() != eng::ColliderShape::Box)
            continue;
        // The cast depends on the Box test above.
        const auto* box = static_cast<const eng::BoxCollider*>(collider);
        const glm::vec3 size = box->Size() * collider->GetTransform().LossyScale();
        if (size.x < GROUND_SIZE || size.z < GROUND_SIZE) continue;
        // Half the scaled height above the centre: a box 2 high centred at -1 has its top at 0.
        // The highest such top wins.
        const float top = collider->GetTransform().TransformPoint(collider->Centre()).y + 0.5f * size.y;
        ground = haveGround ? std::max(ground, top) : top;
        haveGround = true;
    }
    glm::vec3 across = centre[1] - centre[0];
    across.y = 0.0f;
    // Centres less than 0.01 apart would make normalize divide by almost nothing, so a fixed
    // direction is used.
    if (glm::dot(across, across) < 1e-4f) across = {0.0f, 0.0f, 1.0f};
    const glm::vec3 forward = glm::normalize(across);
    const glm::vec3 side = glm::normalize(glm::cross(forward, glm::vec3(0, 1, 0)));
    const glm::vec3 clash = 0.5f * (centre[0] + centre[1]);
    const glm::vec3 look = glm::vec3(clash.x, ground + 0.6f, clash.z) - forward * 1.0f;
    // Far enough back that most of the living soldiers are in the frame (a few strays, such as riders off
    // to the side, may fall outside).
    std::vector<float> distances;
    for (const Hips& h : hips) {
        if (h.dead) continue;
        glm::vec3 d = h.position - look;
        d.y = 0.0f;
        distances.push_back(glm::length(d));
    }
    std::sort(distances.begin(), distances.end());
    // Takes the distance at nine tenths of the sorted list: for 21 soldiers index 20 * 9 / 10 =
    // 18, leaving two further out. The empty test also stops size() - 1 from wrapping.
    const float spread =
        distances.empty() ? 4.0f : std::max(4.0f, distances[(distances.size() - 1) * 9 / 10]);
    constexpr float FIELD_OF_VIEW = 45.0f;
    // Half the view angle turns spread into distance: 10 * 1.2 / tan(22.5°) is about 29. Spreads
    // above roughly 41 hit the limit of 120.
    const float distance =
        std::clamp(spread * 1.2f / std::tan(glm::radians(0.5f * FIELD_OF_VIEW)), 8.0f, 120.0f);
    const glm::vec3 toEye = glm::normalize(-forward + side * 0.35f + glm::vec3(0.0f, 0.8f, 0.0f));
    const glm::vec3 eye = look + toEye * distance;

    renderer.BeginFrame(options.width, options.height, SKY);
    const float aspect = static_cast<float>(options.width) / static_cast<float>(std::max(1, options.height));
    // A camera given in the options replaces the computed view entirely.
    const WorldView view = options.camera.value_or(
        WorldView{glm::lookAt(eye, look, glm::vec3(0, 1, 0)),
                  glm::perspective(glm::radians(FIELD_OF_VIEW), aspect, 0.3f, 400.0f), look});
    (void)DrawWorld(renderer, view);
    renderer.EndFrame();

    const eng::Image image = renderer.ReadPixels();
    if (!image.Valid()) return "the frame could not be read back";
    if (!eng::SavePng(image, path)) return "could not write " + path;
    return {};
}

} // namespace bench

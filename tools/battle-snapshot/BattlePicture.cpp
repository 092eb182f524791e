#include "tools/battle-snapshot/BattlePicture.hpp"

#include "bench/battle/GameRun.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/Object.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/physics/Puppet.hpp"
#include "engine/physics/RigidBody.hpp"
#include "engine/render/Image.hpp"
#include "engine/render/Offscreen.hpp"
#include "game/Flocking/King.hpp"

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
// Static colliders wider than this are the ground; it is drawn as one plane.
constexpr float GROUND_SIZE = 40.0f;

const eng::Colour SKY{0.62f, 0.74f, 0.86f, 1.0f};
const eng::Colour GRASS{0.42f, 0.55f, 0.30f, 1.0f};
const eng::Colour STONE{0.55f, 0.52f, 0.48f, 1.0f};
const eng::Colour METAL{0.70f, 0.70f, 0.74f, 1.0f};
const eng::Colour WOOD{0.45f, 0.30f, 0.16f, 1.0f};
// Trigger capsules thinner than this are missiles (arrows) and drawn; other triggers are sensing volumes.
constexpr float MISSILE_RADIUS = 0.1f;
const eng::Colour TEAM[2] = {{0.20f, 0.42f, 0.90f, 1.0f}, {0.88f, 0.22f, 0.18f, 1.0f}};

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
        out.push_back({hips->Position(), look->team, look->dead || puppet->IsDead()});
    }
    return out;
}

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

// Unit mesh sizes: capsule and cylinder diameter 1, height 2 along Y; sphere and box 1.
void DrawCollider(eng::Renderer& renderer, const eng::Collider& collider, const eng::Material& material) {
    const glm::mat4 toWorld =
        collider.GetTransform().LocalToWorld() * glm::translate(glm::mat4(1.0f), collider.Centre());
    switch (collider.Shape()) {
    case eng::ColliderShape::Box: {
        const auto& box = static_cast<const eng::BoxCollider&>(collider);
        renderer.DrawMesh(eng::PrimitiveMesh::Box, glm::scale(toWorld, box.Size()), material);
        return;
    }
    case eng::ColliderShape::Sphere: {
        const auto& sphere = static_cast<const eng::SphereCollider&>(collider);
        renderer.DrawMesh(eng::PrimitiveMesh::Sphere, glm::scale(toWorld, glm::vec3(2.0f * sphere.Radius())),
                          material);
        return;
    }
    case eng::ColliderShape::Capsule:
        break;
    }
    const auto& capsule = static_cast<const eng::CapsuleCollider&>(collider);
    // Turn the capsule's axis onto the mesh's Y, then a cylinder with a ball at each end, so the caps stay
    // round whatever the length.
    glm::mat4 along(1.0f);
    if (capsule.Axis() == 0) along = glm::rotate(along, glm::half_pi<float>(), glm::vec3(0, 0, 1));
    if (capsule.Axis() == 2) along = glm::rotate(along, glm::half_pi<float>(), glm::vec3(1, 0, 0));
    const glm::mat4 frame = toWorld * along;
    const float radius = capsule.Radius();
    const float half = std::max(0.0f, 0.5f * capsule.Height() - radius);
    renderer.DrawMesh(eng::PrimitiveMesh::Cylinder,
                      glm::scale(frame, glm::vec3(2.0f * radius, std::max(half, 1e-3f), 2.0f * radius)),
                      material);
    for (const float end : {-half, half}) {
        renderer.DrawMesh(
            eng::PrimitiveMesh::Sphere,
            glm::scale(glm::translate(frame, glm::vec3(0.0f, end, 0.0f)), glm::vec3(2.0f * radius)),
            material);
    }
}

eng::Colour Darker(const eng::Colour& colour) {
    const glm::vec3 grey(0.35f);
    return {glm::mix(glm::vec3(colour), grey, 0.55f) * 0.8f, 1.0f};
}

} // namespace

bool RunToMidBattle(GameRun& run, double maxSeconds) {
    double met = -1.0;
    // A frame cap too, should the battle's clock stand still (time scale 0).
    const int maxFrames = static_cast<int>(maxSeconds / FRAME) * 20;
    for (int frame = 0; frame < maxFrames && run.SimulatedSeconds() < maxSeconds && !run.Over(); ++frame) {
        run.RunFrame(FRAME);
        const double now = run.SimulatedSeconds();
        if (met < 0.0 && FrontGap(AllHips()) < MET_DISTANCE) met = now;
        if (met >= 0.0 && now - met >= FIGHT_SECONDS) return true;
    }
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
        const auto* box = static_cast<const eng::BoxCollider*>(collider);
        const glm::vec3 size = box->Size() * collider->GetTransform().LossyScale();
        if (size.x < GROUND_SIZE || size.z < GROUND_SIZE) continue;
        const float top = collider->GetTransform().TransformPoint(collider->Centre()).y + 0.5f * size.y;
        ground = haveGround ? std::max(ground, top) : top;
        haveGround = true;
    }
    glm::vec3 across = centre[1] - centre[0];
    across.y = 0.0f;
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
    const float spread =
        distances.empty() ? 4.0f : std::max(4.0f, distances[(distances.size() - 1) * 9 / 10]);
    constexpr float FIELD_OF_VIEW = 45.0f;
    const float distance =
        std::clamp(spread * 1.2f / std::tan(glm::radians(0.5f * FIELD_OF_VIEW)), 8.0f, 120.0f);
    const glm::vec3 toEye = glm::normalize(-forward + side * 0.35f + glm::vec3(0.0f, 0.8f, 0.0f));
    const glm::vec3 eye = look + toEye * distance;

    renderer.BeginFrame(options.width, options.height, SKY);
    const float aspect = static_cast<float>(options.width) / static_cast<float>(std::max(1, options.height));
    const glm::vec3 focus = options.camera ? options.camera->focus : look;
    if (options.camera) {
        renderer.SetCamera(options.camera->view, options.camera->projection);
    } else {
        renderer.SetCamera(glm::lookAt(eye, look, glm::vec3(0, 1, 0)),
                           glm::perspective(glm::radians(FIELD_OF_VIEW), aspect, 0.3f, 400.0f));
    }
    eng::DirectionalLight light;
    light.direction = glm::normalize(glm::vec3(-0.45f, -1.0f, 0.35f));
    light.shadows = eng::ShadowMode::Hard;
    light.shadowCentre = focus;
    light.shadowRadius = 30.0f;
    light.shadowStrength = 0.55f;
    renderer.SetLight(light);

    renderer.DrawMesh(eng::PrimitiveMesh::Plane,
                      glm::scale(glm::translate(glm::mat4(1.0f), glm::vec3(focus.x, ground, focus.z)),
                                 glm::vec3(400.0f, 1.0f, 400.0f)),
                      {GRASS});
    for (const Hips& h : hips)
        renderer.DrawBlobShadow({h.position.x, ground + 0.01f, h.position.z}, h.dead ? 0.6f : 0.45f,
                                h.dead ? 0.3f : 0.45f);

    for (eng::Collider* collider : eng::Object::FindAllOfType<eng::Collider>()) {
        const eng::Object& owner = collider->Owner();
        if (collider->IsTrigger()) {
            const auto* capsule = dynamic_cast<const eng::CapsuleCollider*>(collider);
            if (!capsule || capsule->Radius() >= MISSILE_RADIUS) continue;
            DrawCollider(renderer, *collider, {WOOD});
            continue;
        }
        // The king's own moving body stands where he started; his ragdoll shows him.
        if (owner.GetComponent<King>()) continue;
        eng::Material material{STONE};
        if (const std::optional<SoldierLook> soldier = GameRun::LookOf(owner)) {
            // The ragdoll shows the soldier; a body of its own outside the ragdoll (the capsule that moves
            // the soldier) is left out, and what the soldier holds is a weapon.
            if (soldier->mover) continue;
            const eng::Puppet* puppet = owner.GetComponentInParent<eng::Puppet>();
            if (puppet && !owner.GetComponent<eng::RigidBody>()) {
                material.colour = METAL;
            } else {
                const bool dead = soldier->dead || (puppet && puppet->IsDead());
                const eng::Colour colour = TEAM[soldier->team == 1 ? 1 : 0];
                material.colour = dead ? Darker(colour) : colour;
            }
        } else if (collider->AttachedBody()) {
            material.colour = METAL;
        } else {
            const glm::vec3 scale = collider->GetTransform().LossyScale();
            if (collider->Shape() == eng::ColliderShape::Box) {
                const glm::vec3 size = static_cast<const eng::BoxCollider*>(collider)->Size() * scale;
                if (size.x >= GROUND_SIZE && size.z >= GROUND_SIZE) continue;
            }
        }
        DrawCollider(renderer, *collider, material);
    }
    renderer.EndFrame();

    const eng::Image image = renderer.ReadPixels();
    if (!image.Valid()) return "the frame could not be read back";
    if (!eng::SavePng(image, path)) return "could not write " + path;
    return {};
}

} // namespace bench

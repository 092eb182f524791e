/*
 * Builds the battle's dust, death icon and equip effect in code and registers each builder under a
 * path constant from the header. AddBattleEffects uses the same constants to hand the templates to
 * the game manager and the teams manager, so both sides must keep to one path per effect. Each
 * builder returns a root object whose timer component governs how long the effect lasts: a
 * PoolTimer for the dust, a LifeTimer for the other two.
 */
#include "content/effects/EffectTemplates.hpp"

#include "engine/core/Object.hpp"
#include "engine/scenes/Templates.hpp"
#include "engine/ui/UIImage.hpp"
#include "engine/ui/UIRect.hpp"
#include "game/Effects/EffectComponents.hpp"
#include "game/Effects/SFXListener.hpp"
#include "game/Gameplay/GameManager.hpp"
#include "game/Gameplay/TeamsManager.hpp"
#include "game/Misc/MeshLook.hpp"
#include "game/UI/DeathIconDisplayer.hpp"

#include <array>
#include <cmath>

namespace content {
namespace {

const eng::Material DUST_PUFF{{0.80f, 0.74f, 0.62f, 0.6f}, true, false};
const eng::Material BLADE{{0.85f, 0.88f, 0.95f, 0.9f}, true, false};
constexpr float DEATH_ICON_SECONDS = 1.5f;

eng::Object& BuildDust() {
    eng::Object& root = eng::Object::Create("Dust");
    const std::array<glm::vec3, 4> puffs = {glm::vec3(0.0f, 0.1f, 0.0f), glm::vec3(0.3f, 0.05f, 0.15f),
                                            glm::vec3(-0.3f, 0.05f, 0.15f), glm::vec3(0.0f, 0.15f, -0.3f)};
    for (const glm::vec3& puff : puffs) {
        eng::Object& part = eng::Object::Create("Puff", &root);
        part.GetTransform().SetLocalPosition(puff);
        part.AddComponent<MeshLook>(eng::PrimitiveMesh::Sphere, glm::vec3(0.35f), DUST_PUFF);
    }
    // The timer gets the root, not a single puff, so the four puffs are treated as one particle.
    root.AddComponent<PoolTimer>().m_particle = &root;
    return root;
}

// Six little blades circling the soldier who took the new weapon.
// A round marker in the soldier's team colour, gone after a moment.
eng::Object& BuildDeathIcon() {
    eng::Object& root = eng::Object::Create("DeathIcon");
    eng::UIRect& rect = eng::UIRect::Of(root);
    // Both anchors are the same point, the parent's centre, so the size delta below is the icon's
    // whole size, 44 by 44, however large the parent is.
    rect.SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    rect.SetSizeDelta({44.0f, 44.0f});
    eng::UIImage& image = root.AddComponent<eng::UIImage>();
    image.SetRaycastTarget(false);
    DeathIconDisplayer& icon = root.AddComponent<DeathIconDisplayer>();
    icon.m_image = &image;
    root.AddComponent<LifeTimer>().m_lifeTime = DEATH_ICON_SECONDS;
    return root;
}

eng::Object& BuildEquipEffect() {
    eng::Object& root = eng::Object::Create("WeaponEquip");
    constexpr int BLADES = 6;
    for (int i = 0; i < BLADES; ++i) {
        // Radians, a full turn shared out evenly: blade 1 of 6 stands at 60 degrees, at about x
        // 0.4, z 0.69.
        const float angle = 6.2831853f * static_cast<float>(i) / BLADES;
        eng::Object& blade = eng::Object::Create("Blade", &root);
        blade.GetTransform().SetLocalPosition({0.8f * std::cos(angle), 1.4f, 0.8f * std::sin(angle)});
        // Euler angles are in degrees, hence the factor. The yaw is negated because a positive one
        // turns +x towards -z, while the positions run from +x towards +z; this keeps each blade's
        // local x pointing outwards.
        blade.GetTransform().SetLocalEulerAngles({0.0f, -angle * 57.29578f, 20.0f});
        blade.AddComponent<MeshLook>(eng::PrimitiveMesh::Box, glm::vec3(0.06f, 0.45f, 0.12f), BLADE);
    }
    Rotate& spin = root.AddComponent<Rotate>();
    spin.m_rotationAxis = Rotate::Axis::Y;
    spin.m_speed = 240.0f;
    root.AddComponent<LifeTimer>().m_lifeTime = 1.5f;
    return root;
}

} // namespace

void RegisterEffectTemplates() {
    eng::Templates::Register(DUST_EFFECT_TEMPLATE, []() -> eng::Object& { return BuildDust(); });
    eng::Templates::Register(DEATH_ICON_TEMPLATE, []() -> eng::Object& { return BuildDeathIcon(); });
    eng::Templates::Register(EQUIP_EFFECT_TEMPLATE, []() -> eng::Object& { return BuildEquipEffect(); });
}

void AddBattleEffects(GameManager& game) {
    game.m_dustPrefab = eng::Template::FromPath(DUST_EFFECT_TEMPLATE);
    game.m_deathIconDisplayer = eng::Template::FromPath(DEATH_ICON_TEMPLATE);
    eng::Object& listener = eng::Object::Create("SFXListener");
    SFXListener& sounds = listener.AddComponent<SFXListener>();
    sounds.m_smallTeamNum = 5;
    sounds.m_medTeamNum = 10;
    sounds.m_largeTeamNum = 20;
    sounds.m_xLargeTeamNum = 30;
    // If no teams manager exists yet, the equip effect is skipped without a message, so this has
    // to run after the managers are built, as BuildMainScene does.
    if (TeamsManager* teams = TeamsManager::Instance())
        teams->SetEquipParticleEffect(eng::Template::FromPath(EQUIP_EFFECT_TEMPLATE));
}

} // namespace content

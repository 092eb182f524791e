/*
 * Describes each weapon as constant data and turns a description into an object with a body, a
 * joint and a grab box per grip, and drawn child parts. Four template paths are tied to four
 * descriptions, and a table maps a longer list of weapon ids onto those paths, so several ids
 * share one appearance. The records and the ready-made sets are read from that table. A record
 * names its template by path and holds no built weapon, so the templates should be registered
 * before a weapon is made from one.
 */
#include "content/units/WeaponTemplates.hpp"

#include "engine/core/Object.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/physics/ConfigurableJoint.hpp"
#include "engine/physics/RigidBody.hpp"
#include "engine/scenes/Templates.hpp"
#include "game/Gameplay/Weapon.hpp"
#include "game/Misc/MeshLook.hpp"

#include <glm/vec3.hpp>

#include <initializer_list>
#include <string>

namespace content {

namespace {

const eng::Material METAL{{0.72f, 0.72f, 0.76f, 1.0f}};
const eng::Material WOOD{{0.45f, 0.30f, 0.16f, 1.0f}};

// A piece that is only drawn: BuildWeapon gives it a look, but no body or collider.
struct Part {
    const char* name;
    eng::PrimitiveMesh mesh;
    glm::vec3 size;
    glm::vec3 offset;
    eng::Material material;
};

// Attach points are added in the order of the grips, and each spec below puts its first grip at
// the origin, in the hand.
struct WeaponSpec {
    const char* name;
    float mass;
    bool pelvisCarried;
    // Grips in the weapon's frame (its origin sits in the hand).
    std::vector<glm::vec3> grips;
    std::vector<Part> parts;
};

// The weapon's own body has no solid collider while held (its grab volumes are switched off), so it
// costs the physics a jointed body and nothing more. It may sleep: it shares its holder's island, so it
// rests only when the holder does (a corpse), and a weapon kept awake would keep the whole corpse awake.
eng::Object& BuildWeapon(const WeaponSpec& spec) {
    eng::Object& root = eng::Object::Create(spec.name);
    root.SetTag("Weapon");
    root.AddComponent<eng::RigidBody>(spec.mass);
    Weapon& weapon = root.AddComponent<Weapon>();
    weapon.SetPelvisCarried(spec.pelvisCarried);
    for (const glm::vec3& grip : spec.grips) {
        // Each grip gets its own joint, with movement free and rotation locked on all three axes.
        // Nothing is connected here; the weapon receives the joint together with the grip and its
        // box.
        eng::ConfigurableJoint& joint = root.AddComponent<eng::ConfigurableJoint>();
        for (int axis = 0; axis < 3; ++axis) {
            joint.SetLinearMotion(axis, eng::AxisMotion::Free);
            joint.SetAngularMotion(axis, eng::AxisMotion::Locked);
        }
        // The box reaches 0.08 either way along z, so the axe's two grips cover -0.08 to 0.08 and
        // 0.22 to 0.38 without overlapping.
        eng::BoxCollider& grab = root.AddComponent<eng::BoxCollider>(glm::vec3(0.08f, 0.08f, 0.16f));
        grab.SetCentre(grip);
        weapon.AddAttachPoint(joint, grip, &grab);
    }
    for (const Part& part : spec.parts) {
        eng::Object& child = eng::Object::Create(part.name, &root);
        child.GetTransform().SetLocalPosition(part.offset);
        child.AddComponent<MeshLook>(part.mesh, part.size, part.material);
    }
    return root;
}

// The spec is built on the first call and then kept, so the returned reference stays valid. The
// blade is 0.8 long around 0.5, so it runs from 0.1 to 0.9 ahead of the hand, and the guard covers
// its near end.
const WeaponSpec& SwordSpec() {
    static const WeaponSpec spec{
        "Sword",
        0.25f,
        false,
        {{0.0f, 0.0f, 0.0f}},
        {{"Blade", eng::PrimitiveMesh::Box, {0.05f, 0.02f, 0.8f}, {0.0f, -0.04f, 0.5f}, METAL},
         {"Guard", eng::PrimitiveMesh::Box, {0.2f, 0.03f, 0.04f}, {0.0f, -0.04f, 0.09f}, METAL}}};
    return spec;
}

// Two grips make two joints and two grab boxes, the second 0.3 ahead of the first. Table rows that
// use this template are therefore marked two-handed.
const WeaponSpec& AxeSpec() {
    static const WeaponSpec spec{
        "TwoHandedAxe",
        0.35f,
        false,
        {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.3f}},
        {{"Haft", eng::PrimitiveMesh::Cylinder, {0.04f, 0.6f, 0.04f}, {0.0f, -0.04f, 0.45f}, WOOD},
         {"Head", eng::PrimitiveMesh::Box, {0.04f, 0.3f, 0.22f}, {0.0f, 0.06f, 1.0f}, METAL}}};
    return spec;
}

// The limb's long side lies along y, across the forward z axis on which the blade and the axe head
// are placed.
const WeaponSpec& BowSpec() {
    static const WeaponSpec spec{
        "Bow",
        0.15f,
        false,
        {{0.0f, 0.0f, 0.0f}},
        {{"Limb", eng::PrimitiveMesh::Box, {0.03f, 1.1f, 0.05f}, {0.0f, 0.0f, 0.08f}, WOOD}}};
    return spec;
}

// The board is 0.04 thick around 0.08, so it sits 0.06 to 0.10 in front of the hand.
const WeaponSpec& ShieldSpec() {
    static const WeaponSpec spec{
        "Shield",
        0.3f,
        false,
        {{0.0f, 0.0f, 0.0f}},
        {{"Board", eng::PrimitiveMesh::Box, {0.45f, 0.55f, 0.04f}, {0.0f, 0.0f, 0.08f}, WOOD}}};
    return spec;
}

// The function is passed instead of its result, so a spec is not built until the first weapon of
// that kind is made.
void RegisterWeapon(const char* path, const WeaponSpec& (*spec)()) {
    eng::Templates::Register(path, [spec]() -> eng::Object& { return BuildWeapon(spec()); });
}

} // namespace

void RegisterWeaponTemplates() {
    RegisterWeapon(SWORD_TEMPLATE, &SwordSpec);
    RegisterWeapon(AXE_TEMPLATE, &AxeSpec);
    RegisterWeapon(BOW_TEMPLATE, &BowSpec);
    RegisterWeapon(SHIELD_TEMPLATE, &ShieldSpec);
}

namespace {

// Whether a weapon is two-handed is stored apart from its template's grips. The two must agree:
// the flag is set on exactly those rows that use the axe template.
struct Row {
    const char* id;
    const char* path;
    bool twoHanded;
};

// Every weapon id of the tier ladder and the level data, drawn with one of the four templates.
constexpr Row ROWS[] = {{SWORD_ID, SWORD_TEMPLATE, false},
                        {AXE_ID, AXE_TEMPLATE, true},
                        {BOW_ID, BOW_TEMPLATE, false},
                        {SHIELD_ID, SHIELD_TEMPLATE, false},
                        {"club", SWORD_TEMPLATE, false},
                        {"dagger", SWORD_TEMPLATE, false},
                        {"short_sword", SWORD_TEMPLATE, false},
                        {"hand_axe", SWORD_TEMPLATE, false},
                        {"spear", AXE_TEMPLATE, true},
                        {"mace", SWORD_TEMPLATE, false},
                        {"long_sword", SWORD_TEMPLATE, false},
                        {"war_hammer", AXE_TEMPLATE, true},
                        {"battle_axe", SWORD_TEMPLATE, false},
                        {"great_sword", AXE_TEMPLATE, true},
                        {"wooden_shield", SHIELD_TEMPLATE, false},
                        {"iron_shield", SHIELD_TEMPLATE, false}};

// The id doubles as the sprite's name, so renaming an id changes both.
WeaponScriptable::WeaponData RecordOf(const Row& row) {
    WeaponScriptable::WeaponData data;
    data.clientID = row.id;
    data.weaponObject = eng::Template::FromPath(row.path);
    data.weaponSprite = row.id;
    data.twoHanded = row.twoHanded;
    return data;
}

} // namespace

// The comparison is exact and case-sensitive, and the first matching row wins, so a repeated id
// further down would not be reached.
std::optional<WeaponScriptable::WeaponData> WeaponRecord(std::string_view clientId) {
    for (const Row& row : ROWS)
        if (clientId == row.id) return RecordOf(row);
    return std::nullopt;
}

// The list keeps the table's order and is built afresh on each call, so callers may change their
// copy.
std::vector<WeaponScriptable::WeaponData> WeaponRecords() {
    std::vector<WeaponScriptable::WeaponData> records;
    for (const Row& row : ROWS)
        records.push_back(RecordOf(row));
    return records;
}

// The second slot is left empty. The id must keep its row in the table: without it the lookup
// gives none, and the set would hold no weapon without any error.
std::shared_ptr<WeaponScriptable> SwordSet() {
    return std::make_shared<WeaponScriptable>(WeaponRecord(SWORD_ID), std::nullopt);
}

std::shared_ptr<WeaponScriptable> SwordAndShieldSet() {
    return std::make_shared<WeaponScriptable>(WeaponRecord(SWORD_ID), WeaponRecord(SHIELD_ID));
}

// A two-handed weapon takes just the first slot as well; its record's flag tells it apart from a
// single sword.
std::shared_ptr<WeaponScriptable> TwoHandedSet() {
    return std::make_shared<WeaponScriptable>(WeaponRecord(AXE_ID), std::nullopt);
}

} // namespace content

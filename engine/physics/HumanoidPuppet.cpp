/*
 * Turns a fixed table of body parts into a scaled layout and then into live objects under a root.
 * HumanoidLayout scales the table to the wanted height and mass; BuildHumanoidPuppet walks that
 * list once, making for each part an object, a body, a collider and, except for the hips, a joint
 * to its parent. A part's place in the layout is also its index in the body list, which is why
 * parents must stand before their children in the table. The rest pose is captured last, when all
 * muscles exist.
 */
#include "engine/physics/HumanoidPuppet.hpp"

#include "engine/core/Object.hpp"
#include "engine/physics/ConfigurableJoint.hpp"
#include "engine/physics/PhysicsWorld.hpp"
#include "engine/physics/Puppet.hpp"
#include "engine/physics/RigidBody.hpp"

#include <array>
#include <cmath>
#include <string>

namespace eng {

namespace {

// Height the table is measured at. The wanted height is divided by it to get the scale, so it must
// change together with the table's numbers.
constexpr float REFERENCE_HEIGHT = 1.8f;

// One line of the table. Centre and anchor are both measured from the root's origin, not from the
// parent, and parent is the index of an earlier row, or -1 for the hips.
struct PartRow {
    std::string_view name;
    HumanoidBone bone;
    int parent;
    ColliderShape shape;
    glm::vec3 size;
    int axis;
    float share; // of the total mass, before normalising
    glm::vec3 centre;
    glm::vec3 anchor;
    glm::vec3 low;
    glm::vec3 high;
};

using S = ColliderShape;
using B = HumanoidBone;

// A 1.8 m figure, arms hanging, +X to its right. Limits: x swings forward (negative for limbs hanging
// down), z raises sideways.
// clang-format off
constexpr std::array<PartRow, static_cast<std::size_t>(HumanoidBone::COUNT)> ROWS{{
    // name          bone              parent shape       size                    axis share   centre                 anchor               low              high
    {"Hips",          B::Hips,          -1, S::Capsule, {0.12f, 0.36f, 0},      0, 0.15f,  {0, 0.95f, 0},         {0, 0.95f, 0},       {},              {}},
    {"Spine",         B::Spine,          0, S::Capsule, {0.13f, 0.46f, 0},      1, 0.22f,  {0, 1.24f, 0},         {0, 1.04f, 0},       {-20, -25, -25}, {35, 25, 25}},
    {"Head",          B::Head,           1, S::Sphere,  {0.12f, 0, 0},          1, 0.08f,  {0, 1.67f, 0},         {0, 1.50f, 0},       {-40, -50, -30}, {40, 50, 30}},
    {"UpperArmLeft",  B::UpperArmLeft,   1, S::Capsule, {0.05f, 0.32f, 0},      1, 0.03f,  {-0.21f, 1.30f, 0},    {-0.21f, 1.45f, 0},  {-100, -45, -90},{45, 45, 10}},
    {"ForearmLeft",   B::ForearmLeft,    3, S::Capsule, {0.045f, 0.28f, 0},     1, 0.02f,  {-0.21f, 1.01f, 0},    {-0.21f, 1.15f, 0},  {-140, -10, -5}, {0, 10, 5}},
    {"HandLeft",      B::HandLeft,       4, S::Box,     {0.05f, 0.16f, 0.09f},  1, 0.008f, {-0.21f, 0.79f, 0},    {-0.21f, 0.87f, 0},  {-60, -15, -30}, {60, 15, 30}},
    {"UpperArmRight", B::UpperArmRight,  1, S::Capsule, {0.05f, 0.32f, 0},      1, 0.03f,  {0.21f, 1.30f, 0},     {0.21f, 1.45f, 0},   {-100, -45, -10},{45, 45, 90}},
    {"ForearmRight",  B::ForearmRight,   6, S::Capsule, {0.045f, 0.28f, 0},     1, 0.02f,  {0.21f, 1.01f, 0},     {0.21f, 1.15f, 0},   {-140, -10, -5}, {0, 10, 5}},
    {"HandRight",     B::HandRight,      7, S::Box,     {0.05f, 0.16f, 0.09f},  1, 0.008f, {0.21f, 0.79f, 0},     {0.21f, 0.87f, 0},   {-60, -15, -30}, {60, 15, 30}},
    {"ThighLeft",     B::ThighLeft,      0, S::Capsule, {0.075f, 0.46f, 0},     1, 0.10f,  {-0.10f, 0.67f, 0},    {-0.10f, 0.90f, 0},  {-100, -30, -40},{30, 30, 10}},
    {"ShinLeft",      B::ShinLeft,       9, S::Capsule, {0.055f, 0.40f, 0},     1, 0.045f, {-0.10f, 0.25f, 0},    {-0.10f, 0.44f, 0},  {0, -5, -5},     {140, 5, 5}},
    {"FootLeft",      B::FootLeft,      10, S::Box,     {0.09f, 0.06f, 0.22f},  1, 0.015f, {-0.10f, 0.03f, 0.04f},{-0.10f, 0.06f, 0},  {-30, -10, -20}, {45, 10, 20}},
    {"ThighRight",    B::ThighRight,     0, S::Capsule, {0.075f, 0.46f, 0},     1, 0.10f,  {0.10f, 0.67f, 0},     {0.10f, 0.90f, 0},   {-100, -30, -10},{30, 30, 40}},
    {"ShinRight",     B::ShinRight,     12, S::Capsule, {0.055f, 0.40f, 0},     1, 0.045f, {0.10f, 0.25f, 0},     {0.10f, 0.44f, 0},   {0, -5, -5},     {140, 5, 5}},
    {"FootRight",     B::FootRight,     13, S::Box,     {0.09f, 0.06f, 0.22f},  1, 0.015f, {0.10f, 0.03f, 0.04f}, {0.10f, 0.06f, 0},   {-30, -10, -20}, {45, 10, 20}},
}};
// clang-format on

} // namespace

// Shares need not add up to 1, since each is divided by their sum. They add up to 0.886 here, so
// at 70 kg the hips get 70 * 0.15 / 0.886, about 11.85 kg.
std::vector<HumanoidPart> HumanoidLayout(const HumanoidSpec& spec) {
    // Zero, negative, infinite and NaN values fall back to the defaults, so none of them reaches
    // the scale or the masses.
    const float height = std::isfinite(spec.height) && spec.height > 0.0f ? spec.height : REFERENCE_HEIGHT;
    const float mass = std::isfinite(spec.mass) && spec.mass > 0.0f ? spec.mass : 70.0f;
    const float scale = height / REFERENCE_HEIGHT;
    float shares = 0.0f;
    for (const PartRow& row : ROWS)
        shares += row.share;
    std::vector<HumanoidPart> parts;
    parts.reserve(ROWS.size());
    for (const PartRow& row : ROWS) {
        HumanoidPart part;
        part.name = row.name;
        part.bone = row.bone;
        part.parent = row.parent;
        part.shape = row.shape;
        // Lengths scale, angles do not: at a height of 0.9 m the scale is 0.5 and the hips' centre
        // drops from 0.95 to 0.475, while the joint limits stay as they are.
        part.size = row.size * scale;
        part.axis = row.axis;
        part.mass = mass * row.share / shares;
        part.centre = row.centre * scale;
        part.jointAnchor = row.anchor * scale;
        part.angularLow = row.low;
        part.angularHigh = row.high;
        parts.push_back(part);
    }
    return parts;
}

Puppet& BuildHumanoidPuppet(Object& root, const HumanoidSpec& spec) {
    const std::vector<HumanoidPart> parts = HumanoidLayout(spec);
    Object& holder = Object::Create("Ragdoll", &root);
    holder.SetLayer(spec.layer);
    Puppet& puppet = holder.AddComponent<Puppet>();
    puppet.SetTargetRoot(&root);
    puppet.SetMuscleStrength(spec.muscleStrength);
    // Group 0 means no group, so the bodies may touch; otherwise they share a new group and the
    // pair filter drops every pair within it.
    const int group = spec.selfCollision ? 0 : PhysicsWorld::Get().NewIgnoreGroup();
    const Transform& rootTransform = root.GetTransform();
    const glm::quat rootRotation = rootTransform.Rotation();

    std::vector<RigidBody*> bodies;
    for (const HumanoidPart& part : parts) {
        // Nested like a skeleton, so a change made to the hips and their children reaches every body.
        Object* parent = part.parent >= 0 ? &bodies[static_cast<std::size_t>(part.parent)]->Owner() : &holder;
        Object& object = Object::Create(std::string(part.name), parent);
        object.SetLayer(spec.layer);
        // Set in world terms after parenting, so the nesting does not shift the part. It has to
        // come before the joint connects, as Connect takes the bodies' relative pose as the rest
        // pose.
        object.GetTransform().SetPositionAndRotation(rootTransform.TransformPoint(part.centre), rootRotation);
        RigidBody& body = object.AddComponent<RigidBody>(part.mass);
        body.SetIgnoreGroup(group);
        // The layout uses just these three shapes, so one of the cases sets the pointer before it
        // is used.
        Collider* collider = nullptr;
        switch (part.shape) {
        case ColliderShape::Box:
            collider = &object.AddComponent<BoxCollider>(part.size);
            break;
        case ColliderShape::Sphere:
            collider = &object.AddComponent<SphereCollider>(part.size.x);
            break;
        case ColliderShape::Capsule:
            collider = &object.AddComponent<CapsuleCollider>(part.size.x, part.size.y, part.axis);
            break;
        }
        collider->SetMaterial(spec.material);
        ConfigurableJoint* joint = nullptr;
        // The hips have no parent, so they get no joint and the puppet receives a null one for
        // them.
        if (part.parent >= 0) {
            joint = &object.AddComponent<ConfigurableJoint>();
            joint->SetWorldAnchor(rootTransform.TransformPoint(part.jointAnchor));
            for (int axis = 0; axis < 3; ++axis) {
                joint->SetLinearMotion(axis, AxisMotion::Locked);
                joint->SetAngularMotion(axis, AxisMotion::Limited, part.angularLow[axis],
                                        part.angularHigh[axis]);
            }
            // The anchor is already set here, because it takes effect only at Connect. The
            // parent's body exists, since its row came earlier.
            joint->Connect(*bodies[static_cast<std::size_t>(part.parent)]);
        }
        bodies.push_back(&body);
        puppet.AddMuscle(std::string(part.name), body, joint, part.parent);
    }
    puppet.CaptureRestPose();
    return puppet;
}

} // namespace eng

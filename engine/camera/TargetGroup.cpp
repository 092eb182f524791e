/*
 * Finds the weighted centre and bounding radius of a set of targets, and how far back a camera
 * must stand to fit a sphere. Centre and BoundingRadius read the targets' current positions on
 * each call and count the members that pass Live. MoveToCentre places the group's own object at
 * that centre.
 */
#include "engine/camera/TargetGroup.hpp"

#include "engine/camera/CameraPose.hpp"
#include "engine/core/Object.hpp"

#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

#include <algorithm>
#include <cmath>

namespace eng {

namespace {

bool Live(const TargetGroup::Member& member) {
    // The null test must precede the position read, as a target may be destroyed while still
    // listed.
    return member.weight > 0.0f && member.target.Get() != nullptr &&
           IsFinite(member.target->GetTransform().Position());
}

} // namespace

void TargetGroup::AddMember(Object* target, float weight, float radius) {
    if (!target) return;
    // A non-finite weight becomes 0, so the member stays listed but isn't counted.
    m_members.push_back({Handle<Object>(target), std::isfinite(weight) ? weight : 0.0f,
                         std::isfinite(radius) ? std::max(radius, 0.0f) : 0.0f});
}

int TargetGroup::LiveCount() const {
    return static_cast<int>(std::count_if(m_members.begin(), m_members.end(), Live));
}

std::optional<glm::vec3> TargetGroup::Centre() const {
    glm::vec3 sum(0.0f);
    float weights = 0.0f;
    for (const Member& member : m_members) {
        if (!Live(member)) continue;
        sum += member.target->GetTransform().Position() * member.weight;
        weights += member.weight;
    }
    // No live member means no centre, and this also avoids dividing by zero.
    if (!(weights > 0.0f)) return std::nullopt;
    // Weight 1 at x = 0 and weight 3 at x = 4 give x = 3.
    const glm::vec3 centre = sum / weights;
    if (!IsFinite(centre)) return std::nullopt;
    return centre;
}

std::optional<float> TargetGroup::BoundingRadius() const {
    const std::optional<glm::vec3> centre = Centre();
    if (!centre) return std::nullopt;
    float radius = 0.0f;
    for (const Member& member : m_members) {
        if (!Live(member)) continue;
        // Measured from the weighted centre: in that example, with radii of 0.5, the far member
        // gives 3 + 0.5 = 3.5.
        radius =
            std::max(radius, glm::length(member.target->GetTransform().Position() - *centre) + member.radius);
    }
    return radius;
}

bool TargetGroup::MoveToCentre() {
    const std::optional<glm::vec3> centre = Centre();
    if (!centre) return false;
    GetTransform().SetPosition(*centre);
    return true;
}

std::optional<float> FramingDistance(float radius, float fieldOfView, float aspect, float margin) noexcept {
    if (!std::isfinite(radius) || !(fieldOfView > 0.0f && fieldOfView < 180.0f) || !(aspect > 0.0f) ||
        !std::isfinite(aspect) || !std::isfinite(margin))
        return std::nullopt;
    // The margin is taken off both sides; its cap of 0.45 leaves at least a tenth of the picture.
    const float free = 1.0f - 2.0f * std::clamp(margin, 0.0f, 0.45f);
    const float halfVertical = std::tan(glm::radians(fieldOfView) * 0.5f) * free;
    const float halfHorizontal = std::tan(glm::radians(fieldOfView) * 0.5f) * aspect * free;
    // The smaller tangent decides. At 90 degrees, aspect 1.5 and no margin it is 1, so radius 1
    // needs a distance of 1.414.
    const float halfTan = std::min(halfVertical, halfHorizontal);
    if (!(halfTan > 0.0f)) return std::nullopt;
    // The sphere touches the narrower side of the view cone.
    return std::max(radius, 0.0f) * std::sqrt(1.0f + 1.0f / (halfTan * halfTan));
}

} // namespace eng

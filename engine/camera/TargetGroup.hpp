// A group of scene objects framed as one target: the weighted centre of the members that still exist and
// the radius around it that holds them all. Members are weak: a destroyed one drops out by itself.
#pragma once

#include "engine/core/Component.hpp"
#include "engine/core/Handle.hpp"

#include <glm/vec3.hpp>

#include <optional>
#include <vector>

namespace eng {

class TargetGroup final : public Component {
public:
    struct Member {
        Handle<Object> target;
        float weight = 1.0f;
        float radius = 0.5f; // how much room the member takes around its position
    };

    void Clear() noexcept { m_members.clear(); }
    void AddMember(Object* target, float weight = 1.0f, float radius = 0.5f);
    void SetMembers(std::vector<Member> members) { m_members = std::move(members); }
    [[nodiscard]] const std::vector<Member>& Members() const noexcept { return m_members; }
    // Members that exist and weigh more than 0.
    [[nodiscard]] int LiveCount() const;

    // Weighted centre of the live members; none when no member is live.
    [[nodiscard]] std::optional<glm::vec3> Centre() const;
    // Smallest radius around Centre() holding every live member with its own radius; none like Centre().
    [[nodiscard]] std::optional<float> BoundingRadius() const;
    // Moves the group's object to Centre(); with no live member it stays where it was. Returns whether
    // it moved.
    bool MoveToCentre();

private:
    std::vector<Member> m_members;
};

// Distance at which a sphere of `radius` fits a view of vertical field of view `fieldOfView` (degrees) and
// `aspect` (width / height), with `margin` of the picture left free on each side (0 to 0.45). Bad input
// (NaN, a field of view outside (0, 180), a non-positive aspect) gives none.
[[nodiscard]] std::optional<float> FramingDistance(float radius, float fieldOfView, float aspect,
                                                   float margin = 0.0f) noexcept;

} // namespace eng

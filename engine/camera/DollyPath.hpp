// A smooth path for a camera to ride: waypoints in the path object's local space joined by a Catmull-Rom
// curve through every waypoint. Positions along it are in path units, 0 at the first waypoint and
// WaypointCount() - 1 at the last.
#pragma once

#include "engine/core/Component.hpp"

#include <glm/vec3.hpp>

#include <vector>

namespace eng {

class DollyPath final : public Component {
public:
    [[nodiscard]] const std::vector<glm::vec3>& Waypoints() const noexcept { return m_waypoints; }
    void SetWaypoints(std::vector<glm::vec3> waypoints);
    // Writes waypoint `index`, growing the list when it is past the end; non-finite points are refused.
    void SetWaypoint(int index, const glm::vec3& localPosition);
    [[nodiscard]] int WaypointCount() const noexcept { return static_cast<int>(m_waypoints.size()); }
    // Highest path position: WaypointCount() - 1 (0 for one waypoint or none).
    [[nodiscard]] float MaxPosition() const noexcept;
    // World point at a path position (clamped to the path). With no waypoint: the path object's own
    // position; with one, or all at the same place: that point.
    [[nodiscard]] glm::vec3 EvaluatePosition(float pathPosition) const;
    // World length of the curve, summed over small steps.
    [[nodiscard]] float PathLength() const;

private:
    [[nodiscard]] glm::vec3 LocalPoint(float pathPosition) const;
    std::vector<glm::vec3> m_waypoints;
};

} // namespace eng

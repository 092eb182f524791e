/*
 * Evaluates a smooth curve through waypoints held in local space. EvaluatePosition takes the local
 * point from LocalPoint and moves it into world space, and PathLength samples EvaluatePosition to
 * add up a length. Waypoints are checked for finite values as they are stored, so evaluation
 * doesn't test them again.
 */
#include "engine/camera/DollyPath.hpp"

#include "engine/camera/CameraPose.hpp"
#include "engine/core/Object.hpp"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

namespace eng {

namespace {

constexpr int LENGTH_STEPS_PER_SEGMENT = 16;

// Runs from p1 at t = 0 to p2 at t = 1; p0 and p3 just shape the tangents.
glm::vec3 CatmullRom(const glm::vec3& p0, const glm::vec3& p1, const glm::vec3& p2, const glm::vec3& p3,
                     float t) {
    const float t2 = t * t;
    const float t3 = t2 * t;
    return 0.5f * (2.0f * p1 + (p2 - p0) * t + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * t2 +
                   (3.0f * p1 - p0 - 3.0f * p2 + p3) * t3);
}

} // namespace

void DollyPath::SetWaypoints(std::vector<glm::vec3> waypoints) {
    // Dropping a bad point moves later ones down, so their path positions shift by one.
    std::erase_if(waypoints, [](const glm::vec3& p) { return !IsFinite(p); });
    m_waypoints = std::move(waypoints);
}

void DollyPath::SetWaypoint(int index, const glm::vec3& localPosition) {
    if (index < 0 || !IsFinite(localPosition)) return;
    if (static_cast<std::size_t>(index) >= m_waypoints.size())
        m_waypoints.resize(static_cast<std::size_t>(index) + 1, localPosition);
    m_waypoints[static_cast<std::size_t>(index)] = localPosition;
}

float DollyPath::MaxPosition() const noexcept {
    return m_waypoints.size() < 2 ? 0.0f : static_cast<float>(m_waypoints.size() - 1);
}

glm::vec3 DollyPath::LocalPoint(float pathPosition) const {
    if (m_waypoints.empty()) return glm::vec3(0.0f);
    const float maxPosition = MaxPosition();
    const float p = std::isfinite(pathPosition) ? std::clamp(pathPosition, 0.0f, maxPosition) : 0.0f;
    if (m_waypoints.size() == 1) return m_waypoints.front();
    const int last = static_cast<int>(m_waypoints.size()) - 1;
    // The end of the path belongs to the last segment: with four waypoints, p = 3 gives segment 2
    // and t = 1, which is the last waypoint.
    const int segment = std::min(static_cast<int>(std::floor(p)), last - 1);
    const float t = p - static_cast<float>(segment);
    // Clamping repeats the first or last waypoint where a segment has no outer neighbour.
    const auto at = [&](int i) { return m_waypoints[static_cast<std::size_t>(std::clamp(i, 0, last))]; };
    return CatmullRom(at(segment - 1), at(segment), at(segment + 1), at(segment + 2), t);
}

glm::vec3 DollyPath::EvaluatePosition(float pathPosition) const {
    if (m_waypoints.empty()) return GetTransform().Position();
    return GetTransform().TransformPoint(LocalPoint(pathPosition));
}

float DollyPath::PathLength() const {
    if (m_waypoints.size() < 2) return 0.0f;
    // Three waypoints give 32 steps of 1/16 path unit each.
    const int steps = LENGTH_STEPS_PER_SEGMENT * (static_cast<int>(m_waypoints.size()) - 1);
    float length = 0.0f;
    glm::vec3 previous = EvaluatePosition(0.0f);
    for (int i = 1; i <= steps; ++i) {
        // Points are measured in world space, so the object's scale counts towards the length.
        const glm::vec3 next =
            EvaluatePosition(MaxPosition() * static_cast<float>(i) / static_cast<float>(steps));
        length += glm::length(next - previous);
        previous = next;
    }
    return length;
}

} // namespace eng

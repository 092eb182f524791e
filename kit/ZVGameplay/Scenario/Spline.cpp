/*
 * Evaluates and edits a chain of cubic Bezier curves in which neighbours share their end point, so
 * each curve starts three points after the one before. Points are stored in local space and
 * converted on the way in and out when m_isInWorldSpace is set. Edits go through SetControlPoint,
 * which carries handles along and lets EnforceMode line up the opposite one. CalculateDistribution
 * measures each curve's share of the length, and InternalPoint uses the shares to spread t by
 * length. The editing methods do not measure again, so the shares describe the points as of the
 * last CalculateDistribution.
 */
#include "kit/ZVGameplay/Scenario/Spline.hpp"

#include "engine/core/Object.hpp"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

namespace ZVGameplay {

namespace {

constexpr float MIN_LENGTH = 1e-5f;
// Limits of the sampling step as a fraction of the sampled range: at most about 1000 steps and at
// least about 5.
constexpr float MIN_STEP = 0.001f;
constexpr float MAX_STEP = 0.2f;
constexpr float DISTRIBUTION_ACCURACY = 100.0f;

} // namespace

glm::vec3 Spline::GetPoint(const glm::vec3& p0, const glm::vec3& p1, const glm::vec3& p2, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    const float u = 1.0f - t;
    return u * u * p0 + 2.0f * u * t * p1 + t * t * p2;
}

glm::vec3 Spline::GetFirstDerivative(const glm::vec3& p0, const glm::vec3& p1, const glm::vec3& p2, float t) {
    return 2.0f * (1.0f - t) * (p1 - p0) + 2.0f * t * (p2 - p1);
}

glm::vec3 Spline::GetPoint(const glm::vec3& p0, const glm::vec3& p1, const glm::vec3& p2, const glm::vec3& p3,
                           float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    const float u = 1.0f - t;
    return u * u * u * p0 + 3.0f * u * u * t * p1 + 3.0f * u * t * t * p2 + t * t * t * p3;
}

glm::vec3 Spline::GetFirstDerivative(const glm::vec3& p0, const glm::vec3& p1, const glm::vec3& p2,
                                     const glm::vec3& p3, float t) {
    // The result is the change per unit of this one curve's t, not of the whole chain's.
    t = std::clamp(t, 0.0f, 1.0f);
    const float u = 1.0f - t;
    return 3.0f * u * u * (p1 - p0) + 6.0f * u * t * (p2 - p1) + 3.0f * t * t * (p3 - p2);
}

void Spline::OnCreate() {
    // Must come first, so that there is at least one curve to measure.
    InitSpline();
    CalculateDistribution();
}

glm::vec3 Spline::InternalPoint(float t, bool distributed) const {
    const int curves = CurveCount();
    if (curves <= 0) return m_points.empty() ? glm::vec3(0.0f) : m_points.front();
    int i = 0;
    if (t >= 1.0f) {
        t = 1.0f;
        i = static_cast<int>(m_points.size()) - 4;
    } else {
        float u = t;
        const auto& shares = m_segmentDistribution;
        // Shares are used only if there is one for each curve. After a point is added the counts
        // differ, and t is spread evenly until the shares are measured again.
        if (distributed && static_cast<int>(shares.size()) == curves) {
            const float b = 1.0f / static_cast<float>(curves);
            // From here u is the position on a scale where every curve takes an equal part b,
            // while t is a fraction of the length. With shares 0.25 and 0.75, t = 0.5 leaves 0.25
            // for the second curve, so u = 0.5 + 0.5 * 0.25 / 0.75 = 0.667, a third of the way
            // into it.
            u = shares[0] > 0.0f ? b * t / shares[0] : 0.0f;
            float cumulative = shares[0];
            int k = 1;
            // Past the sum of the shares (separate estimates) the last curve takes the rest.
            while (cumulative < t && k < curves) {
                u = b * static_cast<float>(k) + (shares[k] > 0.0f ? b * (t - cumulative) / shares[k] : 0.0f);
                cumulative += shares[k];
                ++k;
            }
        }
        u = std::clamp(u, 0.0f, 1.0f) * static_cast<float>(curves);
        // The whole part selects the curve and the remainder is its local t: with 3 curves, u =
        // 0.5 becomes 1.5, so curve 1 at 0.5, starting at point 3. The min keeps u = 1 on the last
        // curve.
        i = std::min(static_cast<int>(u), curves - 1);
        t = u - static_cast<float>(i);
        i *= 3;
    }
    const auto at = [&](int k) { return m_points[static_cast<std::size_t>(i + k)]; };
    return GetPoint(at(0), at(1), at(2), at(3), t);
}

glm::vec3 Spline::GetPoint(float t) const {
    const glm::vec3 local = InternalPoint(t, m_distributedEvaluation);
    return m_isInWorldSpace ? GetTransform().TransformPoint(local) : local;
}

glm::vec3 Spline::GetVelocity(float t) const {
    const int curves = CurveCount();
    if (curves <= 0) return glm::vec3(0.0f);
    int i = 0;
    if (t >= 1.0f) {
        t = 1.0f;
        i = static_cast<int>(m_points.size()) - 4;
    } else {
        const float u = std::clamp(t, 0.0f, 1.0f) * static_cast<float>(curves);
        i = std::min(static_cast<int>(u), curves - 1);
        t = u - static_cast<float>(i);
        i *= 3;
    }
    const auto at = [&](int k) { return m_points[static_cast<std::size_t>(i + k)]; };
    return GetFirstDerivative(at(0), at(1), at(2), at(3), t) - GetTransform().LocalPosition();
}

glm::vec3 Spline::GetControlPoint(int index) const {
    if (index < 0 || index >= ControlPointCount()) return glm::vec3(0.0f);
    return m_points[static_cast<std::size_t>(index)];
}

void Spline::SetControlPoint(int index, glm::vec3 point) {
    const int count = ControlPointCount();
    if (index < 0 || index >= count) return;
    // Converted before any difference is taken, since the stored points are local.
    if (m_isInWorldSpace) point = GetTransform().InverseTransformPoint(point);
    auto& p = m_points;
    const auto at = [&](int k) -> glm::vec3& { return p[static_cast<std::size_t>(k)]; };
    // Every third point is a joint where curves meet. Its handles move by the same amount, so the
    // shape around it is kept.
    if (index % 3 == 0) {
        const glm::vec3 delta = point - at(index);
        // In a loop the first and last points are one joint and must stay equal. With 7 points,
        // moving point 0 also shifts handles 1 and 5 and puts point 6 in the same place.
        if (m_loop && count >= 4) {
            if (index == 0) {
                at(1) += delta;
                at(count - 2) += delta;
                at(count - 1) = point;
            } else if (index == count - 1) {
                at(0) = point;
                at(1) += delta;
                at(index - 1) += delta;
            } else {
                at(index - 1) += delta;
                at(index + 1) += delta;
            }
        } else {
            if (index > 0) at(index - 1) += delta;
            if (index + 1 < count) at(index + 1) += delta;
        }
    }
    // Written only now because the delta above needs the old position.
    at(index) = point;
    EnforceMode(index);
}

int Spline::ModeIndex(int index) const {
    // Groups a joint with the handles on both sides: points 0 and 1 give 0, points 2, 3, 4 give 1,
    // points 5, 6, 7 give 2.
    return (index + 1) / 3;
}

Spline::BezierControlPointMode Spline::GetControlPointMode(int index) const {
    const int mode = ModeIndex(index);
    if (mode < 0 || mode >= static_cast<int>(m_modes.size())) return BezierControlPointMode::Free;
    return m_modes[static_cast<std::size_t>(mode)];
}

void Spline::SetControlPointMode(int index, BezierControlPointMode mode) {
    const int modeIndex = ModeIndex(index);
    const int modes = static_cast<int>(m_modes.size());
    if (modeIndex < 0 || modeIndex >= modes) return;
    m_modes[static_cast<std::size_t>(modeIndex)] = mode;
    // The two ends of a loop are one joint, so they carry the same mode.
    if (m_loop) {
        if (modeIndex == 0)
            m_modes.back() = mode;
        else if (modeIndex == modes - 1)
            m_modes.front() = mode;
    }
    EnforceMode(index);
}

void Spline::EnforceMode(int index) {
    const int count = ControlPointCount();
    const int modeIndex = ModeIndex(index);
    const int modes = static_cast<int>(m_modes.size());
    if (count < 4 || modeIndex < 0 || modeIndex >= modes) return;
    const BezierControlPointMode mode = m_modes[static_cast<std::size_t>(modeIndex)];
    // The end joints of an open chain have a handle on one side only, so there is nothing to line
    // up.
    if (mode == BezierControlPointMode::Free || (!m_loop && (modeIndex == 0 || modeIndex == modes - 1)))
        return;
    const int middle = modeIndex * 3;
    int fixed = 0;
    int enforced = 0;
    // The handle on the side of the given index stays and the opposite one is adjusted; for the
    // joint itself the earlier handle stays. At the ends of a loop the neighbour wraps round: with
    // 7 points, the handle before point 0 is point 5 and the one after point 6 is point 1.
    if (index <= middle) {
        fixed = middle - 1 < 0 ? count - 2 : middle - 1;
        enforced = middle + 1 >= count ? 1 : middle + 1;
    } else {
        fixed = middle + 1 >= count ? 1 : middle + 1;
        enforced = middle - 1 < 0 ? count - 2 : middle - 1;
    }
    auto& p = m_points;
    const glm::vec3 centre = p[static_cast<std::size_t>(middle)];
    // Adding this to the centre mirrors the fixed handle. Aligned keeps only the direction and the
    // other handle's own distance: with the centre at 0, the fixed handle at -1 and the other 3
    // away, it lands at 3 instead of 1.
    glm::vec3 tangent = centre - p[static_cast<std::size_t>(fixed)];
    if (mode == BezierControlPointMode::Aligned) {
        const float length = glm::length(tangent);
        tangent = length > MIN_LENGTH
                      ? tangent / length * glm::distance(centre, p[static_cast<std::size_t>(enforced)])
                      : glm::vec3(0.0f);
    }
    p[static_cast<std::size_t>(enforced)] = centre + tangent;
}

void Spline::SetLoop(bool loop) {
    m_loop = loop;
    if (loop && !m_modes.empty() && !m_points.empty()) {
        m_modes.back() = m_modes.front();
        // Setting the first point to its own position runs the loop branch, which pulls the last
        // point onto it, so m_loop has to be set already. The point goes in as world space when
        // needed because SetControlPoint converts it back.
        SetControlPoint(0, m_isInWorldSpace ? GetTransform().TransformPoint(m_points.front())
                                            : m_points.front());
    }
}

void Spline::AddPointAtIndex(int point) {
    const int count = ControlPointCount();
    // Valid values name a joint that has a curve before it: 1 or 2 with 7 points.
    if (point <= 0 || 3 * point >= count) return;
    // Halfway between the two joints in a straight line, not on the curve itself.
    const glm::vec3 m = 0.5f * (m_points[static_cast<std::size_t>(3 * point)] +
                                m_points[static_cast<std::size_t>(3 * point - 3)]);
    const glm::vec3 x(1.0f, 0.0f, 0.0f);
    // Inserts handle, joint, handle between the two old handles of the curve, so each old handle
    // stays with its joint. For point 1 they go in at index 2 and the new joint becomes point 3.
    m_points.insert(m_points.begin() + (3 * point - 1), {m - x, m, m + x});
    m_modes.push_back(m_modes.empty() ? BezierControlPointMode::Free : m_modes.back());
    EnforceMode(ControlPointCount() - 4);
    if (m_loop) {
        m_points.back() = m_points.front();
        m_modes.back() = m_modes.front();
        EnforceMode(0);
    }
}

void Spline::Reset() {
    m_points = {{1.0f, 0.0f, 0.0f}, {2.0f, 0.0f, 0.0f}, {3.0f, 0.0f, 0.0f}, {4.0f, 0.0f, 0.0f}};
    m_modes = {BezierControlPointMode::Free, BezierControlPointMode::Free};
}

void Spline::InitSpline() {
    // Points that are already set are kept; only an empty spline gets the default straight curve.
    if (m_points.empty()) Reset();
}

float Spline::AccuracyToStepSize(float accuracy) {
    if (accuracy <= 0.0f) return MAX_STEP;
    // An accuracy of 100 gives 0.01; 2 would give 0.5 and is held at 0.2.
    return std::clamp(1.0f / accuracy, MIN_STEP, MAX_STEP);
}

float Spline::GetLengthApproximately(float startNormalizedT, float endNormalizedT, float accuracy) const {
    // The ends may come in either order and are cut to 0..1; an empty range has length 0.
    const float s = std::max(std::min(startNormalizedT, endNormalizedT), 0.0f);
    const float e = std::min(std::max(startNormalizedT, endNormalizedT), 1.0f);
    if (e <= s) return 0.0f;
    // Scaled to the range, so a short piece gets as many samples as the whole spline.
    const float step = AccuracyToStepSize(accuracy) * (e - s);
    float length = 0.0f;
    // Samples without the distribution, because the shares are themselves computed from these
    // lengths. Being in local space, the result leaves out the object's scale.
    glm::vec3 last = InternalPoint(s, false);
    for (float t = s + step; t < e; t += step) {
        const glm::vec3 next = InternalPoint(t, false);
        length += glm::distance(last, next);
        last = next;
    }
    // The last chord covers what is left between the final sample and the exact end.
    return length + glm::distance(last, InternalPoint(e, false));
}

void Spline::CalculateDistribution() {
    const int curves = CurveCount();
    m_segmentDistribution.assign(static_cast<std::size_t>(std::max(curves, 0)), 0.0f);
    const float total = GetLengthApproximately(0.0f, 1.0f, DISTRIBUTION_ACCURACY);
    // A chain of zero length keeps even shares rather than dividing by zero.
    for (int i = 0; i < curves; ++i) {
        // Each curve takes an equal part of the undistributed t, so this range covers exactly
        // curve i. Curves of length 1 and 3 get shares 0.25 and 0.75.
        const float from = static_cast<float>(i) / static_cast<float>(curves);
        const float to = static_cast<float>(i + 1) / static_cast<float>(curves);
        m_segmentDistribution[static_cast<std::size_t>(i)] =
            total > MIN_LENGTH ? GetLengthApproximately(from, to, DISTRIBUTION_ACCURACY) / total
                               : 1.0f / static_cast<float>(curves);
    }
}

glm::vec3 Spline::FindClosestPoint(const glm::vec3& worldPos, float& normalizedT, float accuracy) const {
    // A negative value marks that nothing has been sampled yet, so the first sample is accepted
    // whatever its distance.
    normalizedT = -1.0f;
    const float step = AccuracyToStepSize(accuracy);
    float best = 0.0f;
    glm::vec3 closest(0.0f);
    // Plain scan with no refinement, so the answer is only as fine as the step; a higher accuracy
    // costs more evaluations. Of equally near samples the earliest is kept.
    for (float t = 0.0f; t < 1.0f; t += step) {
        const glm::vec3 point = GetPoint(t);
        const float distance = glm::distance(point, worldPos);
        if (normalizedT < 0.0f || distance < best) {
            best = distance;
            normalizedT = t;
            closest = point;
        }
    }
    return closest;
}

} // namespace ZVGameplay

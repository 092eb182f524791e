// A chain of cubic Bézier curves in the component's local space (or speaking world coordinates), with
// tangent rules at the joints, an optional loop and evaluation by approximate arc length. Needs eng_core.
#pragma once

#include "engine/core/Component.hpp"
#include "engine/render/Colour.hpp"

#include <glm/vec3.hpp>

#include <optional>
#include <vector>

namespace ZVGameplay {

// Holds a chain of cubic curves as one flat list of control points, in which neighbouring curves
// share an end point, so each curve after the first adds three points. Callers hand in one t for
// the whole chain, while the static functions evaluate a single curve from the points passed to
// them, without touching an object. The public fields are open to direct writes, which run none of
// the methods; the loop flag and the segment shares are private and are reached through accessors.
class Spline : public eng::Component {
public:
    enum class BezierControlPointMode : int { Free = 0, Aligned = 1, Mirrored = 2 };

    // Editor-set.
    std::vector<glm::vec3> m_points;
    std::vector<BezierControlPointMode> m_modes;
    bool m_distributedEvaluation = false;
    bool m_isInWorldSpace = false;
    bool m_showDirection = false;
    eng::Colour m_directionColour{0.0f, 1.0f, 0.0f, 1.0f};
    int m_stepsPerCurve = 10;
    float m_directionScale = 0.5f;
    bool m_renderWhenNotSelected = false;

    // Three points describe a quadratic curve; the argument count alone picks between this
    // overload and the cubic one with p3.
    [[nodiscard]] static glm::vec3 GetPoint(const glm::vec3& p0, const glm::vec3& p1, const glm::vec3& p2,
                                            float t);
    [[nodiscard]] static glm::vec3 GetFirstDerivative(const glm::vec3& p0, const glm::vec3& p1,
                                                      const glm::vec3& p2, float t);
    [[nodiscard]] static glm::vec3 GetPoint(const glm::vec3& p0, const glm::vec3& p1, const glm::vec3& p2,
                                            const glm::vec3& p3, float t);
    [[nodiscard]] static glm::vec3 GetFirstDerivative(const glm::vec3& p0, const glm::vec3& p1,
                                                      const glm::vec3& p2, const glm::vec3& p3, float t);

    // t in [0, 1] over the whole chain (by arc length with the distributed flag).
    [[nodiscard]] glm::vec3 GetPoint(float t) const;
    [[nodiscard]] glm::vec3 GetVelocity(float t) const;
    [[nodiscard]] glm::vec3 GetControlPoint(int index) const;
    void SetControlPoint(int index, glm::vec3 point);
    [[nodiscard]] BezierControlPointMode GetControlPointMode(int index) const;
    void SetControlPointMode(int index, BezierControlPointMode mode);
    void EnforceMode(int index);
    void AddPointAtIndex(int point);
    void Reset();
    void InitSpline();
    void CalculateDistribution();
    [[nodiscard]] float GetLengthApproximately(float startNormalizedT, float endNormalizedT,
                                               float accuracy) const;
    [[nodiscard]] glm::vec3 FindClosestPoint(const glm::vec3& worldPos, float& normalizedT,
                                             float accuracy) const;
    [[nodiscard]] static float AccuracyToStepSize(float accuracy);

    [[nodiscard]] bool Loop() const noexcept { return m_loop; }
    void SetLoop(bool loop);
    // Integer division drops points that do not complete a curve: 7 points give (7 - 1) / 3 = 2
    // curves, 6 give 1, and an empty list gives -1 / 3 = 0. The cast to int comes first because
    // size() is unsigned, and 0 - 1 would wrap to a huge count.
    [[nodiscard]] int CurveCount() const noexcept { return (static_cast<int>(m_points.size()) - 1) / 3; }
    [[nodiscard]] int ControlPointCount() const noexcept { return static_cast<int>(m_points.size()); }
    [[nodiscard]] bool IsInWorldSpace() const noexcept { return m_isInWorldSpace; }
    // Refers to the member itself, so a caller that needs the values after the list may have
    // changed has to copy them.
    [[nodiscard]] const std::vector<float>& SegmentDistribution() const noexcept {
        return m_segmentDistribution;
    }

protected:
    void OnCreate() override;

private:
    // The chain at t, raw or by length shares; local space.
    [[nodiscard]] glm::vec3 InternalPoint(float t, bool distributed) const;
    [[nodiscard]] int ModeIndex(int index) const;

    bool m_loop = false;
    std::vector<float> m_segmentDistribution;
};

} // namespace ZVGameplay

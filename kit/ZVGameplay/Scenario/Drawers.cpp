/*
 * Builds line renderers and fills them with points: SplineDrawer samples its spline, PatternDrawer
 * joins the start and end of position movements. Both make their lines on the first frame through
 * MakeLine; SplineDrawer can also refill its line later, on fixed steps.
 */
#include "kit/ZVGameplay/Scenario/Drawers.hpp"

#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"
#include "kit/ZVGameplay/Scenario/PatternMovement.hpp"
#include "kit/ZVGameplay/Scenario/Spline.hpp"

#include <vector>

namespace ZVGameplay {

namespace {

// The line of a template copy under `owner`, else of a new child "LineRender".
eng::LineRenderer* MakeLine(eng::Object& owner, const eng::Template& prefab,
                            const std::optional<eng::Material>& material,
                            const eng::LineRenderer::WidthCurve& width) {
    if (prefab)
        if (eng::Object* copy = prefab.Instantiate(&owner, false)) {
            if (auto* line = copy->GetComponentInChildren<eng::LineRenderer>(true)) return line;
        }
    eng::Object& child = eng::Object::Create("LineRender", &owner);
    auto& line = child.AddComponent<eng::LineRenderer>();
    // Material and width go to the plain child only; a template's line keeps its own look.
    if (material) line.SetMaterial(*material);
    line.SetWidthCurve(width);
    return &line;
}

} // namespace

void SplineDrawer::OnFirstFrame() {
    if (!m_spline.Get()) {
        eng::Log(eng::LogLevel::Error, "SplineDrawer", "Spline is null (" + Owner().Name() + ")");
        return;
    }
    m_lr = MakeLine(Owner(), m_lineTemplate, m_lineMat, m_lineCurve);
    Fill();
}

void SplineDrawer::OnFixedStep() {
    // Without a spline on the first frame m_lr stays unset, and Fill returns at once.
    if (m_updateInRealtime) Fill();
}

void SplineDrawer::Fill() {
    const Spline* spline = m_spline.Get();
    eng::LineRenderer* line = m_lr.Get();
    // Written as a negated comparison so that NaN is turned away along with negative values.
    if (!spline || !line || !(m_accuracy >= 0.0f)) return;
    // An accuracy of 4 gives five points, at 0, 0.25, 0.5, 0.75 and 1, so both ends are drawn.
    std::vector<glm::vec3> points;
    // An accuracy of 0 draws the start point only.
    for (int k = 0; static_cast<float>(k) <= m_accuracy; ++k)
        points.push_back(spline->GetPoint(m_accuracy > 0.0f ? static_cast<float>(k) / m_accuracy : 0.0f));
    line->SetPositions(std::move(points));
}

void PatternDrawer::OnFirstFrame() {
    for (PatternMovement* movement : GetComponents<PatternMovement>()) {
        if (movement->GetPatternType() != PatternMovement::TYPE::POSITION) continue;
        // Each position movement gets a line of its own, drawn once from its values at this time.
        if (eng::LineRenderer* line = MakeLine(Owner(), m_lineTemplate, m_lineMat, m_lineCurve))
            line->SetPositions({movement->m_initial, movement->m_end});
    }
}

} // namespace ZVGameplay

// Editor aids that draw a spline, or the straight moves of an object's pattern movements, as lines: in a
// copy of a line template when one is set, else in a new child "LineRender". Needs the spline, the
// pattern movements and the engine's line renderer.
#pragma once

#include "engine/core/Component.hpp"
#include "engine/core/Handle.hpp"
#include "engine/render/LineRenderer.hpp"
#include "engine/render/Material.hpp"
#include "engine/scenes/Template.hpp"

#include <optional>

namespace ZVGameplay {

class Spline;

class SplineDrawer : public eng::Component {
public:
    // Editor-set.
    bool m_updateInRealtime = false;
    eng::Handle<Spline> m_spline;
    eng::Template m_lineTemplate;
    std::optional<eng::Material> m_lineMat;
    eng::LineRenderer::WidthCurve m_lineCurve;
    float m_accuracy = 100.0f;

    [[nodiscard]] eng::LineRenderer* LineRender() const noexcept { return m_lr.Get(); }

protected:
    void OnFirstFrame() override;
    void OnFixedStep() override;

private:
    void Fill();

    eng::Handle<eng::LineRenderer> m_lr;
};

class PatternDrawer : public eng::Component {
public:
    // Editor-set.
    eng::Template m_lineTemplate;
    std::optional<eng::Material> m_lineMat;
    eng::LineRenderer::WidthCurve m_lineCurve;

protected:
    void OnFirstFrame() override;
};

} // namespace ZVGameplay

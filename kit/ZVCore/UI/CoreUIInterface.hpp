// The scene component that configures CoreUI: the kit's popup templates and the canvas popups go under.
// Setting the canvas raises CoreEvents.OnCanvasChanged. Needs eng_core, eng_scenes and eng_ui.
#pragma once

#include "kit/ZVCore/UI/CoreUI.hpp"

#include "engine/core/Component.hpp"
#include "engine/core/Handle.hpp"
#include "engine/scenes/Template.hpp"

namespace ZVCore {

class CoreUIInterface : public eng::Component, public CoreUI::IDelegate {
public:
    // Editor-set.
    eng::Template m_prefabInfoPopUp;
    eng::Template m_prefabForceConnectionPopUp;
    eng::Template m_prefabIDFA;
    eng::Template m_prefabZorvelIDFA;
    eng::Handle<eng::Canvas> m_canvas;

    [[nodiscard]] eng::Template GetInfoPopUp() override { return m_prefabInfoPopUp; }
    [[nodiscard]] eng::Template GetForceConnectionPopUp() override { return m_prefabForceConnectionPopUp; }
    [[nodiscard]] eng::Canvas* GetCanvas() override { return m_canvas.Get(); }
    void SetCanvas(eng::Canvas* canvas) override;
    // The canvas's parent object (the root of its tree) survives scene loads.
    void SetCanvasToDontDestroy() override;
    [[nodiscard]] eng::Template GetIDFAPopUp() override { return m_prefabIDFA; }
    [[nodiscard]] eng::Template GetZorvelIDFAPopUp() override { return m_prefabZorvelIDFA; }
};

} // namespace ZVCore

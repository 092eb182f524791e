// Scene component that configures privacy consent: the consent texts and the popup template. Needs
// eng_core and eng_scenes.
#pragma once

#include "engine/core/Component.hpp"
#include "engine/scenes/Template.hpp"
#include "kit/ZVGDPR/GDPRData.hpp"
#include "kit/ZVGDPR/GDPRManager.hpp"

#include <memory>

namespace ZVGDPR {

class GDPRInterface : public eng::Component, public GDPRManager::IDelegate {
public:
    // Editor-set.
    std::shared_ptr<GDPRData> m_gdprData;
    eng::Template m_prefabGDPR;

    [[nodiscard]] std::shared_ptr<GDPRData> GetGDPRData() override { return m_gdprData; }
    [[nodiscard]] eng::Template GetGDPRPopUpPrefab() override { return m_prefabGDPR; }
};

} // namespace ZVGDPR

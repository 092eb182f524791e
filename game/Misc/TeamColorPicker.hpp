// Colours the given renderers' material slot with the friendly or the enemy colour (archers' bows,
// arrows). Needs MeshLook.
#pragma once

#include "engine/core/Component.hpp"
#include "engine/core/Handle.hpp"
#include "engine/render/Colour.hpp"

#include <vector>

class MeshLook;

class TeamColorPicker final : public eng::Component {
public:
    void SetRenderers(const std::vector<MeshLook*>& renderers);
    void SetColours(const eng::Colour& friendly, const eng::Colour& enemy) noexcept {
        m_friendlyColor = friendly;
        m_enemyColor = enemy;
    }
    void SetMaterialIndex(int index) noexcept { m_materialIndex = index; }

    // Team 1 takes the enemy colour, any other team the friendly one.
    void ColorObject(int team);

    [[nodiscard]] const eng::Colour& FriendlyColor() const noexcept { return m_friendlyColor; }
    [[nodiscard]] const eng::Colour& EnemyColor() const noexcept { return m_enemyColor; }

private:
    std::vector<eng::Handle<MeshLook>> m_renderers;
    eng::Colour m_friendlyColor{0.2f, 0.4f, 0.9f, 1.0f};
    eng::Colour m_enemyColor{0.9f, 0.2f, 0.2f, 1.0f};
    int m_materialIndex = 0;
};

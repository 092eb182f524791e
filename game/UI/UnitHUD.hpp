// A unit's floating label: follows a scene node through the battle camera's projection after every
// frame's updates (parked off screen while the node is behind the camera) and shows a name (the
// soldier's behaviour state). Needs eng_ui and the camera controller.
#pragma once

#include "engine/core/Component.hpp"
#include "engine/core/Handle.hpp"

#include <glm/vec2.hpp>

#include <limits>
#include <string>
#include <string_view>

namespace eng {
class Canvas;
class UIText;
} // namespace eng

class UnitHUD final : public eng::Component {
public:
    void SetNameText(eng::UIText* text);

    void Init(eng::Object* target, std::string_view name, bool isEnabled);
    void SetName(std::string_view name);
    [[nodiscard]] const std::string& GetName() const noexcept { return m_name; }
    [[nodiscard]] eng::Object* Target() const noexcept { return m_target.Get(); }
    [[nodiscard]] const glm::vec2& OffscreenPos() const noexcept { return m_offscreenPos; }

protected:
    void OnFirstFrame() override;
    void OnLateUpdate() override;

private:
    eng::Handle<eng::Object> m_target;
    eng::Handle<eng::UIText> m_nameText;
    eng::Handle<eng::Canvas> m_canvas;
    std::string m_name;
    glm::vec2 m_offscreenPos{std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};
};

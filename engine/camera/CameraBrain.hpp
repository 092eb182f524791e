// The brain: sits on the rendering camera's object and, once per frame (late update), moves every virtual
// camera, picks the live one and writes its pose, blended, into the rendering camera. A timeline's shot
// (the newest one wins) goes before priorities. When the live camera changes the brain blends from the
// pose it showed last: a shot's blend runs on the shot's own clock (so a timeline started past a blend
// cuts), any other change uses the default blend on frame time. With no live camera, or a pose that is
// not finite, the previous pose is held.
#pragma once

#include "engine/camera/CameraBlend.hpp"
#include "engine/camera/CameraPose.hpp"
#include "engine/core/Component.hpp"
#include "engine/core/Handle.hpp"

#include <cstdint>
#include <vector>

namespace eng {

class Camera;
class VirtualCamera;

class CameraBrain final : public Component {
public:
    // The first live brain of the current engine, or null.
    [[nodiscard]] static CameraBrain* Main();

    [[nodiscard]] const BlendDefinition& DefaultBlend() const noexcept { return m_defaultBlend; }
    void SetDefaultBlend(const BlendDefinition& blend) noexcept { m_defaultBlend = blend; }
    // Blends on unscaled frame time (the default: scaled time, so slow motion slows them).
    void SetIgnoreTimeScale(bool ignore) noexcept { m_ignoreTimeScale = ignore; }

    // A shot from `source` (a timeline player): `camera` is live while it is the newest shot, blending in
    // over `blendIn`, `elapsed` seconds into its clip. Called each frame the shot holds.
    void SetShot(const Component& source, VirtualCamera* camera, const BlendDefinition& blendIn,
                 float elapsed);
    void ClearShot(const Component& source);
    [[nodiscard]] bool HasShot(const Component& source) const;

    [[nodiscard]] VirtualCamera* LiveCamera() const noexcept { return m_live.Get(); }
    [[nodiscard]] bool IsBlending() const noexcept { return m_blending; }
    [[nodiscard]] const CameraPose& OutputPose() const noexcept { return m_output; }
    // The brain's frame step, also for tests that read the result without running a frame.
    void Refresh(float dt);

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnLateUpdate() override;

private:
    struct Shot {
        Handle<Component> source;
        Handle<VirtualCamera> camera;
        BlendDefinition blendIn;
        float elapsed = 0.0f;
        std::uint64_t stamp = 0;
    };
    [[nodiscard]] const Shot* TopShot() const;
    [[nodiscard]] VirtualCamera* TopByPriority(const std::vector<VirtualCamera*>& cameras) const;
    void Write(const CameraPose& pose);

    BlendDefinition m_defaultBlend;
    bool m_ignoreTimeScale = false;
    std::vector<Shot> m_shots;
    std::uint64_t m_shotStamp = 0;
    Handle<VirtualCamera> m_live;
    bool m_liveFromShot = false;
    CameraPose m_from;
    CameraPose m_output;
    bool m_hasOutput = false;
    BlendDefinition m_blend;
    float m_blendElapsed = 0.0f;
    bool m_blending = false;
};

} // namespace eng

/*
 * Chooses which virtual camera is shown and writes its blended pose to the object's transform and
 * Camera. Refresh updates the virtual cameras, picks the newest usable shot or else the highest
 * priority, starts a blend when the choice changes, and writes the result. The last output pose is
 * kept between frames, both as the start of the next blend and as the pose to hold when nothing
 * valid is live.
 */
#include "engine/camera/CameraBrain.hpp"

#include "engine/camera/Camera.hpp"
#include "engine/camera/VirtualCamera.hpp"
#include "engine/camera/detail/CameraRegistry.hpp"
#include "engine/core/Object.hpp"
#include "engine/time/Time.hpp"

#include <algorithm>
#include <cmath>

namespace eng {

CameraBrain* CameraBrain::Main() {
    detail::CameraRegistry* registry = detail::CameraRegistry::Find();
    return registry ? registry->FirstBrain() : nullptr;
}

void CameraBrain::OnEnable() {
    detail::CameraRegistry::Get().Add(*this);
}

void CameraBrain::OnDisable() {
    if (detail::CameraRegistry* registry = detail::CameraRegistry::Find()) registry->Remove(*this);
}

void CameraBrain::SetShot(const Component& source, VirtualCamera* camera, const BlendDefinition& blendIn,
                          float elapsed) {
    // The handle needs a non-const pointer, but here it serves just as a key.
    const Handle<Component> key(const_cast<Component*>(&source));
    auto it = std::find_if(m_shots.begin(), m_shots.end(), [&](const Shot& s) { return s.source == key; });
    if (it == m_shots.end()) {
        // The stamp is set once, when a source first appears. Repeated calls update the shot
        // without making it newer, so two sources calling each frame don't take turns on top.
        m_shots.push_back({key, {}, {}, 0.0f, ++m_shotStamp});
        it = m_shots.end() - 1;
    }
    it->camera = camera;
    it->blendIn = blendIn;
    it->elapsed = std::isfinite(elapsed) ? std::max(elapsed, 0.0f) : 0.0f;
}

void CameraBrain::ClearShot(const Component& source) {
    const Handle<Component> key(const_cast<Component*>(&source));
    std::erase_if(m_shots, [&](const Shot& s) { return s.source == key; });
}

bool CameraBrain::HasShot(const Component& source) const {
    const Handle<Component> key(const_cast<Component*>(&source));
    return std::any_of(m_shots.begin(), m_shots.end(), [&](const Shot& s) { return s.source == key; });
}

const CameraBrain::Shot* CameraBrain::TopShot() const {
    const Shot* top = nullptr;
    for (const Shot& shot : m_shots) {
        const VirtualCamera* camera = shot.camera.Get();
        // A shot whose camera is gone or disabled is passed over, letting an older shot or the
        // priorities take its place.
        if (!camera || !camera->IsActiveAndEnabled()) continue;
        if (!top || shot.stamp > top->stamp) top = &shot;
    }
    return top;
}

VirtualCamera* CameraBrain::TopByPriority(const std::vector<VirtualCamera*>& cameras) const {
    VirtualCamera* top = nullptr;
    for (VirtualCamera* camera : cameras) {
        if (!camera->IsActiveAndEnabled()) continue;
        // Equal priorities go to the camera with the higher stamp.
        if (!top || camera->Priority() > top->Priority() ||
            (camera->Priority() == top->Priority() && camera->Stamp() > top->Stamp()))
            top = camera;
    }
    return top;
}

void CameraBrain::OnLateUpdate() {
    Refresh(m_ignoreTimeScale ? Time::UnscaledDeltaTime() : Time::DeltaTime());
}

void CameraBrain::Refresh(float dt) {
    // Runs before TopShot, whose result points into this vector and would dangle if entries were
    // erased later.
    std::erase_if(m_shots, [](const Shot& s) { return !s.source; });
    const Camera* camera = GetComponent<Camera>();
    const float aspect = camera ? camera->Aspect() : 1.0f;
    const std::vector<VirtualCamera*> cameras = detail::CameraRegistry::Get().Cameras();
    // Poses are brought up to date before one is chosen, since the code below reads live->Pose().
    for (VirtualCamera* virtualCamera : cameras)
        virtualCamera->UpdatePose(aspect);

    const Shot* shot = TopShot();
    VirtualCamera* live = shot ? shot->camera.Get() : TopByPriority(cameras);
    if (!live) {
        // Forgetting the live camera makes the next one count as a change, so it blends in from
        // the held pose.
        m_live.Reset();
        m_blending = false;
        if (m_hasOutput) Write(m_output);
        return;
    }
    // If the same camera passes from a shot to priorities or back, just the flag changes and no
    // new blend starts.
    if (live != m_live.Get() || (shot != nullptr) != m_liveFromShot) {
        const bool changed = live != m_live.Get();
        m_live = live;
        m_liveFromShot = shot != nullptr;
        if (changed) {
            // The start is the pose last shown, even halfway through another blend, so an
            // interrupted blend doesn't jump.
            m_from = m_hasOutput ? m_output : live->Pose();
            m_blend = shot ? shot->blendIn : m_defaultBlend;
            m_blendElapsed = 0.0f;
            // A shot blends on its clip's clock; anything else on frame time from now. The first camera
            // ever shown is not blended from anywhere.
            m_blending = m_hasOutput;
        }
    }
    float weight = 1.0f;
    if (m_blending) {
        if (shot) {
            // Stored so that if the shot ends mid-blend and its camera stays live, the frame-time
            // branch carries on from this point.
            m_blendElapsed = shot->elapsed;
            weight = BlendWeight(shot->blendIn, shot->elapsed);
        } else {
            // A negative or non-finite step counts as zero, so the blend can't run backwards or
            // turn into NaN.
            m_blendElapsed += std::isfinite(dt) ? std::max(dt, 0.0f) : 0.0f;
            weight = BlendWeight(m_blend, m_blendElapsed);
        }
        if (weight >= 1.0f) m_blending = false;
    }
    const CameraPose pose = BlendPoses(m_from, live->Pose(), weight);
    // A bad pose never becomes the output, so it can't spoil the start of a later blend.
    if (IsFinite(pose)) {
        m_output = pose;
        m_hasOutput = true;
    }
    if (m_hasOutput) Write(m_output);
}

void CameraBrain::Write(const CameraPose& pose) {
    GetTransform().SetPositionAndRotation(pose.position, pose.rotation);
    if (Camera* camera = GetComponent<Camera>()) camera->SetFieldOfView(pose.fieldOfView);
}

} // namespace eng

/*
 * Keeps ordered lists of weak handles to enabled cameras and brains, as a service of the current
 * engine. Enabling a camera appends it and disabling removes it; a destroyed object leaves a null
 * handle, swept out by the next edit or query of its list. Queries hand out plain pointers, so
 * callers must not keep them beyond the objects' lifetime.
 */
#include "engine/camera/detail/CameraRegistry.hpp"

#include "engine/camera/CameraBrain.hpp"
#include "engine/camera/VirtualCamera.hpp"

#include <algorithm>

namespace eng::detail {

CameraRegistry& CameraRegistry::Get() {
    return Engine::Current()->Service<CameraRegistry>();
}

CameraRegistry* CameraRegistry::Find() noexcept {
    Engine* engine = Engine::Current();
    return engine ? engine->FindService<CameraRegistry>() : nullptr;
}

void CameraRegistry::Add(VirtualCamera& camera) {
    // Removing first keeps a camera from being listed twice and moves a re-added one to the back.
    Remove(camera);
    m_cameras.emplace_back(&camera);
}

void CameraRegistry::Remove(VirtualCamera& camera) {
    const Handle<VirtualCamera> handle(&camera);
    std::erase_if(m_cameras, [&](const Handle<VirtualCamera>& h) { return h == handle || !h; });
}

void CameraRegistry::Add(CameraBrain& brain) {
    Remove(brain);
    m_brains.emplace_back(&brain);
}

void CameraRegistry::Remove(CameraBrain& brain) {
    const Handle<CameraBrain> handle(&brain);
    std::erase_if(m_brains, [&](const Handle<CameraBrain>& h) { return h == handle || !h; });
}

std::vector<VirtualCamera*> CameraRegistry::Cameras() {
    std::erase_if(m_cameras, [](const Handle<VirtualCamera>& h) { return !h; });
    std::vector<VirtualCamera*> out;
    out.reserve(m_cameras.size());
    for (const Handle<VirtualCamera>& h : m_cameras)
        out.push_back(h.Get());
    return out;
}

CameraBrain* CameraRegistry::FirstBrain() {
    std::erase_if(m_brains, [](const Handle<CameraBrain>& h) { return !h; });
    return m_brains.empty() ? nullptr : m_brains.front().Get();
}

} // namespace eng::detail

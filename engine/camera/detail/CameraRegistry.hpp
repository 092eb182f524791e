// The engine's live virtual cameras and brains, in the order they were enabled (internal to eng_camera).
#pragma once

#include "engine/core/Engine.hpp"
#include "engine/core/Handle.hpp"

#include <cstdint>
#include <vector>

namespace eng {
class VirtualCamera;
class CameraBrain;
} // namespace eng

namespace eng::detail {

class CameraRegistry final : public EngineService {
public:
    explicit CameraRegistry(Engine&) {}
    // The current engine's registry (made on first use); Find does not make it. Null without an engine.
    static CameraRegistry& Get();
    static CameraRegistry* Find() noexcept;

    void Add(VirtualCamera& camera);
    void Remove(VirtualCamera& camera);
    void Add(CameraBrain& brain);
    void Remove(CameraBrain& brain);
    // Live entries only (destroyed ones are dropped on the way).
    [[nodiscard]] std::vector<VirtualCamera*> Cameras();
    [[nodiscard]] CameraBrain* FirstBrain();
    [[nodiscard]] std::uint64_t NextStamp() noexcept { return ++m_stamp; }

private:
    std::vector<Handle<VirtualCamera>> m_cameras;
    std::vector<Handle<CameraBrain>> m_brains;
    std::uint64_t m_stamp = 0;
};

} // namespace eng::detail

// The root component of a chunk scene: where the next chunk starts and which way it faces, in this
// chunk's own orientation. When it is created it places itself at the scenario loader's chain position
// and registers, which moves the chain on. Needs eng_core and the scenario manager.
#pragma once

#include "engine/core/Component.hpp"

#include <glm/vec3.hpp>

namespace ZVGameplay {

class Chunk : public eng::Component {
public:
    // Editor-set.
    glm::vec3 m_endPoint{0.0f};
    glm::vec3 m_endPointForward{0.0f, 0.0f, 1.0f};
    glm::vec3 m_helperLinesOffset{0.0f};
    bool m_drawGizmos = true;

    void SetEndPoint(const glm::vec3& endPoint) noexcept { m_endPoint = endPoint; }
    // The chunk's world rotation applied to the end point and forward (no scale).
    [[nodiscard]] glm::vec3 EndPoint() const;
    [[nodiscard]] glm::vec3 EndPointForward() const;
    // Destroys the chunk's own object.
    void HandleCleanChunks();

protected:
    void OnCreate() override;
};

} // namespace ZVGameplay

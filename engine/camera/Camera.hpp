// The rendering camera: a perspective projection from its object's transform, the matrices the renderer
// takes, and world-to-viewport conversion. Its pixel size defaults to the device screen. Needs eng_core,
// eng_device.
#pragma once

#include "engine/camera/CameraPose.hpp"
#include "engine/core/Component.hpp"

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

namespace eng {

class Camera final : public Component {
public:
    // Vertical, degrees; kept in [1, 179].
    [[nodiscard]] float FieldOfView() const noexcept { return m_fieldOfView; }
    void SetFieldOfView(float degrees) noexcept;
    [[nodiscard]] float NearClip() const noexcept { return m_near; }
    [[nodiscard]] float FarClip() const noexcept { return m_far; }
    void SetClipPlanes(float nearClip, float farClip) noexcept;
    // Pixel size of the picture; 0 (the default) reads the device screen.
    void SetPixelSize(int width, int height) noexcept;
    [[nodiscard]] int PixelWidth() const noexcept;
    [[nodiscard]] int PixelHeight() const noexcept;
    [[nodiscard]] float Aspect() const noexcept;

    [[nodiscard]] glm::mat4 ViewMatrix() const;
    [[nodiscard]] glm::mat4 ProjectionMatrix() const;
    // x and y in [0, 1] across the picture (0, 0 bottom left) for points in front; z is the distance in
    // front of the camera along its view direction (negative behind it, where x and y mean nothing).
    [[nodiscard]] glm::vec3 WorldToViewportPoint(const glm::vec3& world) const;
    // Inside the picture with the given horizontal margin on each side: margin < x < 1 - margin,
    // 0 < y < 1, in front of the camera.
    [[nodiscard]] bool IsInView(const glm::vec3& world, float horizontalMargin = 0.0f) const;
    // The same through this camera's picture (aspect, clip planes) seen from another pose, such as a
    // virtual camera's that is not the one shown.
    [[nodiscard]] glm::vec3 WorldToViewportPoint(const glm::vec3& world, const CameraPose& from) const;
    // With a vertical margin as well: margin < y < 1 - margin.
    [[nodiscard]] bool IsInView(const glm::vec3& world, const CameraPose& from, float horizontalMargin = 0.0f,
                                float verticalMargin = 0.0f) const;
    [[nodiscard]] CameraPose Pose() const;

private:
    float m_fieldOfView = 60.0f;
    float m_near = 0.3f;
    float m_far = 1000.0f;
    int m_width = 0;
    int m_height = 0;
};

} // namespace eng

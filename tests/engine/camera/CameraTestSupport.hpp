// A rig for camera tests: an engine on virtual time, a rendering camera with a brain, and helpers that
// make virtual cameras and check a pose for NaN.
#pragma once

#include "engine/camera/Camera.hpp"
#include "engine/camera/CameraBrain.hpp"
#include "engine/camera/CameraFollow.hpp"
#include "engine/camera/VirtualCamera.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/Object.hpp"
#include "tests/support/CleanStatics.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace eng::test {

inline constexpr double DT = 1.0 / 60.0;

inline void ExpectFinite(const CameraPose& pose) {
    EXPECT_TRUE(IsFinite(pose)) << "pose (" << pose.position.x << ", " << pose.position.y << ", "
                                << pose.position.z << ") fov " << pose.fieldOfView;
}

class CameraRigTest : public ::testing::Test {
protected:
    CameraRigTest() {
        Object& view = Object::Create("MainCamera");
        m_camera = &view.AddComponent<Camera>();
        m_camera->SetPixelSize(1080, 1920);
        m_brain = &view.AddComponent<CameraBrain>();
    }

    VirtualCamera& MakeCamera(const std::string& name, const glm::vec3& position, int priority = 10) {
        Object& object = Object::Create(name);
        object.GetTransform().SetPosition(position);
        VirtualCamera& camera = object.AddComponent<VirtualCamera>();
        camera.SetPriority(priority);
        return camera;
    }

    CleanStaticsOnReferencePhone m_clean;
    Engine m_engine;
    Camera* m_camera = nullptr;
    CameraBrain* m_brain = nullptr;
};

} // namespace eng::test

// The game's camera rig as scene content: the rendering camera with its brain, the eight virtual cameras
// placed for a level whose stage 0 stands at a given point, the castle dolly, the six timelines (entry 4
// an empty stand-in that each castle replaces), the timeline event handler, the director and the camera
// controller with its curves and army-preview offsets. Also the castle-end timeline a castle carries.
// Needs the game's camera classes, eng_camera and eng_timeline.
#pragma once

#include "game/Gameplay/CameraDirector.hpp"

#include <glm/vec3.hpp>

#include <array>

namespace eng {
class Camera;
class CameraBrain;
class DollyPath;
class Object;
class TimelinePlayer;
class VirtualCamera;
} // namespace eng
class CameraController;
class TimelineEventHandler;

namespace content {

// The battle camera's place relative to a stage's centre (above and behind the friendly army).
inline constexpr glm::vec3 BATTLE_CAMERA_OFFSET{0.0f, 13.0f, -21.0f};
// The slow-motion zoom's vertical field of view (degrees).
inline constexpr float ZOOM_FIELD_OF_VIEW = 40.0f;

// Timeline lengths (seconds): the zoom's sets the slow-motion profile.
inline constexpr double FROM_CASTLE_DURATION = 5.0;
inline constexpr double TO_IDLE_DURATION = 2.4;
inline constexpr double TO_BATTLE_DURATION = 1.2;
inline constexpr double ZOOM_DURATION = 1.5;
inline constexpr double ZOOM_UPGRADE_DURATION = 2.0;
inline constexpr double CASTLE_END_DURATION = 4.5;
// When the castle-end timeline sends the army to the castle and launches the king.
inline constexpr double CASTLE_END_RUN_TIME = 0.3;
inline constexpr double CASTLE_END_LAUNCH_TIME = 2.0;
// When timeline 1 deletes the previous stage's soldiers and respawns the friendly army.
inline constexpr double TO_IDLE_DELETE_TIME = 0.05;
inline constexpr double TO_IDLE_RESPAWN_TIME = 0.2;

struct CameraRigObjects {
    eng::Object* root = nullptr;
    eng::Camera* camera = nullptr;
    eng::CameraBrain* brain = nullptr;
    CameraDirector* director = nullptr;
    CameraController* controller = nullptr;
    TimelineEventHandler* events = nullptr;
    eng::DollyPath* castleDolly = nullptr;
    eng::Object* centreBattle = nullptr;
    eng::Object* castleName = nullptr;
    std::array<eng::VirtualCamera*, CameraDirector::CAMERA_TYPE_COUNT> cameras{};
    std::array<eng::TimelinePlayer*, CameraDirector::TIMELINE_COUNT> timelines{};
};

// Builds the rig in the current engine (at the world origin, unrotated, as the level's positions need).
// The camera controller singleton is made here, so build the rig before anything asks for it.
CameraRigObjects BuildCameraRig(const glm::vec3& stage0 = glm::vec3(0.0f));

// The castle-end cut-scene on the castle's object: the castle camera rides the dolly in towards the
// castle while the friendly army is sent to it (event 0), then the castle's own camera follows the king as
// he is launched (event 1). Shots use the camera controller's rig and the castle's camera; the events go
// to the scene's timeline event handler.
eng::TimelinePlayer& BuildCastleEndTimeline(eng::Object& castleObject);

} // namespace content

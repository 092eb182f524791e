#include "content/camera/CameraRig.hpp"

#include "engine/camera/Camera.hpp"
#include "engine/camera/CameraBrain.hpp"
#include "engine/camera/CameraFollow.hpp"
#include "engine/camera/DollyPath.hpp"
#include "engine/camera/VirtualCamera.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/Object.hpp"
#include "engine/timeline/CameraShotTrack.hpp"
#include "engine/timeline/DollyTrack.hpp"
#include "engine/timeline/TimelineAsset.hpp"
#include "engine/timeline/TimelinePlayer.hpp"
#include "engine/ui/UIText.hpp"
#include "game/Gameplay/CameraController.hpp"
#include "game/Gameplay/ScriptControlBehaviour.hpp"
#include "game/Gameplay/ScriptControlTrack.hpp"
#include "game/Gameplay/TimelineEventHandler.hpp"

#include <glm/gtc/quaternion.hpp>

#include <memory>
#include <string>

namespace content {

namespace {

using CameraType = CameraDirector::CameraType;
using Timeline = CameraDirector::Timeline;

// Where each camera stands for stage 0, relative to the stage's centre (the friendly army stands 8 units
// towards -z, the enemy 8 towards +z), and what it sees.
struct Placement {
    const char* name;
    glm::vec3 offset;
    float fieldOfView;
    int priority;
};

constexpr Placement PLACEMENTS[CameraDirector::CAMERA_TYPE_COUNT] = {
    {"CastleCamera", {0.0f, 6.0f, 60.0f}, 25.0f, 10},
    {"CastleKingCamera", {0.0f, 4.0f, 70.0f}, 40.0f, 10},
    // Beside and behind the friendly army, looking at it; the idle view when nothing else plays.
    {"IdleOnFriendlyCamera", {5.0f, 7.0f, -24.0f}, 50.0f, 20},
    {"UpgradeZoomCamera", {0.0f, 3.0f, -14.0f}, 40.0f, 0},
    // Above and behind the friendly army, looking over the field.
    {"BattleCamera", BATTLE_CAMERA_OFFSET, 60.0f, 10},
    // Wide enough that a portrait screen still shows both fighters of the clash and their neighbours.
    {"BattleZoomCamera", {2.0f, 3.0f, 6.0f}, ZOOM_FIELD_OF_VIEW, 0},
    {"ArmyPreviewCamera", {0.0f, 7.0f, -5.0f}, 45.0f, 0},
    {"ZoomUpgradeCamera", {0.0f, 2.0f, -5.0f}, 35.0f, 0},
};

// Follow offsets: the zoom camera stands on the enemy's side of its target looking back across the
// clash (its distance grows with the battle's size), the army preview in front of the enemy army, the
// upgrade zoom and the king's camera in front of their soldier.
constexpr glm::vec3 ZOOM_FOLLOW_OFFSET{2.0f, 3.0f, 6.0f};
constexpr glm::vec3 KING_FOLLOW_OFFSET{2.0f, 1.5f, -7.0f};
constexpr glm::vec3 ZOOM_UPGRADE_FOLLOW_OFFSET{1.2f, 1.6f, 3.5f};
// Behind and above the flying king, on the army's side of the castle.
constexpr glm::vec3 KING_FLIGHT_OFFSET{6.0f, 4.0f, -14.0f};
constexpr glm::vec3 ARMY_PREVIEW_NORMAL_OFFSET{0.0f, 7.0f, -13.0f};
constexpr glm::vec3 ARMY_PREVIEW_WIDE_OFFSET{0.0f, 11.0f, -20.0f};

eng::BlendDefinition Blend(float seconds, eng::BlendCurve curve = eng::BlendCurve::EaseInOut) {
    return {curve, seconds};
}

eng::CameraFollow& AddFollow(eng::VirtualCamera& camera, const glm::vec3& offset) {
    eng::CameraFollow& follow = camera.AddComponent<eng::CameraFollow>();
    follow.SetFollowOffset(offset);
    return follow;
}

eng::TimelinePlayer& AddPlayer(eng::Object& parent, const char* name,
                               std::shared_ptr<eng::TimelineAsset> asset, eng::WrapMode wrap) {
    eng::Object& object = eng::Object::Create(name, &parent);
    eng::TimelinePlayer& player = object.AddComponent<eng::TimelinePlayer>();
    player.SetAsset(std::move(asset));
    player.SetWrapMode(wrap);
    return player;
}

// Rising fast and settling: how quickly the dynamic battle distance follows its goal.
CameraController::Curve DynamicCurve() {
    CameraController::Curve curve;
    curve.keys = {{0.0f, 0.0f}, {0.1f, 0.5f}, {0.3f, 1.0f}};
    return curve;
}

CameraController::Curve TransitionCurve() {
    CameraController::Curve curve;
    curve.keys = {{0.0f, 0.0f}, {1.0f, 1.0f}};
    curve.ease = eng::Ease::InOutCubic;
    return curve;
}

} // namespace

CameraRigObjects BuildCameraRig(const glm::vec3& stage0) {
    CameraRigObjects rig;
    eng::Object& root = eng::Object::Create("CameraRig");
    rig.root = &root;

    eng::Object& view = eng::Object::Create("MainCamera", &root);
    // Its picture takes the screen's shape (a portrait phone, or whatever the window is resized to).
    rig.camera = &view.AddComponent<eng::Camera>();
    rig.camera->SetClipPlanes(0.3f, 600.0f);
    rig.brain = &view.AddComponent<eng::CameraBrain>();
    rig.brain->SetDefaultBlend(Blend(0.6f));

    rig.centreBattle = &eng::Object::Create("CentreBattle", &root);
    rig.centreBattle->GetTransform().SetPosition(stage0);
    eng::Object& dollyObject = eng::Object::Create("CastleDolly", &root);
    rig.castleDolly = &dollyObject.AddComponent<eng::DollyPath>();
    rig.castleDolly->SetWaypoints({stage0 + glm::vec3(0, 6, 60), stage0 + glm::vec3(0, 6, 30)});
    rig.castleName = &eng::Object::Create("CastleName", &root);
    rig.castleName->AddComponent<eng::UIText>();
    rig.castleName->SetActive(false);
    eng::Object& handlerObject = eng::Object::Create("TimelineEvents", &root);
    rig.events = &handlerObject.AddComponent<TimelineEventHandler>();

    for (int i = 0; i < CameraDirector::CAMERA_TYPE_COUNT; ++i) {
        const Placement& placement = PLACEMENTS[i];
        eng::Object& object = eng::Object::Create(placement.name, &root);
        object.GetTransform().SetLocalPosition(stage0 + placement.offset);
        eng::VirtualCamera& camera = object.AddComponent<eng::VirtualCamera>();
        camera.SetFieldOfView(placement.fieldOfView);
        camera.SetPriority(placement.priority);
        rig.cameras[static_cast<std::size_t>(i)] = &camera;
    }
    auto camera = [&](CameraType type) { return rig.cameras[static_cast<std::size_t>(type)]; };
    // Facing the stage until a target is given.
    camera(CameraType::IDLE_ON_FRIENDLY)->GetTransform().LookAt(stage0 + glm::vec3(0.0f, 0.0f, -9.0f));
    camera(CameraType::BATTLE_CAMERA)->GetTransform().LookAt(stage0);
    camera(CameraType::BATTLE_CAMERA)->SetLookAt(rig.centreBattle);
    // The castle camera looks down the level towards the castle as it rides the dolly.
    camera(CameraType::CASTLE_CAMERA)->GetTransform().SetLocalEulerAngles({4.0f, 0.0f, 0.0f});
    camera(CameraType::CASTLE_CAMERA)->SetDollyPath(rig.castleDolly);
    AddFollow(*camera(CameraType::CASTLE_KING_CAMERA), KING_FOLLOW_OFFSET);
    AddFollow(*camera(CameraType::BATTLE_ZOOM_CAMERA), ZOOM_FOLLOW_OFFSET);
    AddFollow(*camera(CameraType::ARMY_PREVIEW_CAMERA), ARMY_PREVIEW_NORMAL_OFFSET);
    AddFollow(*camera(CameraType::ZOOM_UPGRADE), ZOOM_UPGRADE_FOLLOW_OFFSET);

    eng::Object& directorObject = eng::Object::Create("CameraDirector", &root);
    // Timelines: shots on the brain, script events on the handler.
    auto fromCastle = std::make_shared<eng::TimelineAsset>("TransitionFromCastle");
    fromCastle->AddTrack<eng::CameraShotTrack>("Shots")
        .AddShot(0.0, 1.5, camera(CameraType::CASTLE_KING_CAMERA))
        .AddShot(1.5, 2.5, camera(CameraType::CASTLE_CAMERA), Blend(1.0f))
        .AddShot(4.0, FROM_CASTLE_DURATION - 4.0, camera(CameraType::IDLE_ON_FRIENDLY), Blend(1.0f));
    fromCastle->AddTrack<eng::DollyTrack>("Dolly").AddMove(1.5, 2.5, 0.0f, 1.0f, eng::Ease::InOutQuad);
    fromCastle->SetDuration(FROM_CASTLE_DURATION);

    auto toIdle = std::make_shared<eng::TimelineAsset>("TransitionToIdle");
    toIdle->AddTrack<ScriptControlTrack>("Events")
        .AddEvent(TO_IDLE_DELETE_TIME, 0.1, 3)
        .AddEvent(TO_IDLE_RESPAWN_TIME, 0.1, 4);
    toIdle->AddTrack<eng::CameraShotTrack>("Shots")
        .AddShot(0.0, 1.6, camera(CameraType::ARMY_PREVIEW_CAMERA), Blend(0.6f))
        .AddShot(1.6, TO_IDLE_DURATION - 1.6, camera(CameraType::IDLE_ON_FRIENDLY), Blend(0.8f));
    toIdle->SetDuration(TO_IDLE_DURATION);

    auto toBattle = std::make_shared<eng::TimelineAsset>("TransitionToBattle");
    toBattle->AddTrack<eng::CameraShotTrack>("Shots").AddShot(0.0, TO_BATTLE_DURATION,
                                                              camera(CameraType::BATTLE_CAMERA),
                                                              Blend(static_cast<float>(TO_BATTLE_DURATION)));
    toBattle->SetDuration(TO_BATTLE_DURATION);

    auto zoom = std::make_shared<eng::TimelineAsset>("Zoom");
    zoom->AddTrack<eng::CameraShotTrack>("Shots")
        .AddShot(0.0, 1.0, camera(CameraType::BATTLE_ZOOM_CAMERA), Blend(0.2f, eng::BlendCurve::EaseOut))
        .AddShot(1.0, ZOOM_DURATION - 1.0, camera(CameraType::BATTLE_CAMERA), Blend(0.5f));
    zoom->SetDuration(ZOOM_DURATION);

    auto zoomUpgrade = std::make_shared<eng::TimelineAsset>("ZoomUpgrade");
    zoomUpgrade->AddTrack<eng::CameraShotTrack>("Shots")
        .AddShot(0.0, 1.5, camera(CameraType::ZOOM_UPGRADE), Blend(0.4f))
        .AddShot(1.5, ZOOM_UPGRADE_DURATION - 1.5, camera(CameraType::IDLE_ON_FRIENDLY), Blend(0.5f));
    zoomUpgrade->SetDuration(ZOOM_UPGRADE_DURATION);

    eng::TimelinePlayer& fromCastlePlayer =
        AddPlayer(directorObject, "TransitionFromCastle", fromCastle, eng::WrapMode::Hold);
    fromCastlePlayer.SetBinding(1, &camera(CameraType::CASTLE_CAMERA)->Owner());
    eng::TimelinePlayer& toIdlePlayer =
        AddPlayer(directorObject, "TransitionToIdle", toIdle, eng::WrapMode::Hold);
    toIdlePlayer.SetBinding(0, &handlerObject);
    rig.timelines = {
        &fromCastlePlayer,
        &toIdlePlayer,
        &AddPlayer(directorObject, "TransitionToBattle", toBattle, eng::WrapMode::Hold),
        &AddPlayer(directorObject, "Zoom", zoom, eng::WrapMode::None),
        // Each castle gives its own cut-scene in this place.
        &AddPlayer(directorObject, "CastleEndStandIn", nullptr, eng::WrapMode::None),
        &AddPlayer(directorObject, "ZoomUpgrade", zoomUpgrade, eng::WrapMode::None),
    };

    {
        eng::CreationBatch batch;
        rig.director = &directorObject.AddComponent<CameraDirector>();
        rig.director->SetCameras({rig.cameras.begin(), rig.cameras.end()});
        rig.director->SetTimelines({rig.timelines.begin(), rig.timelines.end()});

        eng::Object& controllerObject = eng::Object::Create("CameraController", &root);
        CameraController& controller = controllerObject.AddComponent<CameraController>();
        controller.SetTransitionCurve(TransitionCurve());
        controller.SetDynamicCamCurve(DynamicCurve());
        controller.SetCamera(rig.camera);
        controller.SetCameraDirector(rig.director);
        controller.SetZoomCamera(camera(CameraType::BATTLE_ZOOM_CAMERA));
        controller.SetCentreBattleTransform(rig.centreBattle);
        controller.SetCastleDolly(rig.castleDolly);
        controller.SetCastleNameDisplay(rig.castleName);
        controller.SetArmyPreviewOffsets(ARMY_PREVIEW_NORMAL_OFFSET, ARMY_PREVIEW_WIDE_OFFSET);
        rig.controller = &controller;
    }
    return rig;
}

eng::TimelinePlayer& BuildCastleEndTimeline(eng::Object& castleObject) {
    const CameraController* controller = CameraController::ExistingInstance();
    const CameraDirector* director = controller ? controller->GetCameraDirector() : nullptr;
    eng::VirtualCamera* castleCamera = director ? director->GetCamera(CameraType::CASTLE_CAMERA) : nullptr;
    TimelineEventHandler* events = eng::Object::FindFirstOfType<TimelineEventHandler>();
    // The castle's own camera for the king's flight: the castle points it at the king's body once he is
    // placed, and it follows him with this offset.
    eng::Object& flight = eng::Object::Create("KingFlightCamera", &castleObject);
    flight.GetTransform().SetLocalPosition(KING_FLIGHT_OFFSET);
    eng::VirtualCamera* kingCamera = &flight.AddComponent<eng::VirtualCamera>();
    kingCamera->SetPriority(0);
    kingCamera->SetFieldOfView(45.0f);
    AddFollow(*kingCamera, KING_FLIGHT_OFFSET);
    auto asset = std::make_shared<eng::TimelineAsset>("CastleEnd");
    asset->AddTrack<ScriptControlTrack>("Events")
        .AddEvent(CASTLE_END_RUN_TIME, 0.1, ScriptControlBehaviour::RUN_TO_CASTLE_ORDER)
        .AddEvent(CASTLE_END_LAUNCH_TIME, 0.1, 1);
    asset->AddTrack<eng::CameraShotTrack>("Shots")
        .AddShot(0.0, CASTLE_END_LAUNCH_TIME, castleCamera, Blend(1.0f))
        .AddShot(CASTLE_END_LAUNCH_TIME, CASTLE_END_DURATION - CASTLE_END_LAUNCH_TIME, kingCamera,
                 Blend(0.4f));
    // From the far end of the dolly back in towards the castle.
    asset->AddTrack<eng::DollyTrack>("Dolly").AddMove(0.0, CASTLE_END_LAUNCH_TIME, 1.0f, 0.0f,
                                                      eng::Ease::OutQuad);
    asset->SetDuration(CASTLE_END_DURATION);

    eng::Object& object = eng::Object::Create("CastleEndTimeline", &castleObject);
    eng::TimelinePlayer& player = object.AddComponent<eng::TimelinePlayer>();
    player.SetAsset(asset);
    player.SetWrapMode(eng::WrapMode::Hold);
    player.SetBinding(0, events ? &events->Owner() : nullptr);
    player.SetBinding(2, castleCamera ? &castleCamera->Owner() : nullptr);
    return player;
}

} // namespace content

// The game's camera rig: the eight virtual cameras and the timeline players, addressed by index, with
// play, stop, look-at and place operations. Each camera's start position is taken on the first frame, so
// the scene's placement (for stage 0) can be carried to every stage. Needs eng_camera and eng_timeline.
#pragma once

#include "engine/core/Component.hpp"
#include "engine/core/Handle.hpp"
#include "engine/events/EventToken.hpp"
#include "engine/routines/Routine.hpp"

#include <glm/vec3.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

namespace eng {
class CameraFollow;
class Object;
class TimelinePlayer;
class VirtualCamera;
} // namespace eng

class CameraDirector final : public eng::Component {
public:
    enum class CameraType : std::int32_t {
        CASTLE_CAMERA = 0,
        CASTLE_KING_CAMERA = 1,
        IDLE_ON_FRIENDLY = 2,
        UPGRADE_ZOOM = 3,
        BATTLE_CAMERA = 4,
        BATTLE_ZOOM_CAMERA = 5,
        ARMY_PREVIEW_CAMERA = 6,
        ZOOM_UPGRADE = 7,
    };
    static constexpr int CAMERA_TYPE_COUNT = 8;

    enum class Timeline : std::int32_t {
        TRANSITION_FROM_CASTLE = 0,
        TRANSITION_TO_IDLE = 1,
        TRANSITION_TO_BATTLE = 2,
        ZOOM_TIMELINE = 3,
        CASTLE_END = 4,
        ZOOM_UPGRADE_TIMELINE = 5,
    };
    static constexpr int TIMELINE_COUNT = 6;

    struct CameraData {
        glm::vec3 CameraStartPos{0.0f};
        glm::vec3 CameraOffset{0.0f};
        eng::Handle<eng::Object> CameraTransform;
        eng::Handle<eng::CameraFollow> CameraTransposer; // may be empty
    };

    using Callback = std::function<void()>;

    // ---- set by the scene ----
    void SetCameras(std::vector<eng::VirtualCamera*> cameras);
    void SetTimelines(std::vector<eng::TimelinePlayer*> players);

    // The data of a camera (made on first use when the first frame has not come yet); an unknown type
    // gives an empty record.
    [[nodiscard]] CameraData& GetData(CameraType type);
    [[nodiscard]] eng::VirtualCamera* GetCamera(CameraType type) const;
    [[nodiscard]] eng::TimelinePlayer* GetTimeline(Timeline timeline) const;
    void SetCameraTarget(eng::Object* node, CameraType type);
    void PositionCamera(CameraType type, const glm::vec3& position);
    void StopTimeline(Timeline timeline);
    // Every player except the castle-end one.
    void StopAllTimelines();
    // Plays from `startTime` (-1: 0.01 s before the end) and returns the timeline's length. The callback
    // runs once the rest of the timeline has passed in game time; it runs (on the next frame) also when
    // there is no such player, so a caller waiting for it always hears back.
    float PlayTimeLine(Timeline timeline, float startTime, Callback callback);
    // The castle-end player of the level being built: replaces entry 4, or is appended when the list is
    // shorter.
    void AddCastleEndDirector(eng::TimelinePlayer* player);

protected:
    void OnCreate() override;
    void OnFirstFrame() override;
    void OnDestroy() override;

private:
    void FillCameraDatas();
    eng::Routine PlayTimelineCoroutine(float wait, Callback callback);

    std::vector<eng::Handle<eng::TimelinePlayer>> m_playableDirectors;
    std::vector<eng::Handle<eng::VirtualCamera>> m_cinemachineCameras;
    std::map<CameraType, CameraData> m_cameraDatas;
    CameraData m_missingData;
    eng::EventToken m_levelCompletedToken;
};

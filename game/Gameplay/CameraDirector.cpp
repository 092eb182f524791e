/*
 * Keeps the virtual cameras and timeline players in two lists whose positions are the CameraType
 * and Timeline values, so the scene must hand them over in enum order. Camera start positions are
 * recorded once, on the first frame or at the first GetData call, and later moves through
 * PositionCamera do not change them. PlayTimeLine starts a player and leaves the callback to a
 * routine that waits out the remaining time. A completed level stops the timelines, except the
 * castle-end one.
 */
#include "game/Gameplay/CameraDirector.hpp"

#include "engine/camera/CameraFollow.hpp"
#include "engine/camera/VirtualCamera.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"
#include "engine/timeline/TimelinePlayer.hpp"
#include "kit/ZVGameCore/GameCoreEvents.hpp"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

constexpr float END_START_OFFSET = 0.01f;

} // namespace

void CameraDirector::SetCameras(std::vector<eng::VirtualCamera*> cameras) {
    m_cinemachineCameras.clear();
    for (eng::VirtualCamera* camera : cameras)
        m_cinemachineCameras.emplace_back(camera);
    // Drops records taken from the previous cameras; the empty map makes the next GetData or the
    // first frame fill it again.
    m_cameraDatas.clear();
}

void CameraDirector::SetTimelines(std::vector<eng::TimelinePlayer*> players) {
    m_playableDirectors.clear();
    for (eng::TimelinePlayer* player : players)
        m_playableDirectors.emplace_back(player);
}

void CameraDirector::OnCreate() {
    m_levelCompletedToken =
        ZVGameCore::GameCoreEvents::LevelCompleted.Subscribe([this] { StopAllTimelines(); });
}

void CameraDirector::OnDestroy() {
    ZVGameCore::GameCoreEvents::LevelCompleted.Unsubscribe(m_levelCompletedToken);
}

void CameraDirector::OnFirstFrame() {
    // GetData may have filled the records already; filling again here would take positions the
    // cameras have since been moved to as their start.
    if (m_cameraDatas.empty()) FillCameraDatas();
}

void CameraDirector::FillCameraDatas() {
    m_cameraDatas.clear();
    for (std::size_t i = 0; i < m_cinemachineCameras.size(); ++i) {
        eng::VirtualCamera* camera = m_cinemachineCameras[i].Get();
        CameraData data;
        if (camera) {
            data.CameraStartPos = camera->GetTransform().LocalPosition();
            data.CameraTransform = &camera->Owner();
            data.CameraTransposer = camera->FollowComponent();
        }
        // A missing camera still gets a record, with zero positions and empty handles, so the keys
        // stay in step with the list. CameraOffset is left at zero here.
        m_cameraDatas[static_cast<CameraType>(i)] = data;
    }
}

CameraDirector::CameraData& CameraDirector::GetData(CameraType type) {
    if (m_cameraDatas.empty()) FillCameraDatas();
    const auto it = m_cameraDatas.find(type);
    if (it != m_cameraDatas.end()) return it->second;
    // The fallback record is shared and handed out by reference, so it is wiped on each miss to
    // lose whatever an earlier caller wrote into it.
    m_missingData = {};
    return m_missingData;
}

eng::VirtualCamera* CameraDirector::GetCamera(CameraType type) const {
    const auto index = static_cast<std::size_t>(type);
    if (static_cast<int>(type) < 0 || index >= m_cinemachineCameras.size()) return nullptr;
    return m_cinemachineCameras[index].Get();
}

eng::TimelinePlayer* CameraDirector::GetTimeline(Timeline timeline) const {
    const auto index = static_cast<std::size_t>(timeline);
    if (static_cast<int>(timeline) < 0 || index >= m_playableDirectors.size()) return nullptr;
    return m_playableDirectors[index].Get();
}

void CameraDirector::SetCameraTarget(eng::Object* node, CameraType type) {
    if (eng::VirtualCamera* camera = GetCamera(type)) camera->SetLookAt(node);
}

void CameraDirector::PositionCamera(CameraType type, const glm::vec3& position) {
    eng::VirtualCamera* camera = GetCamera(type);
    // A NaN or infinite coordinate leaves the camera where it was.
    if (!camera || !std::isfinite(position.x) || !std::isfinite(position.y) || !std::isfinite(position.z))
        return;
    camera->GetTransform().SetLocalPosition(position);
}

void CameraDirector::StopTimeline(Timeline timeline) {
    if (eng::TimelinePlayer* player = GetTimeline(timeline)) player->Stop();
}

void CameraDirector::StopAllTimelines() {
    for (std::size_t i = 0; i < m_playableDirectors.size(); ++i) {
        if (static_cast<Timeline>(i) == Timeline::CASTLE_END) continue;
        if (eng::TimelinePlayer* player = m_playableDirectors[i].Get()) player->Stop();
    }
}

float CameraDirector::PlayTimeLine(Timeline timeline, float startTime, Callback callback) {
    eng::TimelinePlayer* player = GetTimeline(timeline);
    if (!player) {
        eng::Log(eng::LogLevel::Warning, "camera",
                 "no timeline player " + std::to_string(static_cast<int>(timeline)));
        if (callback) StartRoutine(PlayTimelineCoroutine(0.0f, std::move(callback)));
        return 0.0f;
    }
    const float duration = static_cast<float>(player->Duration());
    float start = std::isfinite(startTime) ? startTime : 0.0f;
    // For a 2 s timeline, -1 starts at 1.99 s and leaves a wait of about 0.01 s for the callback.
    // If the timeline is shorter than the offset, the result is negative and the clamp below lifts
    // it to 0.
    if (start == -1.0f) start = duration - END_START_OFFSET;
    start = std::clamp(start, 0.0f, duration);
    player->SetInitialTime(start);
    player->Stop();
    player->Play();
    // The wait runs apart from the player, so StopTimeline does not cancel the callback. The value
    // returned below is the full length, not the part left after the start time.
    if (callback) StartRoutine(PlayTimelineCoroutine(duration - start, std::move(callback)));
    return duration;
}

eng::Routine CameraDirector::PlayTimelineCoroutine(float wait, Callback callback) {
    if (wait > 0.0f) {
        co_await eng::WaitSeconds(wait);
    } else {
        co_await eng::NextFrame();
    }
    callback();
}

void CameraDirector::AddCastleEndDirector(eng::TimelinePlayer* player) {
    const auto index = static_cast<std::size_t>(Timeline::CASTLE_END);
    if (m_playableDirectors.size() > index) {
        m_playableDirectors[index] = player;
    } else {
        m_playableDirectors.emplace_back(player);
    }
}

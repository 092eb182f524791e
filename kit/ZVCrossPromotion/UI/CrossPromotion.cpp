/*
 * Plays the ads of one location as a chain of routines. PlayAd checks the network and the show
 * rules, then PlayAdInternal picks the current ad and starts one routine: a plain wait for an
 * empty ad, PlayVideo for a cached video, or StartStaticAd for the still image, which is also the
 * fallback when a video does not get ready. When a showing ends, the played callback runs and, in
 * continued play, CheckWhatPlayNext starts the next one. The loop counter, advanced as each
 * showing starts, decides between a repeat and a new ad. Initialize has to come before PlayAd,
 * which otherwise reports an error.
 */
#include "kit/ZVCrossPromotion/UI/CrossPromotion.hpp"

#include "engine/audio/AudioSource.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"
#include "engine/device/DeviceProfile.hpp"
#include "engine/device/OpenUrl.hpp"
#include "engine/sdk/VideoPlayer.hpp"
#include "engine/time/Time.hpp"
#include "engine/ui/Sprite.hpp"
#include "engine/ui/UIImage.hpp"
#include "kit/ZVCore/Input/AdEvents.hpp"
#include "kit/ZVCore/UI/LoadingSpinnerWidget.hpp"
#include "kit/ZVCore/Umbrella/CoreAccess.hpp"
#include "kit/ZVCore/Umbrella/GameSettingsAccess.hpp"
#include "kit/ZVCore/Umbrella/Umbrella.hpp"
#include "kit/ZVCore/Zorvel/SoundListClip.hpp"
#include "kit/ZVCrossPromotion/CrossPromotionLocation.hpp"
#include "kit/ZVCrossPromotion/CrossPromotionManager.hpp"
#include "kit/ZVGameSettings/GameSettings/CrossPromotionSettings.hpp"
#include "kit/ZVGameSettings/GameSettings/GameSettings.hpp"
#include "kit/ZVXPromo/UI/XPromoStateMachine.hpp"

#include <algorithm>
#include <utility>

namespace ZVCrossPromotion::UI {

using ZVCore::Umbrella;

namespace {

bool IsReachable() {
    return eng::Device::Profile().reachability != eng::Reachability::None;
}

// Milliseconds a still image stays up when its ad has no timer of its own; 0 when the settings are
// not available.
std::int64_t ImageBackupDisplayTime() {
    Umbrella::GameSettingsAccess* access = Umbrella::GameSettings();
    const auto settings = access ? access->GetGameSettings() : nullptr;
    return settings && settings->crossPromotionSettings
               ? settings->crossPromotionSettings->ambientImageBackupDisplayTime
               : 0;
}

} // namespace

// An empty callback is allowed: CrossPromotionAmbient passes nullptr for both.
void CrossPromotion::Invoke(const Callback& callback) {
    if (!callback) return;
    const Callback copy = callback;
    copy();
}

void CrossPromotion::OnCreate() {
    if (m_subscribed) return;
    m_subscribed = true;
    ZVCore::AdEvents::AdStartedShow.Subscribe(this, &CrossPromotion::HandleAdStartedShow);
    ZVCore::AdEvents::AdShown.Subscribe(this, &CrossPromotion::HandleAdShown);
}

void CrossPromotion::OnDisable() {
    // Stopping the routines also drops the rest of the chain, so a showing cut off here calls
    // neither callback and the next one needs a new PlayAd.
    StopAllRoutines();
    if (m_videoPlayer) m_videoPlayer->Stop();
}

void CrossPromotion::OnDestroy() {
    // The events refer to this object and must let go of it before it is gone.
    if (m_subscribed) {
        ZVCore::AdEvents::AdStartedShow.Unsubscribe(this, &CrossPromotion::HandleAdStartedShow);
        ZVCore::AdEvents::AdShown.Unsubscribe(this, &CrossPromotion::HandleAdShown);
        m_subscribed = false;
    }
    RemoveVideoPlayer();
    BaseBehaviour::OnDestroy();
}

void CrossPromotion::Initialize(CrossPromotionLocation* crossPromotionLocation,
                                std::vector<VisualDependency> visualDependencies) {
    m_adLocation = crossPromotionLocation;
    m_visualDependencies = std::move(visualDependencies);
}

void CrossPromotion::PlayAd(Callback videoPlayedCallback, Callback videoErrorCallback, bool continuedPlay) {
    if (IsReachable() && m_adLocation && m_adLocation->CanShow()) {
        m_videoPlayedCallback = std::move(videoPlayedCallback);
        m_videoErrorCallback = std::move(videoErrorCallback);
        m_continuedPlay = continuedPlay;
        PlayAdInternal(false);
        return;
    }
    // The callbacks were not stored on this path, so the parameter is invoked, not the member,
    // which may still hold the callback of an earlier call.
    if (m_visualContainer.Get())
        Hide();
    else
        eng::Destroy(&Owner());
    // Nothing played: only the failure is reported.
    Invoke(videoErrorCallback);
}

void CrossPromotion::PlayAdInternal(bool replay) {
    // Checked for every showing, not just the first: a new backend answer can clear the location's
    // ads while continued play is running.
    if (m_adLocation && m_adLocation->Index() >= 0 &&
        static_cast<std::size_t>(m_adLocation->Index()) < m_adLocation->AdsCount()) {
        m_adLocation->UpdateAd();
        if (m_adLocation->IsEmptyAd()) {
            Hide();
            StartRoutine(WaitTime(m_adLocation->GetTimer()));
            m_adLocation->CacheNext();
        } else {
            // A repeat keeps the picture on screen and the image already loaded; only a new ad
            // hides the view, fetches its image and asks for the next video.
            if (!replay) {
                Hide();
                LoadImage();
                m_adLocation->CacheNext();
            }
            if (const std::optional<std::string> path = m_adLocation->GetVideoPath())
                StartRoutine(PlayVideo(*path));
            else
                StartRoutine(StartStaticAd());
        }
    } else {
        Hide();
    }
    // Runs while the showing has only just started, so by the time it ends the counter already
    // tells whether a repeat or a new ad follows.
    AfterPlayActions();
}

void CrossPromotion::AfterPlayActions() {
    if (!m_adLocation) return;
    const std::int32_t loopCount = m_adLocation->GetLoopCount();
    // loopCount is the number of repeats after the first showing. With 2, the counter goes 0 to 1,
    // 1 to 2, and the third showing moves the index on and resets it to 0, so the ad is seen three
    // times. With 0 it is seen once; a negative count never moves on.
    if (loopCount < 0 || m_currentLoopCounter < loopCount) {
        ++m_currentLoopCounter;
    } else {
        m_adLocation->BumpIndex();
        m_currentLoopCounter = 0;
    }
}

void CrossPromotion::LoadImage() {
    m_texture.reset();
    // StartStaticAd waits on this flag, so every way out of the request has to clear it, or the
    // routine would wait for ever.
    m_imageLoading = true;
    Umbrella::CoreAccess* core = Umbrella::Core();
    const std::optional<std::string> host = core ? core->ContentHostURL() : std::nullopt;
    const std::optional<std::string> url =
        m_adLocation && host ? m_adLocation->GetImage(*host) : std::nullopt;
    if (!url) {
        m_imageLoading = false;
        return;
    }
    if (ZVCore::LoadingSpinnerWidget* spinner = m_loadingSpinner.Get()) spinner->AddRequest();
    const eng::detail::SlotId id = HandleId();
    // The generation sits above the index, so two components that use the same slot at different
    // times get different keys: generation 2 with index 5 gives 8589934597.
    const std::string cancelKey = std::to_string((std::uint64_t{id.generation} << 32) | id.index);
    // The answer may come after this component is destroyed, so the callbacks hold a handle and do
    // nothing when it no longer resolves.
    const eng::Handle<CrossPromotion> self(*this);
    ImageRequest(
        *url,
        [self](const ZVCore::ServerImage& image) {
            if (CrossPromotion* live = self.Get()) {
                live->m_texture = image.texture;
                live->m_imageLoading = false;
            }
        },
        [self](const std::string& error) {
            if (CrossPromotion* live = self.Get()) {
                eng::Log(eng::LogLevel::Warning, "crosspromotion",
                         "the ad's still image did not load: " + error);
                live->m_texture.reset();
                live->m_imageLoading = false;
            }
        },
        nullptr, cancelKey, static_cast<float>(CrossPromotionManager::MaxWaitTime()));
}

eng::Routine CrossPromotion::StartStaticAd() {
    // There is no time limit here; the wait ends when the image request reports success or
    // failure. On a repeat the flag is already clear and the kept texture is used at once.
    while (m_imageLoading)
        co_await eng::NextFrame();
    if (ZVCore::LoadingSpinnerWidget* spinner = m_loadingSpinner.Get()) spinner->RemoveRequest();
    // Without a usable picture the chain ends here, even in continued play, and the error callback
    // is told.
    if (!m_texture || !m_texture->Valid()) {
        Hide();
        Invoke(m_videoErrorCallback);
        co_return;
    }
    Show();
    ShowPicture(m_texture.get(), 1.0f);
    const std::int64_t timer = m_adLocation ? m_adLocation->GetTimer() : 0;
    StartRoutine(WaitTime(timer > 0 ? timer : ImageBackupDisplayTime()));
}

eng::Routine CrossPromotion::WaitTime(std::int64_t ms) {
    co_await eng::WaitSeconds(static_cast<double>(ms) / 1000.0);
    Invoke(m_videoPlayedCallback);
    // The callback may have destroyed this component, so no member may be touched before this
    // check.
    if (IsDestroyed()) co_return;
    CheckWhatPlayNext();
}

// The path is taken by value so that it lives in the routine's frame; the caller's copy is gone
// once PlayAdInternal returns.
eng::Routine CrossPromotion::PlayVideo(std::string videoPath) {
    if (!m_videoPlayer) {
        m_videoPlayer = eng::sdk::VideoPlayer::Create();
        // A muted location gets no audio source, and Mute relies on that.
        if (m_adLocation && m_adLocation->Muted()) {
            m_videoPlayer->SetMuted(true);
        } else {
            m_audioSource = Owner().AddComponent<eng::AudioSource>();
            m_videoPlayer->SetMuted(false);
        }
    }
    // The local pointer keeps the player alive across the waits, even if RemoveVideoPlayer drops
    // the member meanwhile.
    const std::shared_ptr<eng::sdk::VideoPlayer> player = m_videoPlayer;
    player->Play(videoPath);
    ZVCore::LoadingSpinnerWidget* spinner = m_loadingSpinner.Get();
    if (spinner && !m_imageLoading && !m_image.Get()) spinner->AddRequest();
    double timer = 0.0;
    while (!player->IsPrepared()) {
        timer += eng::Time::DeltaTime();
        // A file that cannot play is as good as one that never prepares.
        if (!player->IsPlaying() || timer > static_cast<double>(CrossPromotionManager::MaxWaitTime())) {
            // A truncated or foreign file is forgotten, so the next show downloads it afresh; a slow one
            // stays.
            if (!player->IsPlaying() && m_adLocation) m_adLocation->ForgetCurrentVideo();
            player->Stop();
            StartRoutine(StartStaticAd());
            co_return;
        }
        co_await eng::NextFrame();
    }
    Show();
    // Continued play starts fully transparent because Fade raises the alpha from the first frames
    // on; otherwise the video is opaque at once.
    ShowPicture(nullptr, m_continuedPlay ? 0.0f : 1.0f);
    if (ZVCore::LoadingSpinnerWidget* live = m_loadingSpinner.Get()) live->RemoveRequest();
    while (player->IsPlaying()) {
        if (m_continuedPlay) Fade();
        co_await eng::NextFrame();
    }
    RemoveAudioSource();
    Invoke(m_videoPlayedCallback);
    if (IsDestroyed()) co_return;
    CheckWhatPlayNext();
}

void CrossPromotion::CheckWhatPlayNext() {
    if (!m_continuedPlay) return;
    // Dropping the player makes PlayVideo create a new one and read the location's mute setting
    // again for the next video.
    RemoveVideoPlayer();
    // A counter other than 0 means AfterPlayActions left the same ad in place, so this is a
    // repeat.
    PlayAdInternal(m_currentLoopCounter != 0);
}

void CrossPromotion::Fade() {
    if (!m_videoPlayer) return;
    // The fade length is counted in fixed time steps and then compared with video frames: at a
    // step of 0.02 s, 0.5 s makes 25 frames.
    const double frames = static_cast<double>(FADE_TIME) / static_cast<double>(eng::Time::FixedDeltaTime());
    const std::int64_t frame = m_videoPlayer->Frame();
    // The distance to the nearer end of the video serves both fades. With 25 fade frames and 300
    // in all, frame 10 and frame 290 both give 10 / 25 = 0.4, and frame 150 gives 1. The clamp
    // turns a negative distance into 0.
    const double margin = static_cast<double>(std::min(frame, m_videoPlayer->FrameCount() - frame));
    const float alpha = frames > margin ? static_cast<float>(std::clamp(margin / frames, 0.0, 1.0)) : 1.0f;
    if (eng::UIImage* image = m_image.Get()) image->SetColour({1.0f, 1.0f, 1.0f, alpha});
}

// A null picture stands for a video: the image gets a sprite with an empty texture in place of a
// still.
void CrossPromotion::ShowPicture(const eng::Image* picture, float alpha) {
    eng::UIImage* image = m_image.Get();
    if (!image) return;
    if (picture)
        image->SetSprite(eng::Sprite::FromImage(*picture, "crosspromotion-image"));
    else
        image->SetSprite(eng::Sprite::FromTexture(eng::TextureId{}, {0, 0}, "crosspromotion-video"));
    image->SetColour({1.0f, 1.0f, 1.0f, alpha});
}

void CrossPromotion::Show() {
    if (eng::Object* container = m_visualContainer.Get()) container->SetActive(true);
    for (const VisualDependency& dependency : m_visualDependencies)
        if (eng::Object* object = dependency.gameObject.Get()) object->SetActive(dependency.show);
}

void CrossPromotion::Hide() {
    if (eng::Object* container = m_visualContainer.Get()) container->SetActive(false);
    for (const VisualDependency& dependency : m_visualDependencies)
        if (eng::Object* object = dependency.gameObject.Get()) object->SetActive(!dependency.show);
}

void CrossPromotion::Mute(bool mute) {
    eng::AudioSource* source = m_audioSource.Get();
    // Without an audio source nothing changes, so the end of a full-screen ad does not turn on the
    // sound of a location set to muted.
    if (!source) return;
    source->SetVolume(mute ? 0.0f : 1.0f);
    if (m_videoPlayer) m_videoPlayer->SetMuted(mute);
}

void CrossPromotion::HandleAdStartedShow() {
    Mute(true);
}

void CrossPromotion::HandleAdShown(const std::string& /*location*/) {
    Mute(false);
}

void CrossPromotion::RemoveVideoPlayer() {
    if (m_videoPlayer) m_videoPlayer->Stop();
    m_videoPlayer.reset();
}

void CrossPromotion::RemoveAudioSource() {
    if (eng::AudioSource* source = m_audioSource.Get()) eng::Destroy(source);
    m_audioSource = {};
}

eng::AudioSource* CrossPromotion::AudioSource() const noexcept {
    return m_audioSource.Get();
}

void CrossPromotion::PressedAdd() {
    ZVCore::PlaySoundListClip(&ZVAudio::AudioSoundList::ButtonNegative);
    const std::string url = m_adLocation ? m_adLocation->GetActionUrl() : std::string();
    // With no location or no ad the link is empty. A link that fails this test is logged and not
    // opened.
    if (!ZVXPromo::UI::IsOpenableUrl(url)) {
        eng::Log(eng::LogLevel::Warning, "crosspromotion",
                 "the ad's link is not a web or store link: " + url);
        return;
    }
    eng::OpenUrl(url);
}

// The same show rule PlayAd asks, but without its network check, so PlayAd can still refuse when
// this is true.
bool CrossPromotion::HasVideosToShow() const {
    return m_adLocation && m_adLocation->CanShow();
}

std::string CrossPromotion::GetCurrentAdAnalyticName() const {
    return m_adLocation && m_adLocation->GetAd() ? m_adLocation->GetAd()->name : std::string();
}

void CrossPromotion::TryCacheNextVideo() {
    if (m_adLocation) m_adLocation->CacheNext();
}

// Ends the showing the way StartStaticAd does when it has no picture.
void CrossPromotion::LoadImageError() {
    Hide();
    Invoke(m_videoErrorCallback);
}

} // namespace ZVCrossPromotion::UI

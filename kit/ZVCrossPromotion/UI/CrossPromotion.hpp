// The player of a cross-promotion location: shows the current ad as its cached video or, failing that, as
// the still image from the content host; counts repeats and moves the location on; in continued play goes
// straight on to the next ad and fades videos in and out; mutes while a full-screen ad plays; opens the
// ad's store link when pressed (web and store links only). Its waits count scaled time and stop when it
// is disabled. Needs the location, the platform video player and the kit's web images.
#pragma once

#include "engine/core/Handle.hpp"
#include "engine/render/Image.hpp"
#include "engine/routines/Routine.hpp"
#include "kit/ZVCore/Base/BaseBehaviour.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace eng {
class AudioSource;
class Object;
class UIImage;
} // namespace eng
namespace eng::sdk {
class VideoPlayer;
}
namespace ZVCore {
class LoadingSpinnerWidget;
}

namespace ZVCrossPromotion {

class CrossPromotionLocation;

namespace UI {

// An object switched with the ad: active = show while the ad is shown, the opposite while it is hidden.
struct VisualDependency {
    bool show = true;
    eng::Handle<eng::Object> gameObject;
};

class CrossPromotion : public ZVCore::BaseBehaviour {
public:
    using Callback = std::function<void()>;

    static constexpr float FADE_TIME = 0.5f;

    // Editor-set.
    eng::Handle<eng::UIImage> m_image;
    eng::Handle<eng::Object> m_visualContainer;
    eng::Handle<ZVCore::LoadingSpinnerWidget> m_loadingSpinner;

    void Initialize(CrossPromotionLocation* crossPromotionLocation,
                    std::vector<VisualDependency> visualDependencies);
    // Without network, location or permission to show: hidden (or its object destroyed when it has no
    // container) and only the error callback is told.
    void PlayAd(Callback videoPlayedCallback, Callback videoErrorCallback, bool continuedPlay);
    void PressedAdd();

    [[nodiscard]] bool HasVideosToShow() const;
    [[nodiscard]] std::string GetCurrentAdAnalyticName() const;
    void TryCacheNextVideo();
    void LoadImageError();

    void HandleAdStartedShow();
    void HandleAdShown(const std::string& location);
    void Mute(bool mute);
    void Show();
    void Hide();

    [[nodiscard]] CrossPromotionLocation* Location() const noexcept { return m_adLocation; }
    [[nodiscard]] std::int32_t CurrentLoopCounter() const noexcept { return m_currentLoopCounter; }
    [[nodiscard]] const std::shared_ptr<eng::sdk::VideoPlayer>& VideoPlayer() const noexcept {
        return m_videoPlayer;
    }
    [[nodiscard]] eng::AudioSource* AudioSource() const noexcept;
    [[nodiscard]] bool IsImageLoading() const noexcept { return m_imageLoading; }

protected:
    void OnCreate() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void PlayAdInternal(bool replay);
    void AfterPlayActions();
    void LoadImage();
    eng::Routine StartStaticAd();
    eng::Routine WaitTime(std::int64_t ms);
    eng::Routine PlayVideo(std::string videoPath);
    void CheckWhatPlayNext();
    void Fade();
    void ShowPicture(const eng::Image* picture, float alpha);
    void RemoveVideoPlayer();
    void RemoveAudioSource();
    // Callbacks are copied first: the caller may destroy this component inside one.
    static void Invoke(const Callback& callback);

    std::shared_ptr<eng::sdk::VideoPlayer> m_videoPlayer;
    std::int32_t m_currentLoopCounter = 0;
    eng::Handle<eng::AudioSource> m_audioSource;
    CrossPromotionLocation* m_adLocation = nullptr;
    bool m_continuedPlay = false;
    Callback m_videoPlayedCallback;
    Callback m_videoErrorCallback;
    std::shared_ptr<const eng::Image> m_texture;
    bool m_imageLoading = false;
    std::vector<VisualDependency> m_visualDependencies;
    bool m_subscribed = false;
};

} // namespace UI
} // namespace ZVCrossPromotion

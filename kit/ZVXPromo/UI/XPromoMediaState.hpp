// The picture and video stages of a creative, drawn on their own top-most canvas: a black backdrop that
// holds the game's time scale at 0, the picture (the cached file decoded) or the looping video (the
// platform's video player), and the stage templates on top: call-to-action, count-down skip and close
// buttons, audio and information buttons. A heat map of the player's presses goes with each
// click-through and with the stage's end. A missing, truncated or foreign file ends the stage and forgets
// the cached file. Needs the platform video player and image decoder, the stage templates and the facade.
#pragma once

#include "kit/ZVXPromo/UI/XPromoStateMachine.hpp"

#include "engine/core/Handle.hpp"

#include <memory>

namespace eng {
class Object;
class UIButton;
} // namespace eng
namespace eng::sdk {
class VideoPlayer;
}
namespace ZVCore {
class TouchCounterRecorder;
}

namespace ZVXPromo::UI {

class BaseTimerCount;
class AdAudioController;
class InfoButtonController;

class XPromoMediaState : public XPromoState {
public:
    // The stage templates, by resource path.
    static constexpr const char* CTA_TEMPLATE = "CTA_prefab";
    static constexpr const char* SKIP_TEMPLATE = "SkipButton";
    static constexpr const char* CLOSE_TEMPLATE = "CloseButton";
    static constexpr const char* AUDIO_TEMPLATE = "AudioButton";
    static constexpr const char* INFO_TEMPLATE = "InfoButton";

    using XPromoState::XPromoState;
    ~XPromoMediaState() override;

    void OnStart(IDelegate* delegate) override;
    void OnExit() override;
    void OnSkipped() override;
    void OnUrlOpened(const std::string& url, bool isInfo) override;

    // The stage's root object and its parts, while the stage runs.
    [[nodiscard]] eng::Object* Root() const { return m_videoStateGB.Get(); }
    [[nodiscard]] eng::Object* CallToAction() const { return m_ctaButton.Get(); }
    [[nodiscard]] BaseTimerCount* SkipCounter() const;
    [[nodiscard]] BaseTimerCount* CloseCounter() const;
    [[nodiscard]] AdAudioController* AudioController() const;
    [[nodiscard]] InfoButtonController* InfoController() const;
    [[nodiscard]] ZVCore::TouchCounterRecorder* Recorder() const;

protected:
    // The stage's content between the backdrop and the buttons; false refuses the stage.
    virtual bool CreateContent(eng::Object& root, const std::string& path) = 0;
    [[nodiscard]] virtual const char* RootName() const = 0;

private:
    bool CreateUI(const std::string& path);
    eng::Object* AddTemplate(eng::Object& root, const char* path);
    void OnMediaPause(bool paused);
    void EnableCounters(bool enable);
    void DestroyUI();

    eng::Handle<eng::Object> m_videoStateGB;
    eng::Handle<ZVCore::TouchCounterRecorder> m_touchCounterRecorder;
    eng::Handle<eng::Object> m_ctaButton;
    eng::Handle<BaseTimerCount> m_closeCounterController;
    eng::Handle<BaseTimerCount> m_skipCounterController;
    eng::Handle<AdAudioController> m_audioController;
    eng::Handle<InfoButtonController> m_infoController;
};

// A still picture ("jpg", "png").
class XPromoImageState final : public XPromoMediaState {
public:
    using XPromoMediaState::XPromoMediaState;

    [[nodiscard]] bool HasPicture() const { return m_picture.Get() != nullptr; }

protected:
    bool CreateContent(eng::Object& root, const std::string& path) override;
    [[nodiscard]] const char* RootName() const override { return "Image State GB"; }

private:
    eng::Handle<eng::Object> m_picture;
};

// A looping video ("mp4"); the audio button mutes it.
class XPromoVideoState final : public XPromoMediaState {
public:
    using XPromoMediaState::XPromoMediaState;
    ~XPromoVideoState() override;

    void OnStart(IDelegate* delegate) override;
    void OnExit() override;
    void OnSkipped() override;

    [[nodiscard]] const std::shared_ptr<eng::sdk::VideoPlayer>& Player() const noexcept {
        return m_videoPlayerComponent;
    }
    void OnAudioOnOff(bool status);

protected:
    bool CreateContent(eng::Object& root, const std::string& path) override;
    [[nodiscard]] const char* RootName() const override { return "Video State GB"; }

private:
    void StopPlayer();

    std::shared_ptr<eng::sdk::VideoPlayer> m_videoPlayerComponent;
};

} // namespace ZVXPromo::UI

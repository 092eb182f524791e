/*
 * Shows one picture or video stage: it finds the cached file, builds a canvas with a backdrop, the
 * content and the buttons, and tears it down when the stage ends. The shared base class drives
 * these steps and asks CreateContent for the part that differs. A failure on the way calls Refuse,
 * which ends the stage through the virtual OnExit, so the callers just return. On exit and on skip
 * the touch data is read into m_appAdData before the canvas goes, and the state machine's base
 * class then hands it to the delegate.
 */
#include "kit/ZVXPromo/UI/XPromoMediaState.hpp"

#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"
#include "engine/scenes/Templates.hpp"
#include "engine/sdk/VideoPlayer.hpp"
#include "engine/storage/Files.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/Sprite.hpp"
#include "engine/ui/UIButton.hpp"
#include "engine/ui/UIImage.hpp"
#include "engine/ui/UIRect.hpp"
#include "kit/ZVCore/Device/TouchCounterRecorder.hpp"
#include "kit/ZVCore/Events/CoreEvents.hpp"
#include "kit/ZVCore/UI/PauseTimeScale.hpp"
#include "kit/ZVCore/Umbrella/CoreAccess.hpp"
#include "kit/ZVCore/Umbrella/Umbrella.hpp"
#include "kit/ZVCore/Utils/TransformExtensions.hpp"
#include "kit/ZVXPromo/Events/XPromoDisplayDriverEvents.hpp"
#include "kit/ZVXPromo/UI/XPromoButtons.hpp"

#include <algorithm>

namespace ZVXPromo::UI {

using Events::XPromoDisplayDriverEvents;
using ZVCore::Umbrella;

namespace {

// Content that shows but takes no touches (presses reach the backdrop and the heat map).
eng::UIImage& PassiveImage(eng::Object& object) {
    eng::UIImage& image = object.AddComponent<eng::UIImage>();
    image.SetRaycastTarget(false);
    return image;
}

} // namespace

// Covers a stage dropped while it runs, when neither OnExit nor OnSkipped has removed the canvas.
// Touch data read here reaches nobody.
XPromoMediaState::~XPromoMediaState() {
    DestroyUI();
}

void XPromoMediaState::OnStart(IDelegate* delegate) {
    // The base stores the delegate, and Refuse below reports through it: without this call first,
    // a refused stage would end silently and the machine would never hear of it.
    XPromoState::OnStart(delegate);
    Umbrella::CoreAccess* core = Umbrella::Core();
    const std::optional<std::string> path = core ? core->GetCachedResource(Url()) : std::nullopt;
    if (!path) {
        Refuse("the stage file is not in the cache");
        return;
    }
    if (!CreateUI(*path)) return;
    // The cast holds because Listen passes back the same object that subscribed. A stage refused
    // above has returned already, so it adds no handler after its end.
    Listen(ZVCore::CoreEvents::highPriorityOnApplicationPause, [](XPromoState& state, bool paused) {
        static_cast<XPromoMediaState&>(state).OnMediaPause(paused);
    });
}

bool XPromoMediaState::CreateUI(const std::string& path) {
    eng::Object& root = CreateStageCanvas(RootName());
    // The handle is set before the content is tried, so that a refusal inside CreateContent can
    // find the canvas and destroy it.
    m_videoStateGB = root;
    ZVCore::TouchCounterRecorder& recorder = root.AddComponent<ZVCore::TouchCounterRecorder>();
    recorder.StartHeatMap(false);
    m_touchCounterRecorder = recorder;
    AddBlackBackdrop(root).AddComponent<ZVCore::PauseTimeScale>();

    // False means that Refuse has already ended the stage and given up the canvas: root must not
    // be used after that.
    if (!CreateContent(root, path)) return false;

    // The buttons hold the state weakly: a strong pointer would keep a dropped player alive for as
    // long as its buttons exist, and its destructor is what removes them.
    const std::weak_ptr<XPromoState> self = weak_from_this();
    if (!HasCTA())
        if (eng::Object* cta = AddTemplate(root, CTA_TEMPLATE)) {
            m_ctaButton = cta;
            if (eng::UIButton* button = cta->GetComponent<eng::UIButton>())
                button->AddOnClick([self] {
                    if (const auto state = self.lock()) state->OnUrlOpened(state->ClickUrl(), false);
                });
        }
    // Null when the time is 0, the template is absent or it carries no counter. A timer of 5000 ms
    // arrives here as 5 and sets a total of 5.0; one of 900 ms arrives as 0 and adds no button.
    const auto addCounter = [&](const char* templatePath, std::int32_t seconds) -> BaseTimerCount* {
        eng::Object* object = seconds > 0 ? AddTemplate(root, templatePath) : nullptr;
        BaseTimerCount* counter = object ? object->GetComponent<BaseTimerCount>() : nullptr;
        if (!counter) return nullptr;
        counter->SetTotalTime(static_cast<float>(seconds));
        counter->StartTimer();
        return counter;
    };
    m_skipCounterController = addCounter(SKIP_TEMPLATE, SkipButtonTimer());
    // The press arrives as a shared event and not from the button object, so a stage without a
    // skip time does not subscribe.
    if (SkipButtonTimer() > 0)
        Listen(XPromoDisplayDriverEvents::OnSkipButtonPressedEvent,
               [](XPromoState& state) { state.OnSkipped(); });
    m_closeCounterController = addCounter(CLOSE_TEMPLATE, CloseButtonTimer());
    if (CloseButtonTimer() > 0)
        Listen(XPromoDisplayDriverEvents::OnExitButtonPressedEvent,
               [](XPromoState& state) { state.OnExit(); });
    CreateDurationCounter();
    if (eng::Object* audio = AddTemplate(root, AUDIO_TEMPLATE))
        m_audioController = audio->GetComponent<AdAudioController>();
    if (eng::Object* info = AddTemplate(root, INFO_TEMPLATE)) {
        InfoButtonController* controller = info->GetComponent<InfoButtonController>();
        m_infoController = controller;
        if (eng::UIButton* policy = controller ? controller->GetPolicyClickButton() : nullptr)
            policy->AddOnClick([self] {
                if (const auto state = self.lock()) state->GoToPrivateURL();
            });
    }
    ZVCore::TransformExtensions::SetLayer(root, "UI", true, true);
    return true;
}

// Null after a logged error; the callers then leave that button out and the stage runs on.
eng::Object* XPromoMediaState::AddTemplate(eng::Object& root, const char* path) {
    eng::Object* object = eng::Templates::Instantiate(path, &root);
    if (!object) {
        eng::Log(eng::LogLevel::Error, "xpromo",
                 std::string("The creative player has no template ") + path + ".");
        return nullptr;
    }
    // Its own anchors place it.
    eng::UIRect& rect = eng::UIRect::Of(*object);
    rect.SetOffsetMin({0.0f, 0.0f});
    rect.SetOffsetMax({0.0f, 0.0f});
    return object;
}

// Runs beside the base class's own pause handler, which deals with the return from an opened link.
// On return the heat map is reset before the counters go on.
void XPromoMediaState::OnMediaPause(bool paused) {
    if (!paused)
        if (ZVCore::TouchCounterRecorder* recorder = m_touchCounterRecorder.Get()) recorder->ResetHeatMap();
    EnableCounters(!paused);
}

// A time of 0 creates no counter, so each one is checked on its own.
void XPromoMediaState::EnableCounters(bool enable) {
    if (BaseTimerCount* close = m_closeCounterController.Get()) close->EnableTimer(enable);
    if (BaseTimerCount* skip = m_skipCounterController.Get()) skip->EnableTimer(enable);
    if (DurationTimer* duration = GetDurationTimer()) duration->EnableTimer(enable);
}

void XPromoMediaState::OnUrlOpened(const std::string& url, bool isInfo) {
    // The data is taken before the base call, which passes m_appAdData to the delegate for a
    // click-through. The privacy link comes this way too, but the base does not report it.
    if (ZVCore::TouchCounterRecorder* recorder = m_touchCounterRecorder.Get()) {
        m_appAdData = recorder->GetBase64();
        recorder->StopHeatMap();
    }
    XPromoState::OnUrlOpened(url, isInfo);
}

// The recorder is a component of the root, so its data is read before the root is destroyed. After
// a normal end the destructor calls this once more.
void XPromoMediaState::DestroyUI() {
    if (ZVCore::TouchCounterRecorder* recorder = m_touchCounterRecorder.Get())
        m_appAdData = recorder->GetBase64();
    eng::Destroy(m_videoStateGB.Get());
    m_videoStateGB.Reset();
}

// DestroyUI fills m_appAdData, and the base call sends it and ends the stage: in the other order
// the delegate would get the data without the latest presses.
void XPromoMediaState::OnExit() {
    DestroyUI();
    XPromoState::OnExit();
}

void XPromoMediaState::OnSkipped() {
    DestroyUI();
    XPromoState::OnSkipped();
}

// Null for a stage with no skip time, so callers must check.
BaseTimerCount* XPromoMediaState::SkipCounter() const {
    return m_skipCounterController.Get();
}

BaseTimerCount* XPromoMediaState::CloseCounter() const {
    return m_closeCounterController.Get();
}

AdAudioController* XPromoMediaState::AudioController() const {
    return m_audioController.Get();
}

InfoButtonController* XPromoMediaState::InfoController() const {
    return m_infoController.Get();
}

ZVCore::TouchCounterRecorder* XPromoMediaState::Recorder() const {
    return m_touchCounterRecorder.Get();
}

bool XPromoImageState::CreateContent(eng::Object& root, const std::string& path) {
    const auto bytes = eng::Files::ReadBytes(path);
    std::optional<eng::Sprite> sprite = bytes ? eng::Sprite::FromFileBytes(*bytes) : std::nullopt;
    // An unreadable file, bytes that do not decode and a picture with no area all end here; a zero
    // side would also divide by zero in the scale below.
    if (!sprite || sprite->Size().x <= 0 || sprite->Size().y <= 0) {
        Refuse("the picture cannot be decoded");
        return false;
    }
    eng::Object& picture = eng::Object::Create("Image URL GB", &root);
    // The whole picture inside the screen, its aspect kept.
    const glm::vec2 size(sprite->Size());
    // CreateStageCanvas has put a canvas on this root, so the lookup finds one.
    const glm::vec2 box = root.GetComponent<eng::Canvas>()->Size();
    // The smaller ratio wins, so both sides fit: a 4000x2000 picture in a 1920x1080 box gives
    // min(0.48, 0.54) = 0.48 and shows at 1920x960. Small pictures are enlarged by the same rule.
    const float scale = std::min(box.x / size.x, box.y / size.y);
    eng::UIRect& rect = eng::UIRect::Of(picture);
    rect.SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    rect.SetSizeDelta(size * scale);
    PassiveImage(picture).SetSprite(std::move(sprite));
    m_picture = picture;
    return true;
}

XPromoVideoState::~XPromoVideoState() {
    StopPlayer();
}

void XPromoVideoState::OnStart(IDelegate* delegate) {
    XPromoMediaState::OnStart(delegate);
    // A refused stage has already ended and cleared its delegate; subscribing then would add a
    // handler after the clean-up had run.
    if (HasDelegate())
        Listen(XPromoDisplayDriverEvents::OnAudioButtonClickedEvent, [](XPromoState& state, bool status) {
            static_cast<XPromoVideoState&>(state).OnAudioOnOff(status);
        });
}

bool XPromoVideoState::CreateContent(eng::Object& root, const std::string& path) {
    // The simulator's video draws no pixels: the frame shows as its black tint.
    eng::Object& frame = eng::Object::Create("Video Player GB", &root);
    eng::UIRect::Of(frame).Stretch();
    PassiveImage(frame).SetColour({0.0f, 0.0f, 0.0f, 1.0f});
    m_videoPlayerComponent = eng::sdk::VideoPlayer::Create();
    m_videoPlayerComponent->SetLooping(true);
    // Set before Play, so that an early error finds its handler. The state owns the player, so a
    // strong capture here would make the two keep each other alive.
    m_videoPlayerComponent->onError = [self = weak_from_this()](const std::string& message) {
        if (const auto state = self.lock())
            static_cast<XPromoVideoState&>(*state).Refuse("the video cannot play: " + message);
    };
    m_videoPlayerComponent->Play(path);
    return true;
}

// A true status means sound on, hence the negation. Once the player is stopped the event does
// nothing.
void XPromoVideoState::OnAudioOnOff(bool status) {
    if (m_videoPlayerComponent) m_videoPlayerComponent->SetMuted(!status);
}

// May run more than once: exit or skip stops the player, and the destructor calls again. Stopping
// can't wait for the destructor, because the machine can still hold the state after its stage has
// ended.
void XPromoVideoState::StopPlayer() {
    if (!m_videoPlayerComponent) return;
    m_videoPlayerComponent->Stop();
    m_videoPlayerComponent.reset();
}

void XPromoVideoState::OnExit() {
    // The player stops before the base call, inside which the delegate is told and the owner may
    // act on the outcome.
    StopPlayer();
    XPromoMediaState::OnExit();
}

void XPromoVideoState::OnSkipped() {
    StopPlayer();
    XPromoMediaState::OnSkipped();
}

} // namespace ZVXPromo::UI

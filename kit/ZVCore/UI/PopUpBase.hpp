// Base of every popup (abstract component). ShowPopup builds a popup from a template, puts it on top
// under the core canvas, announces it and initialises it; Close plays its "Outro" (when its UIAnimator
// knows one), runs the closed callback and destroys it; its destruction announces the close. Counts the
// popups alive, listens for the hardware back while open, and keeps the popup's analytics event. Needs
// eng_core, eng_scenes, the core facade (canvas, audio, analytics, network).
#pragma once

#include "kit/ZVCore/Base/BaseBehaviour.hpp"

#include "engine/core/Handle.hpp"
#include "engine/core/Object.hpp"
#include "engine/events/StaticRegistry.hpp"
#include "engine/scenes/Template.hpp"
#include "engine/scenes/Templates.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

namespace ZVAnalytics::Analytics {
class PlayerPopupSchema;
}

namespace ZVCore {

class UIAnimator;

class PopUpBase : public BaseBehaviour {
public:
    using ClosedCallback = std::function<void()>;

    static constexpr std::string_view ANIM_INTRO = "Intro";
    static constexpr std::string_view ANIM_OUTRO = "Outro";

    // Builds the template and initialises its T. None without a core canvas or without a T on the
    // template's root; the object built for it is then destroyed again.
    template <class T> static T* ShowPopup(const eng::Template& prefab, ClosedCallback closedCallback);
    // The same from the template registered at a resource path.
    template <class T> static T* ShowPopup(std::string_view resourcePath, ClosedCallback closedCallback);
    // Puts `object` on top under the core canvas and initialises its T. None (object left where it is)
    // without a core canvas or object; none when the object has no T.
    template <class T> static T* InitialisePopup(eng::Object* object, ClosedCallback closedCallback);

    // Counts the popup, finds its UIAnimator, announces it and starts listening for the back button.
    // A second call only replaces the callback.
    void InitialiseBase(ClosedCallback closedCallback);
    // Optionally plays the negative-button sound; plays "Outro" and closes when it ends, or closes at
    // once when there is none or it cannot play; closes the analytics event.
    void Close(bool playAudio);
    // For a close button: marks the analytics event "Close" (unless a close type is set), closes with sound.
    void OnClosedPopUpPressed();
    // The only popup open closes on the hardware back, when it allows that.
    void HandleBackPressed();
    // Opens the popup's analytics event once.
    void CreateSchema();
    // The popup's open analytics event, or none before CreateSchema.
    [[nodiscard]] std::shared_ptr<ZVAnalytics::Analytics::PlayerPopupSchema> GetSchema();

    [[nodiscard]] virtual bool AllowHardBackButtonPress() { return true; }

    [[nodiscard]] static bool IsTherePopupActive() noexcept { return s_popupsActive > 0; }
    [[nodiscard]] static int NumPopupsActive() noexcept { return s_popupsActive; }

    [[nodiscard]] UIAnimator* GetUIAnimator() const noexcept;
    // The namespace-qualified type name of the popup ("ZVCore::PopUpInfo").
    [[nodiscard]] std::string PopupTypeName() const;

protected:
    PopUpBase() = default;
    // Overrides call PopUpBase::OnDestroy() first.
    void OnDestroy() override;

private:
    // Parents under the canvas and moves it last; false without canvas or object.
    static bool PlaceUnderCoreCanvas(eng::Object* object);
    static void Announce(PopUpBase& popup);
    // Runs the closed callback and destroys the object, once.
    void FinishClose();

    static int s_popupsActive;
    static const eng::ResetHookId s_resetHook;

    ClosedCallback m_closedcallback;
    eng::Handle<UIAnimator> m_uiAnimator;
    int m_analyticSchemaKey = -1;
    bool m_initialised = false;
    bool m_finished = false;
    // A Close is waiting for "Outro" to end; asking again does not start it over.
    bool m_outroPlaying = false;
};

// ---- template definitions ----

template <class T> T* PopUpBase::ShowPopup(const eng::Template& prefab, ClosedCallback closedCallback) {
    eng::Object* object = prefab.Instantiate();
    T* popup = InitialisePopup<T>(object, std::move(closedCallback));
    if (!popup) eng::Destroy(object);
    return popup;
}

template <class T> T* PopUpBase::ShowPopup(std::string_view resourcePath, ClosedCallback closedCallback) {
    const std::optional<eng::Template> prefab = eng::Templates::Get(resourcePath);
    if (!prefab) return nullptr;
    return ShowPopup<T>(*prefab, std::move(closedCallback));
}

template <class T> T* PopUpBase::InitialisePopup(eng::Object* object, ClosedCallback closedCallback) {
    static_assert(std::is_base_of_v<PopUpBase, T>, "popups derive from PopUpBase");
    if (!PlaceUnderCoreCanvas(object)) return nullptr;
    T* popup = object->GetComponent<T>();
    if (!popup) return nullptr;
    Announce(*popup);
    popup->InitialiseBase(std::move(closedCallback));
    return popup;
}

} // namespace ZVCore

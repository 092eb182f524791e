// Component on the persistent object "ZVInputController": the pointer buttons' went-down, held and
// went-up state of the frame, blocked while a full-screen ad shows or a listed popup is open. Needs
// eng_core, eng_ui (pointer input) and the core's event hubs.
#pragma once

#include "engine/core/Component.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/Handle.hpp"
#include "engine/events/EventToken.hpp"

#include <cstdint>
#include <string>
#include <typeindex>
#include <vector>

namespace ZVCore {

class CoreInputInterface;
class PopUpBase;

class ZVInputController : public eng::Component {
public:
    static constexpr const char* OBJECT_NAME = "ZVInputController";

    ZVInputController() = default;
    ~ZVInputController() override;

    // Copies the interface's settings (the defaults without one), makes the button arrays and listens to
    // the ad and popup events until it is destroyed. A second call only takes the settings again.
    void Initialise(CoreInputInterface* inputInterface);

    // Button `fingerIndex` this frame: went down, went up, held. False for an index not tracked and
    // while input is blocked.
    [[nodiscard]] bool GetMouseButtonDown(int fingerIndex) const;
    [[nodiscard]] bool GetMouseButtonUp(int fingerIndex) const;
    [[nodiscard]] bool GetMouseButton(int fingerIndex) const;
    // Whether a blocking popup is open.
    [[nodiscard]] bool ShowingPopUp() const;
    [[nodiscard]] bool IsInterstitialShowing() const noexcept { return m_interstitialShowing; }

    // The event handlers.
    void HandleAdStartedShow();
    void HandleAdShown(const std::string& location);
    void HandleAdFailedShow();
    void HandlePopupShown(PopUpBase& popup);
    void HandlePopupClosed(PopUpBase& popup);

protected:
    void OnDestroy() override;

private:
    [[nodiscard]] bool AllowInput(const std::vector<bool>& buttons, int index) const;
    // Takes the engine's pointer states of the frame (after the engine sampled them).
    void SampleButtons();
    void ClearFrameButtons();
    void Subscribe();
    void Unsubscribe();

    std::vector<bool> m_mouseDown;
    std::vector<bool> m_mouseDownThisFrame;
    std::vector<bool> m_mouseUpThisFrame;
    bool m_interstitialShowing = false;
    std::vector<eng::Handle<PopUpBase>> m_showingPopUps;
    std::int32_t m_maxFingerCount = 1;
    bool m_stopInputDuringAds = true;
    std::vector<std::type_index> m_popUpsToStopInput;

    std::vector<eng::EventToken> m_subscriptions;
    eng::Engine* m_engine = nullptr;
    std::vector<eng::SystemId> m_systems;
};

} // namespace ZVCore

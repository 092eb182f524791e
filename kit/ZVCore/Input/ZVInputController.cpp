/*
 * Copies the engine's pointer state into per-finger flags in each input phase and answers button
 * queries from those copies. Every query passes through AllowInput, which refuses while an ad or a
 * listed popup is showing; ad and popup events maintain that blocking state. The one-frame flags
 * are cleared in late update. Initialise must run first, since until then there are no flags and
 * each query returns false.
 */
#include "kit/ZVCore/Input/ZVInputController.hpp"

#include "engine/ui/Input.hpp"
#include "kit/ZVCore/Events/CoreEvents.hpp"
#include "kit/ZVCore/Input/AdEvents.hpp"
#include "kit/ZVCore/Input/CoreInputInterface.hpp"
#include "kit/ZVCore/UI/PopUpBase.hpp"

#include <algorithm>
#include <typeinfo>

namespace ZVCore {
namespace {

// After the engine's own input sampling (order 0) in the input phase.
constexpr int SAMPLE_ORDER = 100;

} // namespace

ZVInputController::~ZVInputController() {
    // Also when destroyed without its destruction callback (an engine torn down early).
    Unsubscribe();
}

// May be called again: settings and flags are replaced, while existing subscriptions stay. Without
// an interface the members keep the values they have.
void ZVInputController::Initialise(CoreInputInterface* inputInterface) {
    if (inputInterface) {
        m_maxFingerCount = inputInterface->GetMaxFingerCount();
        m_stopInputDuringAds = inputInterface->GetStopInputDuringAds();
        m_popUpsToStopInput = inputInterface->GetPopUpsToStopInput();
    }
    // The engine has no more pointers than these; a larger count would track buttons that never press.
    const auto count = static_cast<std::size_t>(std::clamp(m_maxFingerCount, 0, eng::Input::MAX_POINTERS));
    m_mouseDown.assign(count, false);
    m_mouseDownThisFrame.assign(count, false);
    m_mouseUpThisFrame.assign(count, false);
    m_showingPopUps.clear();
    if (m_subscriptions.empty()) Subscribe();
}

// The order of these five entries is fixed, because Unsubscribe matches tokens to events by index.
// A new event needs its own index there and a changed size test.
void ZVInputController::Subscribe() {
    m_subscriptions.push_back(
        AdEvents::AdStartedShow.Subscribe(this, &ZVInputController::HandleAdStartedShow));
    m_subscriptions.push_back(AdEvents::AdShown.Subscribe(this, &ZVInputController::HandleAdShown));
    m_subscriptions.push_back(AdEvents::AdFailedShow.Subscribe(this, &ZVInputController::HandleAdFailedShow));
    m_subscriptions.push_back(CoreEvents::PopupShown.Subscribe(this, &ZVInputController::HandlePopupShown));
    m_subscriptions.push_back(CoreEvents::PopupClosed.Subscribe(this, &ZVInputController::HandlePopupClosed));

    // The engine is remembered so that Unsubscribe can tell whether the systems still belong to
    // the running one.
    m_engine = eng::Engine::Current();
    if (!m_engine) return;
    m_systems.push_back(m_engine->AddSystem(
        eng::Phase::Input, "zv input controller", [this] { SampleButtons(); }, SAMPLE_ORDER));
    // Late-update systems run after every component's late update, so the whole frame sees the presses.
    m_systems.push_back(m_engine->AddSystem(eng::Phase::LateUpdate, "zv input controller clear",
                                            [this] { ClearFrameButtons(); }));
}

// Can run twice, from OnDestroy and then the destructor; the lists are empty the second time, so
// nothing is released again.
void ZVInputController::Unsubscribe() {
    if (m_subscriptions.size() == 5) {
        AdEvents::AdStartedShow.Unsubscribe(m_subscriptions[0]);
        AdEvents::AdShown.Unsubscribe(m_subscriptions[1]);
        AdEvents::AdFailedShow.Unsubscribe(m_subscriptions[2]);
        CoreEvents::PopupShown.Unsubscribe(m_subscriptions[3]);
        CoreEvents::PopupClosed.Unsubscribe(m_subscriptions[4]);
    }
    m_subscriptions.clear();
    // The stored pointer is compared before it is used, so no system is removed through an engine
    // that is no longer current.
    if (m_engine && m_engine == eng::Engine::Current())
        for (const eng::SystemId id : m_systems)
            m_engine->RemoveSystem(id);
    m_systems.clear();
    m_engine = nullptr;
}

void ZVInputController::OnDestroy() {
    Unsubscribe();
}

// Sampling goes on while input is blocked, so when a popup closes, a finger still down reads as
// held without a new press.
void ZVInputController::SampleButtons() {
    const eng::Input& input = eng::Input::Get();
    for (std::size_t i = 0; i < m_mouseDown.size(); ++i) {
        const int pointer = static_cast<int>(i);
        m_mouseDownThisFrame[i] = input.WentDown(pointer);
        m_mouseDown[i] = input.Held(pointer);
        m_mouseUpThisFrame[i] = input.WentUp(pointer);
    }
}

void ZVInputController::ClearFrameButtons() {
    std::fill(m_mouseDownThisFrame.begin(), m_mouseDownThisFrame.end(), false);
    std::fill(m_mouseUpThisFrame.begin(), m_mouseUpThisFrame.end(), false);
}

// Index and block are both tested here. With one tracked finger, index 0 reads its flag and index
// 1 is out of range and gives false.
bool ZVInputController::AllowInput(const std::vector<bool>& buttons, int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= buttons.size()) return false;
    return buttons[static_cast<std::size_t>(index)] && !m_interstitialShowing && !ShowingPopUp();
}

bool ZVInputController::GetMouseButtonDown(int fingerIndex) const {
    return AllowInput(m_mouseDownThisFrame, fingerIndex);
}

bool ZVInputController::GetMouseButtonUp(int fingerIndex) const {
    return AllowInput(m_mouseUpThisFrame, fingerIndex);
}

bool ZVInputController::GetMouseButton(int fingerIndex) const {
    return AllowInput(m_mouseDown, fingerIndex);
}

bool ZVInputController::ShowingPopUp() const {
    // A popup gone without its close event blocks nothing.
    return std::any_of(m_showingPopUps.begin(), m_showingPopUps.end(),
                       [](const eng::Handle<PopUpBase>& popup) { return popup.Get() != nullptr; });
}

void ZVInputController::HandleAdStartedShow() {
    // With the setting off the flag stays false, and queries keep answering during ads.
    if (m_stopInputDuringAds) m_interstitialShowing = true;
}

void ZVInputController::HandleAdShown(const std::string& /*location*/) {
    // The presses that closed the ad must not reach the game.
    if (eng::Input* input = eng::Input::Find()) input->Reset();
    // Resetting the engine's input isn't enough: this frame's copies may already be sampled and
    // would be served until the next sample.
    ClearFrameButtons();
    std::fill(m_mouseDown.begin(), m_mouseDown.end(), false);
    m_interstitialShowing = false;
}

void ZVInputController::HandleAdFailedShow() {
    m_interstitialShowing = false;
}

void ZVInputController::HandlePopupShown(PopUpBase& popup) {
    // Compares the popup's exact runtime class, so a class derived from a listed one doesn't block
    // input unless it is listed too.
    const std::type_index kind(typeid(popup));
    if (std::find(m_popUpsToStopInput.begin(), m_popUpsToStopInput.end(), kind) == m_popUpsToStopInput.end())
        return;
    const eng::Handle<PopUpBase> handle(popup);
    // A popup announced twice is kept once.
    if (std::find(m_showingPopUps.begin(), m_showingPopUps.end(), handle) == m_showingPopUps.end())
        m_showingPopUps.push_back(handle);
}

// Takes any popup; one whose class isn't listed was not stored, so erasing it changes nothing.
void ZVInputController::HandlePopupClosed(PopUpBase& popup) {
    const eng::Handle<PopUpBase> handle(popup);
    std::erase(m_showingPopUps, handle);
    // Also drop popups that went without a close event.
    std::erase_if(m_showingPopUps, [](const eng::Handle<PopUpBase>& open) { return open.Get() == nullptr; });
    m_interstitialShowing = false;
}

} // namespace ZVCore

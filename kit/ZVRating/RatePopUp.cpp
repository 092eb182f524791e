/*
 * Runs the rating popup from the star choice to the store page or the feedback e-mail.
 * OnStarPressed stores the rating, animates the stars and prepares the button; OnConfirmPressed
 * then compares the same rating with the threshold again to pick the path. m_rated is the gate
 * between the two: while it is false stars can be pressed and confirming does nothing, and once it
 * is true this is reversed. Delayed steps run as routines whose handles are kept, so that a new
 * choice can cancel those of the one before.
 */
#include "kit/ZVRating/RatePopUp.hpp"

#include "engine/core/Object.hpp"
#include "engine/device/DeviceProfile.hpp"
#include "engine/device/OpenUrl.hpp"
#include "engine/ui/UIText.hpp"
#include "kit/ZVCore/Events/CoreEvents.hpp"
#include "kit/ZVCore/UI/UIAnimator.hpp"
#include "kit/ZVCore/Umbrella/Schemas/PlayerPopupSchema.hpp"
#include "kit/ZVCore/Zorvel/SoundListClip.hpp"
#include "kit/ZVCore/Zorvel/Zorvel.hpp"
#include "kit/ZVGameSettings/GameSettings/CoreSettings.hpp"
#include "kit/ZVGameSettings/GameSettings/GameSettings.hpp"
#include "kit/ZVGameSettings/GameSettings/RatingSettings.hpp"
#include "kit/ZVUserInterface/FeedbackEmail.hpp"

namespace ZVRating {
namespace {

using ZVCore::Zorvel;

void SetText(const eng::Handle<eng::UIText>& text, std::string value) {
    if (eng::UIText* label = text.Get()) label->SetText(std::move(value));
}

void SetActive(const eng::Handle<eng::Object>& object, bool active) {
    if (eng::Object* target = object.Get()) target->SetActive(active);
}

void PlayNegative() {
    ZVCore::PlaySoundListClip(&ZVAudio::AudioSoundList::ButtonNegative);
}

} // namespace

// The schema is created here so that the closing paths can write their close type into it.
void RatePopUp::OnCreate() {
    PopUpBase::OnCreate();
    CreateSchema();
}

void RatePopUp::OnFirstFrame() {
    // The game name is itself a localised text, looked up first and then passed into the title as
    // its argument.
    SetText(m_title, Zorvel::GetLocalisedText(TEXT_TITLE, {Zorvel::GetLocalisedText(TEXT_GAMENAME)}));
    SetText(m_content, Zorvel::GetLocalisedText(TEXT_PLEASERATE));
    // The button stays hidden until a star is chosen.
    SetActive(m_button, false);
}

// Looked up on each call and not cached. Without rating settings it is 4, so 1 to 3 stars lead to
// feedback and 4 or more to the store.
int RatePopUp::Threshold() {
    const auto settings = Zorvel::GetGameSettings();
    return settings && settings->ratingsSettings ? settings->ratingsSettings->ratingReviewThreshold : 4;
}

// The handle is taken by value and resolved after the wait, since the star may be gone by then.
eng::Routine RatePopUp::FillStar(eng::Handle<ZVCore::UIAnimator> star, double delay) {
    co_await eng::WaitRealSeconds(delay);
    if (ZVCore::UIAnimator* animator = star.Get()) animator->PlayAnimation(ANIM_FILLEDIN);
}

eng::Routine RatePopUp::RevealFeedback() {
    co_await eng::WaitRealSeconds(SHOW_BUTTON_DELAY);
    SetText(m_buttonText, Zorvel::GetLocalisedText(TEXT_FEEDBACK));
    SetActive(m_button, true);
    // Set only after the wait: until then OnStarPressed still takes another choice and
    // OnConfirmPressed ignores presses.
    m_rated = true;
}

void RatePopUp::OnStarPressed(int number) {
    if (m_rated) return;
    PlayNegative();
    const int count = static_cast<int>(m_stars.size());
    // Anything below 1 counts as one star. There is no upper limit here; the fill loop below caps
    // itself at the number of stars.
    m_rating = std::max(number, 1);
    // Fills still waiting from the last choice must be stopped. Otherwise pressing 3 and quickly 1
    // would still light the third star, whose fill is due after 0.2 s.
    for (const eng::RoutineHandle& fill : m_starFills)
        StopRoutine(fill);
    m_starFills.clear();
    for (const auto& star : m_stars)
        if (ZVCore::UIAnimator* animator = star.Get()) animator->PlayAnimation(ANIM_EMPTY);
    // Stars light up one after another: a choice of 3 starts them after 0, 0.1 and 0.2 s.
    for (int i = 0; i < std::min(m_rating, count); ++i)
        m_starFills.push_back(StartRoutine(FillStar(m_stars[static_cast<std::size_t>(i)], i * STAR_DELAY)));
    if (m_rating < Threshold()) {
        SetText(m_content, Zorvel::GetLocalisedText(RATING_LOW));
        // Stopping the earlier reveal makes the 1.5 s count again from the latest low choice.
        StopRoutine(m_reveal);
        m_reveal = StartRoutine(RevealFeedback());
        return;
    }
    SetText(m_buttonText, Zorvel::GetLocalisedText(TEXT_RATE));
    SetText(m_content, Zorvel::GetLocalisedText(RATING_HIGH));
    SetActive(m_button, true);
    m_rated = true;
    // A low choice made just before may still have its reveal waiting. Left running, it would put
    // the feedback text on a button that now leads to the store.
    StopRoutine(m_reveal);
}

void RatePopUp::OnConfirmPressed() {
    if (!m_rated || m_leftFeedback) return;
    PlayNegative();
    // Offline, neither path is taken and no state changes, so the player can confirm again later.
    if (eng::Device::Profile().reachability == eng::Reachability::None) {
        Zorvel::ShowPopUpInfo(nullptr, {});
        return;
    }
    if (m_rating < Threshold()) {
        const std::string gameName = Zorvel::GetLocalisedText(TEXT_GAMENAME);
        ZVUserInterface::OpenFeedbackEmail(
            Zorvel::GetLocalisedText(TEXT_EMAIL_RECIPIENT, {gameName}),
            Zorvel::GetLocalisedText(TEXT_EMAIL_SUBJECT, {gameName}),
            Zorvel::GetLocalisedText(TEXT_EMAIL_BODY, {ZVUserInterface::BackendPlayerId()}));
        if (auto schema = GetSchema()) schema->SetCloseType("Leave Feedback");
        Close(false);
        return;
    }
    // The layer stays on until OnAppPause switches it off.
    SetActive(m_lockInputLayer, true);
    const auto settings = Zorvel::GetGameSettings();
    const auto* links = settings ? settings->links.get() : nullptr;
    // Every platform other than Android uses the iOS link. With no settings or no link the address
    // is empty and no page is opened.
    const std::string url =
        links ? (eng::Device::Profile().IsAndroid() ? links->appstoreAndroidURL : links->appstoreIOSURL)
                    .value_or("")
              : std::string();
    if (!url.empty()) eng::OpenUrl(url);
    // Set on the store path only. It blocks a second confirm, which would subscribe again and
    // overwrite the token needed to remove the first subscription.
    m_leftFeedback = true;
    // The handler ignores its argument, so pausing and resuming both end the popup, whichever
    // comes first.
    m_pauseToken = ZVCore::CoreEvents::highPriorityOnApplicationPause.Subscribe(
        [self = eng::Handle<RatePopUp>(*this)](bool) {
            if (RatePopUp* popup = self.Get()) popup->OnAppPause();
        });
}

void RatePopUp::OnAppPause() {
    SetActive(m_lockInputLayer, false);
    Close(false);
}

void RatePopUp::OnNotNowPressed() {
    PlayNegative();
    if (auto schema = GetSchema()) schema->SetCloseType("Not Now");
    Close(false);
}

void RatePopUp::OnDestroy() {
    PopUpBase::OnDestroy();
    // The token exists only if the store path was taken. Without this the event would keep a
    // handler for a destroyed popup.
    if (m_pauseToken) ZVCore::CoreEvents::highPriorityOnApplicationPause.Unsubscribe(*m_pauseToken);
}

} // namespace ZVRating

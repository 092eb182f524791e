// The kit's five-star rating popup. Stars at or above the settings' threshold offer the store page at
// once; fewer offer the feedback e-mail after 1.5 s (another choice may come until then). The store path
// closes when the app pauses or resumes after the page opened. Needs the popup base, the facade and the
// feedback e-mail.
#pragma once

#include "kit/ZVCore/UI/PopUpBase.hpp"

#include "engine/core/Handle.hpp"
#include "engine/events/Event.hpp"
#include "engine/routines/Routine.hpp"

#include <optional>
#include <vector>

namespace eng {
class UIButton;
class UIText;
} // namespace eng
namespace ZVCore {
class UIAnimator;
}

namespace ZVRating {

class RatePopUp : public ZVCore::PopUpBase {
public:
    static constexpr double STAR_DELAY = 0.1;
    static constexpr double SHOW_BUTTON_DELAY = 1.5;
    static constexpr const char* ANIM_EMPTY = "Empty";
    static constexpr const char* ANIM_FILLEDIN = "FilledIn";
    static constexpr const char* TEXT_TITLE = "RatingWidget.Title";
    static constexpr const char* TEXT_GAMENAME = "Generic.GameName";
    static constexpr const char* TEXT_PLEASERATE = "RatingWidget.PleaseRate";
    static constexpr const char* TEXT_FEEDBACK = "RatingWidget.Feedback";
    static constexpr const char* TEXT_RATE = "RatingWidget.Rate";
    static constexpr const char* RATING_LOW = "RatingWidget.Low";
    static constexpr const char* RATING_HIGH = "RatingWidget.HighPrize";
    static constexpr const char* TEXT_EMAIL_RECIPIENT = "Feedback.EmailRecipient";
    static constexpr const char* TEXT_EMAIL_SUBJECT = "Feedback.EmailSubject";
    static constexpr const char* TEXT_EMAIL_BODY = "Feedback.EmailBody";

    // Editor-set.
    std::vector<eng::Handle<ZVCore::UIAnimator>> m_stars;
    eng::Handle<eng::UIText> m_title;
    eng::Handle<eng::UIText> m_content;
    eng::Handle<eng::UIText> m_buttonText;
    eng::Handle<eng::Object> m_button;
    eng::Handle<eng::Object> m_closeButton;
    eng::Handle<eng::Object> m_lockInputLayer;

    // 1-based.
    void OnStarPressed(int number);
    void OnConfirmPressed();
    void OnNotNowPressed();

    [[nodiscard]] int Rating() const noexcept { return m_rating; }
    [[nodiscard]] bool Rated() const noexcept { return m_rated; }
    [[nodiscard]] bool LeftFeedback() const noexcept { return m_leftFeedback; }

protected:
    void OnCreate() override;
    void OnFirstFrame() override;
    void OnDestroy() override;

private:
    eng::Routine FillStar(eng::Handle<ZVCore::UIAnimator> star, double delay);
    eng::Routine RevealFeedback();
    [[nodiscard]] static int Threshold();
    void OnAppPause();

    int m_rating = 0;
    bool m_rated = false;
    bool m_leftFeedback = false;
    eng::RoutineHandle m_reveal;
    std::vector<eng::RoutineHandle> m_starFills;
    std::optional<eng::EventToken> m_pauseToken;
};

} // namespace ZVRating

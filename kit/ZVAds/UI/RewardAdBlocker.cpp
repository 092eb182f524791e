/*
 * Drives the repeated attempts from OnUpdate, which starts none while one is outstanding: a retry
 * that falls due in the meantime is remembered and made when the answer comes. The delegate does
 * the asking, and the answers return through AdLoaded or AdShowFailed, which are treated alike.
 * Once the duration has passed, the next answer finishes the popup.
 */
#include "kit/ZVAds/UI/RewardAdBlocker.hpp"

#include "engine/time/Time.hpp"
#include "kit/ZVAds/AdsSettings.hpp"

#include <algorithm>

namespace ZVAds::UI {

void RewardAdBlocker::OnUpdate() {
    const auto adSettings = CurrentAdSettings();
    if (!adSettings || !m_delegate || m_finished) return;
    const double dt = eng::Time::UnscaledDeltaTime();
    if (m_pendingFinish) {
        m_overtimeTimer += dt;
        const std::int64_t overtime = adSettings->rewardAdBlockerSettings
                                          ? adSettings->rewardAdBlockerSettings->GetOvertimeToKill()
                                          : 1000;
        // The wait is at least one second: a setting of 500 ms is raised to 1000, which gives 1.0
        // s.
        if (m_overtimeTimer >= static_cast<double>(std::max<std::int64_t>(1000, overtime)) / 1000.0) {
            m_finished = true;
            m_delegate->KillRewardAdBlocker();
        }
        return;
    }
    const auto& blocker = adSettings->rewardAdBlockerSettings;
    if (!blocker) return;
    m_closeTimer += dt;
    m_pingTimer += dt;
    if (m_closeTimer >= static_cast<double>(blocker->duration) / 1000.0) {
        // An attempt still unanswered serves as the last one, so no new one is started.
        if (m_waitingOnShowAttemptCallback)
            m_pendingRetry = false;
        else
            RetryShow();
        m_pendingFinish = true;
    } else if (m_pingTimer >= static_cast<double>(blocker->retryInterval) / 1000.0) {
        if (!m_waitingOnShowAttemptCallback)
            RetryShow();
        else
            m_pendingRetry = true;
    }
}

void RewardAdBlocker::RetryShow() {
    m_waitingOnShowAttemptCallback = true;
    m_pendingRetry = false;
    m_pingTimer = 0.0;
    if (m_delegate) m_delegate->RetryRewardVideo();
}

void RewardAdBlocker::AttemptAnswered() {
    m_waitingOnShowAttemptCallback = false;
    if (m_pendingFinish)
        m_finished = true;
    else if (m_pendingRetry)
        RetryShow();
}

void RewardAdBlocker::AdLoaded() {
    AttemptAnswered();
}

void RewardAdBlocker::AdShowFailed() {
    AttemptAnswered();
}

} // namespace ZVAds::UI

// The blocking popup shown while a rewarded video is requested: it keeps asking the provider again at the
// retry interval, makes a last attempt when its duration is over, and gives up (the request is answered
// Failed) when that attempt is not answered in time. Counts unscaled frame time. Needs the popup base.
#pragma once

#include "kit/ZVCore/UI/PopUpBase.hpp"

namespace ZVAds::UI {

class RewardAdBlocker : public ZVCore::PopUpBase {
public:
    class IDelegate {
    public:
        virtual ~IDelegate() = default;
        virtual void RetryRewardVideo() = 0;
        virtual void KillRewardAdBlocker() = 0;
    };

    void Init(IDelegate* del) { m_delegate = del; }
    void RetryShow();
    // The answer to the outstanding attempt: a rewarded video loaded, or the attempt failed.
    void AdLoaded();
    void AdShowFailed();
    [[nodiscard]] bool IsFinished() const noexcept { return m_finished; }
    // Forgets the delegate (its system is going).
    void Detach() { m_delegate = nullptr; }

    [[nodiscard]] bool AllowHardBackButtonPress() override { return false; }

protected:
    void OnUpdate() override;

private:
    void AttemptAnswered();

    double m_closeTimer = 0.0;
    double m_pingTimer = 0.0;
    double m_overtimeTimer = 0.0;
    bool m_finished = false;
    bool m_pendingRetry = false;
    bool m_pendingFinish = false;
    bool m_waitingOnShowAttemptCallback = true;
    IDelegate* m_delegate = nullptr;
};

} // namespace ZVAds::UI

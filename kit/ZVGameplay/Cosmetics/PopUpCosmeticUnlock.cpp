/*
 * Shows one cosmetic and closes either on a button press or from a timed routine. Whichever comes
 * first sets m_done, so the award is made once at most. Config must run first, because it stores
 * the cosmetic and the choice that TryAwardPrize reads.
 */
#include "kit/ZVGameplay/Cosmetics/PopUpCosmeticUnlock.hpp"

#include "engine/ui/UIImage.hpp"
#include "engine/ui/UIText.hpp"
#include "kit/ZVCore/Zorvel/Zorvel.hpp"
#include "kit/ZVGameplay/Cosmetics/CosmeticManager.hpp"

namespace ZVGameplay {

void PopUpCosmeticUnlock::Config(CosmeticData unlockData, std::function<void()> closeCallback, bool autoClose,
                                 bool awardOnClose) {
    m_unlockData = std::move(unlockData);
    m_closeCallback = std::move(closeCallback);
    m_autoAwardUnlock = awardOnClose;
    if (eng::UIImage* image = m_displayImage.Get()) image->SetSprite(m_unlockData.displayImage);
    if (eng::UIText* name = m_displayName.Get())
        name->SetText(ZVCore::Zorvel::GetLocalisedText(m_unlockData.localKey));
    if (autoClose) StartRoutine(AutoClose());
}

eng::Routine PopUpCosmeticUnlock::AutoClose() {
    co_await eng::WaitSeconds(CLOSED_DELAY);
    // A button press during the delay has already made the award and closed the popup, so the
    // routine ends here instead of doing both again.
    if (m_done) co_return;
    m_done = true;
    TryAwardPrize();
    if (m_closeCallback) m_closeCallback();
    Close(true);
}

void PopUpCosmeticUnlock::OnCloseButtonPressed() {
    if (m_done) return;
    m_done = true;
    TryAwardPrize();
    Close(true);
}

void PopUpCosmeticUnlock::TryAwardPrize() {
    if (m_autoAwardUnlock) CosmeticManager::UnlockItemWithClientID(m_unlockData.clientID, true);
}

} // namespace ZVGameplay

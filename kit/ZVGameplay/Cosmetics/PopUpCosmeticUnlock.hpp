// The popup that shows a cosmetic just won: its image and name; closes itself after 2 s when asked to,
// awarding (unlocking and equipping) the cosmetic on close when asked to. Needs the popup base and the
// cosmetic manager.
#pragma once

#include "kit/ZVCore/UI/PopUpBase.hpp"
#include "kit/ZVGameplay/Cosmetics/CosmeticData.hpp"

#include "engine/core/Handle.hpp"
#include "engine/routines/Routine.hpp"

#include <functional>

namespace eng {
class UIImage;
class UIText;
} // namespace eng

namespace ZVGameplay {

class PopUpCosmeticUnlock : public ZVCore::PopUpBase {
public:
    static constexpr const char* POPUP_PATH = "Prefabs/Popups/PopUpCosmeticUnlock";
    static constexpr double CLOSED_DELAY = 2.0;

    eng::Handle<eng::UIImage> m_displayImage;
    eng::Handle<eng::UIText> m_displayName;

    void Config(CosmeticData unlockData, std::function<void()> closeCallback, bool autoClose,
                bool awardOnClose);
    void OnCloseButtonPressed();
    void TryAwardPrize();

    [[nodiscard]] bool AllowHardBackButtonPress() override { return false; }

private:
    eng::Routine AutoClose();

    std::function<void()> m_closeCallback;
    bool m_autoAwardUnlock = false;
    bool m_done = false;
    CosmeticData m_unlockData;
};

} // namespace ZVGameplay

/*
 * Decides once, at the first frame, whether the button's object stays active, and later forwards
 * presses to the game core. Without a game core the button hides itself, and an online press does
 * nothing.
 */
#include "kit/ZVGameCore/SurveyButton.hpp"

#include "engine/core/Object.hpp"
#include "engine/device/DeviceProfile.hpp"
#include "kit/ZVCore/Umbrella/GameCoreAccess.hpp"
#include "kit/ZVCore/Umbrella/Umbrella.hpp"
#include "kit/ZVCore/Zorvel/Zorvel.hpp"

namespace ZVGameCore {

void SurveyButton::OnFirstFrame() {
    ZVCore::Umbrella::GameCoreAccess* core = ZVCore::Umbrella::GameCore();
    Owner().SetActive(core && core->CanShowSurvey());
}

void SurveyButton::ButtonGiveFeedbackPressed() {
    if (eng::Device::Profile().reachability == eng::Reachability::None) {
        ZVCore::Zorvel::ShowPopUpInfo(nullptr, {});
        return;
    }
    if (ZVCore::Umbrella::GameCoreAccess* core = ZVCore::Umbrella::GameCore()) core->ShowSurvey(false);
}

} // namespace ZVGameCore

// The battle's and the upgrades' sounds: the charge cry and the celebration chosen by army size, the
// final blow, the weapon zoom-in and the upgrade purchases. Sits in the game scene; subscribes while it
// lives. Needs the gameplay events, the upgrade manager and the sound list.
#pragma once

#include "engine/core/Component.hpp"
#include "engine/events/EventToken.hpp"

#include <cstdint>
#include <string>

class SFXListener final : public eng::Component {
public:
    std::int32_t m_xLargeTeamNum = 30;
    std::int32_t m_largeTeamNum = 20;
    std::int32_t m_medTeamNum = 10;
    std::int32_t m_smallTeamNum = 5;

    // 4 extra large, 3 large, 2 medium, 1 small, 0 smaller.
    [[nodiscard]] int GetTeamSize(int n) const noexcept;

    void OnBattleStart();
    void OnRoundOver(bool team0Won);
    void OnFinalBlow();
    void OnUpgradeZoomInStart();
    void OnUpgradeUpgraded(const std::string& id);

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    eng::EventToken m_upgradeToken;
};

// A weapon: a pick-up that takes its team's weapon material when a soldier equips it. Needs Pickupable.
#pragma once

#include "game/Gameplay/Pickupable.hpp"

class Weapon final : public Pickupable {
public:
    [[nodiscard]] bool ChangeColour() const noexcept { return m_changeColour; }
    void SetChangeColour(bool changeColour) noexcept { m_changeColour = changeColour; }

private:
    bool m_changeColour = true;
};

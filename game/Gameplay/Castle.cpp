#include "game/Gameplay/Castle.hpp"

#include "engine/timeline/TimelinePlayer.hpp"

void Castle::SetPlayableDirector(eng::TimelinePlayer* player) noexcept {
    m_playableDirector = player;
}

eng::TimelinePlayer* Castle::PlayableDirector() const noexcept {
    return dynamic_cast<eng::TimelinePlayer*>(m_playableDirector.Get());
}

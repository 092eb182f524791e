// The battle's HUD components placed by the screen templates: the stage pips, the two team counters and
// the formation button with its first-time tip. Each subscribes to its events when created and
// unsubscribes when destroyed.
#pragma once

#include "engine/core/Component.hpp"
#include "engine/core/Handle.hpp"
#include "engine/events/Event.hpp"

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace eng {
class Object;
class UIText;
} // namespace eng
namespace ZVCore {
class UIAnimator;
}

class PipUI final : public eng::Component {
public:
    enum class PipStatus { ACTIVE = 0, INCOMPLETE = 1, COMPLETE = 2 };

    // Template-set.
    eng::Handle<eng::Object> m_completePip;
    eng::Handle<eng::Object> m_incompletePip;
    eng::Handle<eng::Object> m_activePip;

    void Config(PipStatus status);
};

// Makes its pips under its own object at the first frame, so the list is empty before that. It
// holds handles, not the pips themselves, and a reader must check each one for null.
class PipUIManager final : public eng::Component {
public:
    // Template-set: makes one pip under the given parent.
    std::function<PipUI&(eng::Object& parent)> m_pipUiPrefab;

    void ConfigPips(bool levelComplete);
    [[nodiscard]] const std::vector<eng::Handle<PipUI>>& Pips() const noexcept { return m_uiPips; }

protected:
    void OnCreate() override;
    void OnFirstFrame() override;
    void OnDestroy() override;

private:
    void OnRoundOver(bool win);

    std::vector<eng::Handle<PipUI>> m_uiPips;
    eng::EventToken m_roundOver;
};

// Holds a tally of its own and does not ask TeamsManager again after the first frame, so a member
// who joins later would not be counted.
class TeamCounter final : public eng::Component {
public:
    // PlayAnimation is given these names, so each must match an animation on its team's animator.
    static constexpr const char* ANIM_PULSE_BLUE = "ScorePulseBlue";
    static constexpr const char* ANIM_PULSE_RED = "ScorePulseRed";

    // Template-set.
    eng::Handle<eng::Object> m_activeObject;
    eng::Handle<eng::UIText> m_blueTeamCounter;
    eng::Handle<eng::UIText> m_redTeamCounter;
    eng::Handle<ZVCore::UIAnimator> m_bluePulseAnimator;
    eng::Handle<ZVCore::UIAnimator> m_redPulseAnimator;

    // Returns a copy with blue at index 0 and red at index 1; both are 0 until the first frame.
    [[nodiscard]] std::array<std::int32_t, 2> Counts() const noexcept { return m_teamMembersAlive; }

protected:
    void OnCreate() override;
    void OnFirstFrame() override;
    void OnDestroy() override;

private:
    void OnTeamMemberDied(std::int32_t team);
    void Refresh();

    std::array<std::int32_t, 2> m_teamMembersAlive{0, 0};
    eng::EventToken m_died;
    eng::EventToken m_finalBlow;
};

// Keeps no formation state: Config derives everything from FormationManager, so it can be called
// repeatedly and in any order with the events.
class FormationButton final : public eng::Component {
public:
    // Template-set.
    eng::Handle<eng::Object> m_visuals;
    eng::Handle<eng::Object> m_newIcon;
    eng::Handle<eng::UIText> m_formationNameText;

    void Config();
    void OnPressed();

protected:
    void OnCreate() override;
    // The events report only changes, so the starting state has to be read once here.
    void OnFirstFrame() override { Config(); }
    void OnDestroy() override;

private:
    // One token per event; each must go back to the event that issued it.
    eng::EventToken m_unlocked;
    eng::EventToken m_changed;
    eng::EventToken m_popUpClosed;
    eng::EventToken m_prizeBoxClosed;
};

class FormationFTUE final : public eng::Component {
public:
    // The key of the stored flag. Renaming it would bring the tip back for players who have
    // already dismissed it.
    static constexpr const char* SEEN_KEY = "formation_ftue_seen";

    // Template-set.
    eng::Handle<eng::Object> m_visuals;

    void OnPress();

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    // Hides as well as shows: the visibility is worked out anew on each call.
    void TryShow();

    eng::EventToken m_popUpClosed;
    eng::EventToken m_prizeBoxClosed;
};

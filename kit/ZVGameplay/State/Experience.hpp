// Experience levels: the level table (an editor asset), the component that counts experience through it
// and the singleton that keeps it between boots in player preferences and raises its events. Needs
// eng_core, eng_events, eng_storage and zv_core (singleton).
#pragma once

#include "engine/core/Component.hpp"
#include "engine/core/Handle.hpp"
#include "engine/events/Event.hpp"
#include "kit/ZVCore/Base/MonoSingleton.hpp"

#include <memory>
#include <string_view>
#include <vector>

namespace ZVGameplay {

struct ExpData {
    struct LevelData {
        // Experience needed to leave the level.
        int nextLevelXP = 0;
        int reward = 0;
    };
    // Level i uses entry i.
    std::vector<LevelData> levelData;
};

class Experience : public eng::Component {
public:
    // Editor-set.
    std::shared_ptr<const ExpData> m_xpData;
    bool m_accumulativeXP = true;

    // A level outside the table is held at its nearest end; an empty table counts no levels.
    void Init(int level, int currentXP);
    // True on a level-up; at most one level per call, and never past the table's last entry.
    bool GiveXP(int xp);
    // The current level's reward (the argument is not used).
    [[nodiscard]] int GetReward(int level) const;

    [[nodiscard]] int Level() const noexcept { return m_level; }
    [[nodiscard]] int CurrentXP() const noexcept { return m_currentXP; }
    // 1 when the level's span is empty (the last entry repeated, or no table).
    [[nodiscard]] float CurrentXPNormalized() const;
    [[nodiscard]] int MaxLevel() const noexcept { return m_maxLevel; }

protected:
    void OnCreate() override;

private:
    [[nodiscard]] int TargetOf(int level) const;

    bool m_initialized = false;
    int m_level = 0;
    int m_currentXP = 0;
    int m_currentXPTarget = 0;
    int m_lastXPTarget = 0;
    int m_maxLevel = 0;
};

class ExperienceManager final : public ZVCore::MonoSingleton<ExperienceManager> {
public:
    static constexpr std::string_view CURRENT_LEVEL = "current_level";
    static constexpr std::string_view CURRENT_XP = "current_xp";

    static eng::Event<float> XPChanged;
    static eng::Event<int, int> LevelUp;
    static void SendXPChangedEvent(float normalizedValue);
    static void SendLevelUpEvent(int newValue, int reward);

    // Editor-set.
    bool m_saveBetweenBoots = false;

    // Nothing without an Experience on this object (logged at Init).
    void GiveXP(int xp);
    [[nodiscard]] int Level() const;
    [[nodiscard]] int CurrentXP() const;
    [[nodiscard]] float CurrentXPNormalized() const;
    [[nodiscard]] int MaxLevel() const;

protected:
    void Init() override;

private:
    eng::Handle<Experience> m_xp;
};

} // namespace ZVGameplay

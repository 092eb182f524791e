/*
 * Counts experience through a level table and passes the results on as events and saved
 * preferences. The component does the arithmetic and knows nothing of storage; the manager finds
 * it on its own object, can restore it from preferences at Init, and afterwards routes each gain
 * through it before raising events and saving. With no component the manager's getters return 0
 * and gains are ignored.
 */
#include "kit/ZVGameplay/State/Experience.hpp"

#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"
#include "engine/storage/Preferences.hpp"

#include <algorithm>

namespace ZVGameplay {

eng::Event<float> ExperienceManager::XPChanged{eng::STATIC_HUB, "ExperienceManager.XPChanged"};
eng::Event<int, int> ExperienceManager::LevelUp{eng::STATIC_HUB, "ExperienceManager.LevelUp"};

// Init may already have been run with saved values by the manager; the flag keeps this default
// start from resetting them to 0.
void Experience::OnCreate() {
    if (!m_initialized) Init(0, 0);
}

int Experience::TargetOf(int level) const {
    if (!m_xpData || level < 0 || static_cast<size_t>(level) >= m_xpData->levelData.size()) return 0;
    return m_xpData->levelData[static_cast<size_t>(level)].nextLevelXP;
}

void Experience::Init(int level, int currentXP) {
    m_maxLevel = m_xpData ? static_cast<int>(m_xpData->levelData.size()) : 0;
    // std::clamp needs a lower bound no greater than the upper one; with an empty table m_maxLevel
    // - 1 is -1, so the inner max raises it to 0.
    m_level = std::clamp(level, 0, std::max(m_maxLevel - 1, 0));
    if (level != m_level)
        eng::Log(eng::LogLevel::Warning, "Experience",
                 "level " + std::to_string(level) + " is outside the table; using " +
                     std::to_string(m_level));
    m_currentXP = currentXP;
    m_currentXPTarget = TargetOf(m_level);
    m_lastXPTarget = m_level > 0 ? TargetOf(m_level - 1) : 0;
    m_initialized = true;
}

// In accumulative mode the targets are running totals, otherwise each is the cost of its own
// level. With targets 100 and then 250, a total of 175 at level 1 gives (175 - 100) / (250 - 100)
// = 0.5; in the other mode 125 of 250 gives the same.
float Experience::CurrentXPNormalized() const {
    const int span = m_accumulativeXP ? m_currentXPTarget - m_lastXPTarget : m_currentXPTarget;
    if (span <= 0) return 1.0f;
    const int progress = m_accumulativeXP ? m_currentXP - m_lastXPTarget : m_currentXP;
    return static_cast<float>(progress) / static_cast<float>(span);
}

bool Experience::GiveXP(int xp) {
    m_currentXP += xp;
    if (m_maxLevel == 0 || m_currentXP < m_currentXPTarget) return false;
    // Carries the surplus over: 130 against a target of 100 leaves 30. This has to come before
    // m_currentXPTarget is replaced below.
    if (!m_accumulativeXP) m_currentXP -= m_currentXPTarget;
    m_lastXPTarget = m_currentXPTarget;
    m_level = std::min(m_level + 1, m_maxLevel - 1);
    m_currentXPTarget = TargetOf(m_level);
    return true;
}

int Experience::GetReward(int /*level*/) const {
    if (!m_xpData || static_cast<size_t>(m_level) >= m_xpData->levelData.size()) return 0;
    return m_xpData->levelData[static_cast<size_t>(m_level)].reward;
}

void ExperienceManager::SendXPChangedEvent(float normalizedValue) {
    XPChanged.Raise(normalizedValue);
}

void ExperienceManager::SendLevelUpEvent(int newValue, int reward) {
    LevelUp.Raise(newValue, reward);
}

void ExperienceManager::Init() {
    Experience* xp = Owner().GetComponent<Experience>();
    m_xp = xp;
    if (!xp) {
        eng::Log(eng::LogLevel::Error, "ExperienceManager", "no Experience on the manager's object");
        return;
    }
    if (m_saveBetweenBoots) {
        const eng::KeyValueStore& store = eng::Preferences::Store();
        xp->Init(store.GetInt(CURRENT_LEVEL, 0), store.GetInt(CURRENT_XP, 0));
    }
}

void ExperienceManager::GiveXP(int xp) {
    Experience* experience = m_xp.Get();
    if (!experience) return;
    if (experience->GiveXP(xp)) {
        // GiveXP has already updated the level, so the reward is read from the entry of the level
        // reached, not the one just left.
        SendLevelUpEvent(experience->Level(), experience->GetReward(experience->Level()));
        if (m_saveBetweenBoots) eng::Preferences::Store().SetInt(CURRENT_LEVEL, experience->Level());
    }
    SendXPChangedEvent(experience->CurrentXPNormalized());
    if (m_saveBetweenBoots) eng::Preferences::Store().SetInt(CURRENT_XP, experience->CurrentXP());
}

int ExperienceManager::Level() const {
    const Experience* xp = m_xp.Get();
    return xp ? xp->Level() : 0;
}
int ExperienceManager::CurrentXP() const {
    const Experience* xp = m_xp.Get();
    return xp ? xp->CurrentXP() : 0;
}
float ExperienceManager::CurrentXPNormalized() const {
    const Experience* xp = m_xp.Get();
    return xp ? xp->CurrentXPNormalized() : 0.0f;
}
int ExperienceManager::MaxLevel() const {
    const Experience* xp = m_xp.Get();
    return xp ? xp->MaxLevel() : 0;
}

} // namespace ZVGameplay

// The facade's game-core area (abstract; kit/ZVGameCore implements it): the loading gate, the survey,
// level progress and the wallet. Needs eng_core (the objects that hold the loading gate).
#pragma once

#include "kit/ZVCore/Umbrella/Umbrella.hpp"

#include <string_view>

namespace eng {
class Component;
}

namespace ZVCore {

class Umbrella::GameCoreAccess {
public:
    class ProgressManagerAccess;
    class BankAccess;

    virtual ~GameCoreAccess() = default;

    [[nodiscard]] virtual ProgressManagerAccess* ProgressManager() = 0;
    [[nodiscard]] virtual BankAccess* Bank() = 0;
    // The flag is not used.
    virtual void ShowSurvey(bool flag) = 0;
    [[nodiscard]] virtual bool CanShowSurvey() = 0;
    // The loading gate: the loading screen stays up while any registered object is left.
    virtual void RegisterObject(eng::Component* object) = 0;
    virtual void UnregisterObject(eng::Component* object) = 0;
};

// Level progress; 0 and nothing without the progress manager. A negative stage or level means the
// current one.
class Umbrella::GameCoreAccess::ProgressManagerAccess {
public:
    virtual ~ProgressManagerAccess() = default;

    [[nodiscard]] virtual int GetCurrentLevel() = 0;
    [[nodiscard]] virtual int GetCurrentStage() = 0;
    [[nodiscard]] virtual int GetLastActiveLevel() = 0;
    [[nodiscard]] virtual int GetLastActiveStage() = 0;
    virtual void StartStage(int stage, int level, std::string_view levelId) = 0;
    // True when the stage completed the level.
    virtual bool CompleteStage(int levelSize, int score, int stage, std::string_view levelId) = 0;
    virtual void FailStage(int score, int stage, std::string_view levelId) = 0;
    virtual void QuitStage(int score, int stage, std::string_view levelId) = 0;
    virtual void OverrideLevel(int level) = 0;
    virtual void OverrideStage(int stage) = 0;
};

// Holds the wallet (no forwarding of its own).
class Umbrella::GameCoreAccess::BankAccess {
public:
    explicit BankAccess(ZVGameCore::BaseBank* baseBank) noexcept : m_baseBank(baseBank) {}

    [[nodiscard]] ZVGameCore::BaseBank* BaseBank() const noexcept { return m_baseBank; }

private:
    ZVGameCore::BaseBank* m_baseBank;
};

} // namespace ZVCore

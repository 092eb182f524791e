// The facade's game-core area: forwards to the loading gate, the survey and the progress manager.
#include "kit/ZVCore/Umbrella/GameCoreAccess.hpp"

#include "kit/ZVGameCore/ProgressManager.hpp"
#include "kit/ZVGameCore/SurveyManager.hpp"
#include "kit/ZVGameCore/ZVLoadManager.hpp"

#include <memory>

namespace ZVCore {
namespace {

// Forwards to a ProgressManager it does not own. A null manager is accepted: the getters then
// return 0, CompleteStage returns false and the rest do nothing, so a caller cannot tell a missing
// manager from real progress at level 0, stage 0.
class ProgressManagerAccessImpl final : public Umbrella::GameCoreAccess::ProgressManagerAccess {
public:
    explicit ProgressManagerAccessImpl(ZVGameCore::ProgressManager* progressManager)
        : m_progressManager(progressManager) {}

    int GetCurrentLevel() override { return m_progressManager ? m_progressManager->CurrentLevel() : 0; }
    int GetCurrentStage() override { return m_progressManager ? m_progressManager->CurrentStage() : 0; }
    int GetLastActiveLevel() override { return m_progressManager ? m_progressManager->LastActiveLevel() : 0; }
    int GetLastActiveStage() override { return m_progressManager ? m_progressManager->LastActiveStage() : 0; }
    void StartStage(int stage, int level, std::string_view levelId) override {
        if (m_progressManager) m_progressManager->StartStage(stage, level, levelId);
    }
    // The && stops at a null manager, so false means either that there is none or that the
    // manager's own CompleteStage returned false, which it does when the stage did not end the
    // level.
    bool CompleteStage(int levelSize, int score, int stage, std::string_view levelId) override {
        return m_progressManager && m_progressManager->CompleteStage(levelSize, score, stage, levelId);
    }
    void FailStage(int score, int stage, std::string_view levelId) override {
        if (m_progressManager) m_progressManager->FailStage(score, stage, levelId);
    }
    void QuitStage(int score, int stage, std::string_view levelId) override {
        if (m_progressManager) m_progressManager->QuitStage(score, stage, levelId);
    }
    void OverrideLevel(int level) override {
        if (m_progressManager) m_progressManager->OverrideLevel(level);
    }
    void OverrideStage(int stage) override {
        if (m_progressManager) m_progressManager->OverrideStage(stage);
    }

private:
    // Borrowed and never deleted here, so the manager must outlive this object.
    ZVGameCore::ProgressManager* m_progressManager;
};

// Owns the survey manager and the two access wrappers, but only borrows the load manager, the
// progress manager and the bank.
class GameCoreAccessImpl final : public Umbrella::GameCoreAccess {
public:
    GameCoreAccessImpl(ZVGameCore::ZVLoadManager* loadManager, ZVGameCore::ProgressManager* progressManager,
                       ZVGameCore::BaseBank* bank)
        : m_loadManager(loadManager), m_surveyManager(std::make_unique<ZVGameCore::SurveyManager>()),
          m_progressManagerAccess(progressManager), m_bankAccess(bank) {}

    // Hands out the address of a member, so the result is never null and stays valid as long as
    // this object. A non-null result therefore says nothing about whether a manager stands behind
    // it.
    ProgressManagerAccess* ProgressManager() override { return &m_progressManagerAccess; }
    BankAccess* Bank() override { return &m_bankAccess; }
    void ShowSurvey(bool /*flag*/) override { m_surveyManager->ShowSurvey(); }
    bool CanShowSurvey() override { return m_surveyManager->CanShowSurvey(); }
    // Without a load manager the object is silently not registered; nothing queues it for later.
    void RegisterObject(eng::Component* object) override {
        if (m_loadManager) m_loadManager->AddObject(object);
    }
    void UnregisterObject(eng::Component* object) override {
        if (m_loadManager) m_loadManager->UnregisterObject(object);
    }

private:
    ZVGameCore::ZVLoadManager* m_loadManager;
    std::unique_ptr<ZVGameCore::SurveyManager> m_surveyManager;
    ProgressManagerAccessImpl m_progressManagerAccess;
    BankAccess m_bankAccess;
};

} // namespace

// Installs the game-core area in the facade's single instance, which owns it from then on.
void Umbrella::InitialiseGameCoreUmbrella(ZVGameCore::ZVLoadManager* loadManager,
                                          ZVGameCore::ProgressManager* progressManager,
                                          ZVGameCore::BaseBank* bank) {
    Umbrella& umbrella = Instance();
    // The first call wins. A second call with other pointers changes nothing, so the objects given
    // first must stay alive while the facade uses them.
    if (umbrella.m_gameCoreAccess) return;
    umbrella.m_gameCoreAccess = std::make_unique<GameCoreAccessImpl>(loadManager, progressManager, bank);
}

} // namespace ZVCore

/*
 * Tracks a running score for one placement at a time and compares it with two bests, one persisted
 * and one held in a map for this run. Changing the placement reloads both bests; UpdateScores
 * settles the running score against them and clears it.
 */
#include "kit/ZVGameplay/State/ScoreManager.hpp"

#include "engine/storage/Preferences.hpp"

namespace ZVGameplay {
namespace {

std::string BestKey(std::string_view placement) {
    return std::string(ScoreManager::BEST_SCORE) + std::string(placement);
}

} // namespace

eng::Event<int> ScoreManager::ScoreChanged{eng::STATIC_HUB, "ScoreManager.ScoreChanged"};
eng::Event<> ScoreManager::PlacementChanged{eng::STATIC_HUB, "ScoreManager.PlacementChanged"};

void ScoreManager::InitInternal() {
    m_score = 0;
    const auto session = m_sessionScoreSave.find(m_scorePlacement);
    m_bestSessionScore = session != m_sessionScoreSave.end() ? session->second : 0;
    m_bestScore = eng::Preferences::Store().GetInt(BestKey(m_scorePlacement), 0);
}

void ScoreManager::ChangePlacement(std::string_view newPlacement) {
    // Selecting the current placement again must not reach InitInternal, which would wipe the
    // running score.
    if (newPlacement == m_scorePlacement) return;
    m_scorePlacement = std::string(newPlacement);
    // Reads m_scorePlacement, so the new name has to be in place first.
    InitInternal();
    PlacementChanged.Raise();
}

void ScoreManager::AddScore(int addScore) {
    m_score += addScore;
    ScoreChanged.Raise(m_score);
}

void ScoreManager::SetScore(int newScore) {
    // An unchanged score raises no event, whereas AddScore raises one even when 0 is added.
    if (newScore == m_score) return;
    m_score = newScore;
    ScoreChanged.Raise(m_score);
}

void ScoreManager::UpdateScores() {
    if (m_score > m_bestScore) {
        m_bestScore = m_score;
        eng::Preferences::Store().SetInt(BestKey(m_scorePlacement), m_bestScore);
    }
    if (m_score > m_bestSessionScore) {
        m_bestSessionScore = m_score;
        m_sessionScoreSave[m_scorePlacement] = m_bestSessionScore;
    }
    m_score = 0;
}

int ScoreManager::GetBestScore(std::string_view placement) const {
    if (placement.empty() || placement == m_scorePlacement) return m_bestScore;
    // Another placement's best is read from preferences without switching to it.
    return eng::Preferences::Store().GetInt(BestKey(placement), 0);
}

} // namespace ZVGameplay

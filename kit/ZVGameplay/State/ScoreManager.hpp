// Scores per placement: the running score, the best score kept in player preferences ("bestScore" +
// placement) and the best of this process. Needs eng_events, eng_storage and zv_core (singleton).
#pragma once

#include "engine/events/Event.hpp"
#include "kit/ZVCore/Base/MonoSingleton.hpp"

#include <map>
#include <string>
#include <string_view>

namespace ZVGameplay {

class ScoreManager final : public ZVCore::MonoSingleton<ScoreManager> {
public:
    static constexpr std::string_view DEFAULT = "Detaulf";
    static constexpr std::string_view BEST_SCORE = "bestScore";

    static eng::Event<int> ScoreChanged;
    static eng::Event<> PlacementChanged;

    void ChangePlacement(std::string_view newPlacement);
    void AddScore(int addScore);
    void SetScore(int newScore);
    // The end of a game: keeps new bests, then the score goes back to 0 without an event.
    void UpdateScores();
    // No placement, or the current one: the current best.
    [[nodiscard]] int GetBestScore(std::string_view placement) const;

    [[nodiscard]] int Score() const noexcept { return m_score; }
    [[nodiscard]] int BestScore() const noexcept { return m_bestScore; }
    [[nodiscard]] int BestSessionScore() const noexcept { return m_bestSessionScore; }

protected:
    void Init() override { InitInternal(); }

private:
    void InitInternal();

    int m_score = 0;
    int m_bestScore = 0;
    int m_bestSessionScore = 0;
    std::string m_scorePlacement{DEFAULT};
    std::map<std::string, int, std::less<>> m_sessionScoreSave;
};

} // namespace ZVGameplay

// A leaderboard of the ranked players in the loaded scenes: players register themselves, a points
// change marks the ranking, and the late frame sorts it once and raises RankingChanged (many changes
// in a frame give one sort and one event). Players are held weakly: a destroyed one drops out.
// Needs eng_core and the kit's singleton base. Main thread only.
#pragma once

#include "engine/core/Handle.hpp"
#include "engine/events/Event.hpp"
#include "kit/ZVCore/Base/MonoSingleton.hpp"

#include <functional>
#include <string>
#include <vector>

namespace ZVGameplay {

class RankedPlayer;

class Ranking final : public ZVCore::MonoSingleton<Ranking> {
public:
    // Raised after every sort.
    static inline eng::Event<> RankingChanged{eng::STATIC_HUB, "Ranking.RankingChanged"};

    static void RegisterElement(RankedPlayer* rankedElement);
    static void DeregisterElement(RankedPlayer* rankedElement);
    static void ScoreChanged();
    static void SendRankingChangedEvent();
    // Empties the list without an event.
    static void Clear();
    // The registered players, in rank order once sorted.
    [[nodiscard]] static std::vector<RankedPlayer*> RankedPlayers();
    // x before y: more points, then the local player, then the name later in text order.
    [[nodiscard]] static bool RanksBefore(const RankedPlayer& x, const RankedPlayer& y);

protected:
    void Init() override {}
    void OnLateUpdate() override;

private:
    static std::vector<eng::Handle<RankedPlayer>>& List();
    bool m_scoreChanged = false;
};

class RankedPlayer final : public eng::Component {
public:
    void Init(std::string name, bool isLocalPlayer);
    void ChangeName(std::string name) { m_name = std::move(name); }
    [[nodiscard]] const std::string& GetName() const noexcept { return m_name; }
    [[nodiscard]] const std::string& Name() const noexcept { return m_name; }
    [[nodiscard]] int Points() const noexcept { return m_points; }
    [[nodiscard]] bool IsLocalPlayer() const noexcept { return m_isLocalPlayer; }
    void AddPoints(int points);
    void SetPoints(int points);
    void Reset() { m_points = 0; }

protected:
    void OnCreate() override { Ranking::RegisterElement(this); }
    void OnDestroy() override { Ranking::DeregisterElement(this); }

private:
    int m_points = 0;
    std::string m_name;
    bool m_isLocalPlayer = false;
};

} // namespace ZVGameplay

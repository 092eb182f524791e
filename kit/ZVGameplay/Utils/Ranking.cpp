/*
 * Players sit in a static list of weak handles that exists apart from the Ranking component, so
 * they can register before it does. A new registration or a points change through AddPoints or
 * SetPoints only sets a flag; the next late update removes dead handles, sorts and raises the
 * event. Leaving or clearing the list sets no flag.
 */
#include "kit/ZVGameplay/Utils/Ranking.hpp"

#include "engine/events/StaticRegistry.hpp"
#include "kit/ZVCore/Utils/TextOrder.hpp"

#include <algorithm>
#include <limits>

namespace ZVGameplay {

std::vector<eng::Handle<RankedPlayer>>& Ranking::List() {
    static std::vector<eng::Handle<RankedPlayer>> s_ranking;
    [[maybe_unused]] static const eng::ResetHookId hook =
        eng::StaticRegistry::Register("Ranking", [] { s_ranking.clear(); });
    return s_ranking;
}

void Ranking::RegisterElement(RankedPlayer* rankedElement) {
    if (!rankedElement) return;
    auto& list = List();
    const eng::Handle<RankedPlayer> handle(rankedElement);
    // A repeated registration changes nothing and does not ask for a new sort.
    if (std::find(list.begin(), list.end(), handle) != list.end()) return;
    list.push_back(handle);
    ScoreChanged();
}

void Ranking::DeregisterElement(RankedPlayer* rankedElement) {
    auto& list = List();
    // A destroyed player's handle already reads empty, so drop every empty one with it.
    std::erase_if(list, [rankedElement](const eng::Handle<RankedPlayer>& handle) {
        return !handle.Get() || handle.Get() == rankedElement;
    });
}

void Ranking::ScoreChanged() {
    // Without an instance the mark is dropped, but the points are already stored and count in the
    // next sort.
    if (Ranking* ranking = Instance()) ranking->m_scoreChanged = true;
}

void Ranking::SendRankingChangedEvent() {
    RankingChanged.Raise();
}

void Ranking::Clear() {
    List().clear();
}

// Raw pointers for immediate use; they do not keep a player alive. Players added since the last
// sort come at the end.
std::vector<RankedPlayer*> Ranking::RankedPlayers() {
    std::vector<RankedPlayer*> players;
    for (const auto& handle : List())
        if (RankedPlayer* player = handle.Get()) players.push_back(player);
    return players;
}

// std::sort needs a strict order, so a player must never rank before itself and equal names must
// give false both ways.
bool Ranking::RanksBefore(const RankedPlayer& x, const RankedPlayer& y) {
    if (x.Points() != y.Points()) return x.Points() > y.Points();
    if (&x == &y) return false;
    if (x.IsLocalPlayer() != y.IsLocalPlayer()) return x.IsLocalPlayer();
    return ZVCore::CompareText(x.Name(), y.Name()) > 0;
}

void Ranking::OnLateUpdate() {
    if (!m_scoreChanged) return;
    auto& list = List();
    // Has to precede the sort, whose comparison dereferences both handles unchecked.
    std::erase_if(list, [](const eng::Handle<RankedPlayer>& handle) { return !handle.Get(); });
    std::sort(list.begin(), list.end(),
              [](const eng::Handle<RankedPlayer>& a, const eng::Handle<RankedPlayer>& b) {
                  return RanksBefore(*a.Get(), *b.Get());
              });
    SendRankingChangedEvent();
    m_scoreChanged = false;
}

void RankedPlayer::Init(std::string name, bool isLocalPlayer) {
    m_name = std::move(name);
    m_isLocalPlayer = isLocalPlayer;
    m_points = 0;
}

// On overflow the builtin still stores the wrapped sum, which the limit then overwrites. A sum can
// pass the top only when points is positive, so its sign picks the limit.
void RankedPlayer::AddPoints(int points) {
    // Saturating: a runaway score stays at the limit instead of wrapping to the bottom of the board.
    if (__builtin_add_overflow(m_points, points, &m_points))
        m_points = points > 0 ? std::numeric_limits<int>::max() : std::numeric_limits<int>::min();
    Ranking::ScoreChanged();
}

void RankedPlayer::SetPoints(int points) {
    m_points = points;
    Ranking::ScoreChanged();
}

} // namespace ZVGameplay

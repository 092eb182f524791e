/*
 * Fills score texts and leaderboard rows from the score manager and the ranking. ScoreWidget reads
 * everything again in Initialise, on the first frame, on later enables and on placement changes;
 * on the game-over screen that pass also decides the tags and has the manager update its scores.
 * Both leaderboards hand a player and a zero-based position to RankingCell::Init, one for rows it
 * creates once, the other for existing rows that it refills on each ranking change.
 */
#include "kit/ZVGameplay/Widgets/ScoreWidgets.hpp"

#include "engine/core/Object.hpp"
#include "kit/ZVCore/Umbrella/AudioAccess.hpp"
#include "kit/ZVCore/Umbrella/Umbrella.hpp"
#include "kit/ZVCore/Zorvel/CompositeFormat.hpp"
#include "kit/ZVCore/Zorvel/Zorvel.hpp"
#include "kit/ZVGameplay/State/ScoreManager.hpp"
#include "kit/ZVGameplay/Utils/Ranking.hpp"

#include <array>

namespace ZVGameplay {
namespace {

// An empty or dead handle is skipped, so the tags and listed objects are optional.
void SetActive(const eng::Handle<eng::Object>& object, bool active) {
    if (eng::Object* target = object.Get()) target->SetActive(active);
}

void PlayNewRecord() {
    ZVCore::Umbrella::AudioAccess* audio = ZVCore::Umbrella::Audio();
    const ZVAudio::AudioSoundList* sounds = audio ? audio->AudioSoundList() : nullptr;
    if (sounds)
        ZVCore::Zorvel::PlaySFX(&sounds->NewRecord, 0, true, false, {},
                                ZVCore::Umbrella::AudioAccess::CHANNEL_SFX, 1.0f);
}

} // namespace

// ---- ScoreWidget ----

void ScoreWidget::OnFirstFrame() {
    // Only the game screen follows the live score; the others show what Initialise reads.
    if (m_where == TYPE::GAME) {
        m_scoreToken = ScoreManager::ScoreChanged.Subscribe(this, &ScoreWidget::SetScore);
        m_scoreSubscribed = true;
    }
    m_placementToken = ScoreManager::PlacementChanged.Subscribe(this, &ScoreWidget::Initialise);
    m_placementSubscribed = true;
    Initialise();
    // Set last, so an enable before the first frame does nothing. Otherwise the game-over screen
    // could run Initialise twice on opening, with a second record sound and score update.
    m_started = true;
}

void ScoreWidget::OnEnable() {
    if (m_started) Initialise();
}

void ScoreWidget::OnDestroy() {
    // A widget destroyed before its first frame has no subscriptions, so the flags say which
    // tokens are real.
    if (m_scoreSubscribed) ScoreManager::ScoreChanged.Unsubscribe(m_scoreToken);
    if (m_placementSubscribed) ScoreManager::PlacementChanged.Unsubscribe(m_placementToken);
}

void ScoreWidget::Show(const eng::Handle<eng::UIText>& text, int value) const {
    if (eng::UIText* target = text.Get()) target->SetText(std::to_string(value) + m_suffix);
}

void ScoreWidget::SetScore(int value) {
    Show(m_score, value);
}

void ScoreWidget::SetBestScore(int value) {
    Show(m_bestScore, value);
}

void ScoreWidget::SetSessionScore(int value) {
    Show(m_sessionBestScore, value);
}

void ScoreWidget::Initialise() {
    ScoreManager* scores = ScoreManager::Instance();
    if (!scores) return;
    if (m_where != TYPE::GAMEOVER) {
        SetScore(0);
        SetBestScore(scores->BestScore());
        SetSessionScore(scores->BestSessionScore());
        return;
    }
    // Copied before UpdateScores is called, so the tests and texts below use the records as they
    // stood before it. With score 120 and best 100 the best tag shows; with score 80, best 100 and
    // session best 60 only the daily tag does. A score equal to a record does not beat it.
    const int score = scores->Score();
    const int best = scores->BestScore();
    const int sessionBest = scores->BestSessionScore();
    const bool isBest = best < score;
    SetActive(m_bestTag, isBest);
    if (isBest) PlayNewRecord();
    SetActive(m_dailyBestTag, !isBest && sessionBest < score);
    for (const auto& object : m_toDisableOnBest)
        SetActive(object, !isBest);
    // Tested without isBest: a score that beats both records hides this list as well as the one
    // above.
    for (const auto& object : m_toDisableOnSessionBest)
        SetActive(object, sessionBest >= score);
    if (m_useUpdatedRecords) scores->UpdateScores();
    SetScore(score);
    SetBestScore(best);
    SetSessionScore(sessionBest);
    if (!m_useUpdatedRecords) scores->UpdateScores();
}

// ---- RankingCell ----

void RankingCell::Init(const RankedPlayer& player, int position) {
    eng::UIText* name = m_nameText.Get();
    if (name) name->SetText(player.Name());
    if (eng::UIText* points = m_pointsText.Get()) {
        const std::string format =
            m_useLocalisation ? ZVCore::Zorvel::GetLocalisedText(m_pointsFormat) : m_pointsFormat;
        const std::array<ZVCore::FormatArg, 1> args{ZVCore::FormatArg(player.Points())};
        points->SetText(ZVCore::FormatComposite(format, args));
    }
    // Both cases set a colour, so a row that is filled again does not keep the colours of the
    // player it showed before.
    if (m_colorLocalPlayerDifferent) {
        const bool local = player.IsLocalPlayer();
        if (eng::UIImage* background = m_background.Get())
            background->SetColour(local ? m_playeBackgroundrColor : m_otherBackgroundColor);
        if (name) name->SetColour(local ? m_playerTextColor : m_otherTextColor);
    }
    if (eng::UIText* positionText = m_positionText.Get()) positionText->SetText(std::to_string(position + 1));
    // Lower places get a smaller upper limit for the name's size: at font size 40 with a change of
    // 3, position 2 gives 40 - 6 = 34. The lower limit stays.
    if (name)
        name->SetAutoSizeRange(name->AutoSizeMin(),
                               name->FontSize() - static_cast<float>(position * m_fontSizeChangePerPosition));
    if (m_colorWinningPositions) {
        if (eng::UIImage* icon = m_icon.Get()) {
            const eng::Colour colours[] = {m_firstColor, m_secondColor, m_thirdColor};
            // The range check guards the array index; position 3 and beyond take the normal
            // colour.
            icon->SetColour(position >= 0 && position < 3 ? colours[position] : m_normalColor);
        }
    }
}

// ---- RankingWidget ----

void RankingWidget::OnFirstFrame() {
    eng::Object* layout = m_layout.Get();
    if (!layout || !m_cellModel) return;
    int index = 0;
    for (RankedPlayer* player : Ranking::RankedPlayers()) {
        eng::Object* row = m_cellModel.Instantiate(layout, false);
        RankingCell* cell = row ? row->GetComponentInChildren<RankingCell>(true) : nullptr;
        if (cell) cell->Init(*player, index);
        // Counted even when a row or its cell is absent, so later rows still show their true rank.
        ++index;
    }
}

// ---- RealTimeRankingWidget ----

void RealTimeRankingWidget::OnCreate() {
    m_token = Ranking::RankingChanged.Subscribe(this, &RealTimeRankingWidget::UpdateRanking);
    // Filled at once, since the next ranking change may be far off.
    UpdateRanking();
}

void RealTimeRankingWidget::OnDestroy() {
    Ranking::RankingChanged.Unsubscribe(m_token);
}

void RealTimeRankingWidget::UpdateRanking() {
    const std::vector<RankedPlayer*> players = Ranking::RankedPlayers();
    bool localShown = false;
    for (std::size_t i = 0; i < m_elements.size(); ++i) {
        RankingCell* cell = m_elements[i].Get();
        if (!cell) continue;
        const bool present = i < players.size();
        // Rows past the end of the ranking are hidden and come back when enough players exist.
        cell->Owner().SetActive(present);
        if (!present) continue;
        cell->Init(*players[i], static_cast<int>(i));
        localShown = localShown || players[i]->IsLocalPlayer();
    }
    RankingCell* extra = m_extraElement.Get();
    if (!extra) return;
    extra->Owner().SetActive(!localShown);
    if (localShown) return;
    // Walks back from the last player to the first one beyond the fixed rows: with 8 players and 5
    // rows it tries 7, 6 and 5. The test compares before it decrements, so with no more players
    // than rows the body never runs and the unsigned index is not used.
    for (std::size_t i = players.size(); i-- > m_elements.size();) {
        if (!players[i]->IsLocalPlayer()) continue;
        extra->Init(*players[i], static_cast<int>(i));
        break;
    }
}

} // namespace ZVGameplay

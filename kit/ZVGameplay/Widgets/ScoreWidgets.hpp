// Score and leaderboard displays: the score texts of the start, game and game-over screens (with the
// best tags and the new-record sound), one leaderboard row, a list of rows made once, and fixed rows
// kept in step with the ranking plus an extra row for a local player beyond them. Needs eng_ui, the
// score manager and the ranking. Main thread only.
#pragma once

#include "engine/core/Component.hpp"
#include "engine/core/Handle.hpp"
#include "engine/events/EventToken.hpp"
#include "engine/render/Colour.hpp"
#include "engine/scenes/Template.hpp"
#include "engine/ui/UIImage.hpp"
#include "engine/ui/UIText.hpp"

#include <string>
#include <vector>

namespace ZVGameplay {

class RankedPlayer;

class ScoreWidget final : public eng::Component {
public:
    enum class TYPE { START = 0, GAME = 1, GAMEOVER = 2 };

    TYPE m_where = TYPE::START;
    eng::Handle<eng::UIText> m_score;
    eng::Handle<eng::UIText> m_bestScore;
    eng::Handle<eng::UIText> m_sessionBestScore;
    std::string m_suffix;
    bool m_useUpdatedRecords = false;
    eng::Handle<eng::Object> m_bestTag;
    eng::Handle<eng::Object> m_dailyBestTag;
    std::vector<eng::Handle<eng::Object>> m_toDisableOnBest;
    std::vector<eng::Handle<eng::Object>> m_toDisableOnSessionBest;

    void SetScore(int value);
    void SetBestScore(int value);
    void SetSessionScore(int value);

protected:
    void OnFirstFrame() override;
    void OnEnable() override;
    void OnDestroy() override;

private:
    void Initialise();
    void Show(const eng::Handle<eng::UIText>& text, int value) const;

    bool m_started = false;
    bool m_scoreSubscribed = false;
    bool m_placementSubscribed = false;
    eng::EventToken m_scoreToken;
    eng::EventToken m_placementToken;
};

class RankingCell final : public eng::Component {
public:
    // A format ("{0}" is the points); with m_useLocalisation, the localisation key of one.
    std::string m_pointsFormat = "{0}pts";
    bool m_useLocalisation = false;
    eng::Handle<eng::UIImage> m_background;
    eng::Handle<eng::UIImage> m_icon;
    eng::Handle<eng::UIText> m_nameText;
    eng::Handle<eng::UIText> m_pointsText;
    eng::Handle<eng::UIText> m_positionText;
    int m_fontSizeChangePerPosition = 0;
    bool m_colorLocalPlayerDifferent = false;
    eng::Colour m_otherBackgroundColor{0.0f, 0.0f, 0.0f, 1.0f};
    eng::Colour m_playeBackgroundrColor{0.5f, 0.5f, 0.5f, 1.0f};
    eng::Colour m_otherTextColor{0.0f, 0.0f, 0.0f, 1.0f};
    eng::Colour m_playerTextColor{0.5f, 0.5f, 0.5f, 1.0f};
    bool m_colorWinningPositions = true;
    eng::Colour m_firstColor{1.0f, 0.92156863f, 0.015686275f, 1.0f};
    eng::Colour m_secondColor{0.5f, 0.5f, 0.5f, 1.0f};
    eng::Colour m_thirdColor{1.0f, 0.0f, 1.0f, 1.0f};
    eng::Colour m_normalColor{0.0f, 0.0f, 0.0f, 1.0f};

    // Position 0 is the first.
    void Init(const RankedPlayer& player, int position);
};

// One row per ranked player, made from the template under the layout on the first frame.
class RankingWidget final : public eng::Component {
public:
    eng::Template m_cellModel;
    eng::Handle<eng::Object> m_layout;

protected:
    void OnFirstFrame() override;
};

class RealTimeRankingWidget final : public eng::Component {
public:
    std::vector<eng::Handle<RankingCell>> m_elements;
    eng::Handle<RankingCell> m_extraElement;

    void UpdateRanking();

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    eng::EventToken m_token;
};

} // namespace ZVGameplay

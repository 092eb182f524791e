/*
 * Drives the widgets of the gameplay kit through real engine frames and checks what they show or
 * raise. A test builds a widget on an inactive object, links its texts, images and settings,
 * activates it, then feeds it values or events and runs frames. Scores, resources, the ranking and
 * the touch state live outside the widgets and are shared, so they are prepared before the widget
 * that reads them is activated. The audio fixture adds a working audio manager for the test that
 * counts sounds.
 */
#include "engine/audio/AudioSystem.hpp"
#include "engine/audio/ClipSynth.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/Object.hpp"
#include "engine/scenes/Templates.hpp"
#include "engine/storage/Preferences.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/Input.hpp"
#include "engine/ui/UIImage.hpp"
#include "engine/ui/UIRect.hpp"
#include "engine/ui/UIText.hpp"
#include "kit/ZVAudio/AudioManager.hpp"
#include "kit/ZVAudio/Interface/AudioInterface.hpp"
#include "kit/ZVAudio/Interface/DefaultAudioContent.hpp"
#include "kit/ZVCore/Umbrella/Umbrella.hpp"
#include "kit/ZVGameplay/CPI/CPIComponents.hpp"
#include "kit/ZVGameplay/State/ResourcesManager.hpp"
#include "kit/ZVGameplay/State/ScoreManager.hpp"
#include "kit/ZVGameplay/Utils/Ranking.hpp"
#include "kit/ZVGameplay/Utils/TextWriter.hpp"
#include "kit/ZVGameplay/Widgets/CanvasPositioning.hpp"
#include "kit/ZVGameplay/Widgets/CounterWidgets.hpp"
#include "kit/ZVGameplay/Widgets/InputWidgets.hpp"
#include "kit/ZVGameplay/Widgets/ScoreWidgets.hpp"
#include "kit/ZVGameplay/Widgets/TimerWidget.hpp"
#include "tests/support/CleanStatics.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace {

using namespace ZVGameplay;

class WidgetsTest : public ::testing::Test {
protected:
    // An object built inactive, so fields are set before its components are created.
    template <class T> T& Make(const char* name = "Widget") {
        eng::Object& object = eng::Object::Create(name);
        object.SetActive(false);
        return object.AddComponent<T>();
    }
    static eng::UIText& Text(const char* name = "Text") {
        return eng::Object::Create(name).AddComponent<eng::UIText>();
    }
    // The distinct texts shown over `seconds`.
    std::vector<std::string> Watch(const eng::UIText& text, double seconds) {
        // The first entry is the text as it stands before any frame, so a roll begins with its
        // starting value. The text is read once per 0.01 s frame and repeats are dropped, which
        // makes the result independent of how many frames a value stays on screen.
        std::vector<std::string> shown{text.Text()};
        for (double t = 0.0; t < seconds; t += 0.01) {
            engine.RunFrame(0.01);
            if (text.Text() != shown.back()) shown.push_back(text.Text());
        }
        return shown;
    }

    eng::test::CleanStaticsOnReferencePhone clean;
    eng::Engine engine;
};

// Each step adds a quarter of the remaining gap, rounded down, but at least 1. From 100 to 180 the
// gap is 80, so the first step is 20. Then 60 gives 15, 45 gives 11 and 34 gives 8. From 174 on
// the gap is 6 or less, so a quarter is at most 1 and the counter moves in single units until it
// lands exactly on 180.
TEST_F(WidgetsTest, ACoinCounterClosesAQuarterOfTheGapThenSingleUnits) {
    CoinWidget& coins = Make<CoinWidget>();
    eng::UIText& text = Text();
    coins.m_currentMoney = &text;
    coins.Owner().SetActive(true);
    engine.RunFrame(0.01);
    // False places the value at once and true rolls towards it, so the roll that follows has a
    // known start.
    coins.SetValue(100, false);
    coins.SetValue(180, true);
    const std::vector<std::string> up = Watch(text, 1.0);
    const std::vector<std::string> expected{"100", "120", "135", "146", "154", "160", "165", "168", "171",
                                            "173", "174", "175", "176", "177", "178", "179", "180"};
    EXPECT_EQ(up, expected);
    coins.SetValue(20, true);
    const std::vector<std::string> down = Watch(text, 1.0);
    EXPECT_EQ(down.front(), "180");
    // The same rule works downwards: the gap from 180 to 20 is 160, so the first step takes 40
    // off.
    EXPECT_EQ(down[1], "140");
    EXPECT_EQ(down.back(), "20");
    // A gap wider than 64 bits can hold jumps instead of overflowing.
    coins.SetValue(std::numeric_limits<std::int64_t>::min(), false);
    // The distance from the smallest to the largest 64-bit value is about twice what a signed
    // 64-bit number holds, so it cannot be computed as an ordinary gap.
    coins.SetValue(std::numeric_limits<std::int64_t>::max(), true);
    engine.RunFor(0.1, 0.01);
    EXPECT_EQ(coins.ShownValue(), std::numeric_limits<std::int64_t>::max());
}

TEST_F(WidgetsTest, NumbersGroupAndFollowANumericFormat) {
    EXPECT_EQ(GroupedNumber(1234567), "1,234,567");
    EXPECT_EQ(GroupedNumber(-1000), "-1,000");
    EXPECT_EQ(GroupedNumber(999), "999");
    // Text around the digit placeholder is kept, and the comma in the pattern asks for grouping.
    // The next pattern has a bare 0, so 1234 stays ungrouped.
    EXPECT_EQ(FormatNumber(1234567, "$ #,##0"), "$ 1,234,567");
    EXPECT_EQ(FormatNumber(1234, "0 coins"), "1234 coins");
    // A missing localisation gives its marker text, which holds no placeholder.
    EXPECT_EQ(FormatNumber(42, "-KEY NOT FOUND-"), "42");
}

// Rising from 0.2 to 0.5, the first step is a quarter of 0.3, which gives 0.275. The next is a
// quarter of the remaining 0.225, or 0.05625. A fall is shown without a roll, even when animation
// is asked for.
TEST_F(WidgetsTest, TheExperienceBarRollsUpInSharesAndJumpsDown) {
    ExperienceWidget& bar = Make<ExperienceWidget>();
    eng::UIImage& fill = eng::Object::Create("Fill").AddComponent<eng::UIImage>();
    bar.m_progressImage = &fill;
    bar.Owner().SetActive(true);
    bar.SetValue(0.2f, false);
    bar.SetValue(0.5f, true);
    std::vector<float> fills{fill.FillAmount()};
    for (int i = 0; i < 100; ++i) {
        engine.RunFrame(0.01);
        if (fill.FillAmount() != fills.back()) fills.push_back(fill.FillAmount());
    }
    // This has to stop the test when there are too few steps, because the checks below index into
    // the list.
    ASSERT_GE(fills.size(), 4u);
    EXPECT_NEAR(fills[1], 0.275f, 1e-5f);
    EXPECT_NEAR(fills[2], 0.275f + 0.05625f, 1e-5f);
    EXPECT_FLOAT_EQ(fills.back(), 0.5f);
    bar.SetValue(0.1f, true);
    engine.RunFor(0.05, 0.01);
    EXPECT_FLOAT_EQ(fill.FillAmount(), 0.1f);
}

TEST_F(WidgetsTest, AGameOverRecordShowsTheBestTagAndHidesTheOthers) {
    // The stored best is written before the score manager is first asked for, so that the manager
    // starts with 40 as its best score.
    eng::Preferences::Store().SetInt(
        std::string(ScoreManager::BEST_SCORE) + std::string(ScoreManager::DEFAULT), 40);
    ScoreManager* scores = ScoreManager::Instance();
    scores->SetScore(30);
    // This records 30 as the session best, while the all-time best stays at 40. The later 50 is
    // set but not recorded, so the widget can still see that it beats both numbers.
    scores->UpdateScores();
    scores->SetScore(50);
    ASSERT_EQ(scores->BestScore(), 40);
    ASSERT_EQ(scores->BestSessionScore(), 30);

    ScoreWidget& widget = Make<ScoreWidget>();
    widget.m_where = ScoreWidget::TYPE::GAMEOVER;
    eng::UIText& score = Text("Score");
    eng::UIText& best = Text("Best");
    widget.m_score = &score;
    widget.m_bestScore = &best;
    widget.m_suffix = "pts";
    eng::Object& bestTag = eng::Object::Create("BestTag");
    eng::Object& dailyTag = eng::Object::Create("DailyTag");
    eng::Object& onBest = eng::Object::Create("OnBest");
    eng::Object& onSession = eng::Object::Create("OnSession");
    // The best tag starts hidden and the other three objects start visible, so each expectation
    // below needs a change made by the widget.
    bestTag.SetActive(false);
    widget.m_bestTag = &bestTag;
    widget.m_dailyBestTag = &dailyTag;
    widget.m_toDisableOnBest = {&onBest};
    widget.m_toDisableOnSessionBest = {&onSession};
    widget.Owner().SetActive(true);
    engine.RunFrame(0.01);
    EXPECT_TRUE(bestTag.ActiveSelf());
    EXPECT_FALSE(dailyTag.ActiveSelf());
    EXPECT_FALSE(onBest.ActiveSelf());
    EXPECT_FALSE(onSession.ActiveSelf());
    EXPECT_EQ(score.Text(), "50pts");
    // The best text keeps the earlier record of 40 although the current score is 50, because the
    // new score has not been recorded yet.
    EXPECT_EQ(best.Text(), "40pts");
}

// There are two fixed rows and three players. The local player, third with 10 points, does not fit
// into them and is shown in the extra row. With 25 points it passes b, takes the second fixed row
// and no longer needs the extra one.
TEST_F(WidgetsTest, RankingRowsFollowTheRankingWithAnExtraRowForTheLocalPlayer) {
    for (const auto& [name, points, local] :
         {std::tuple{"a", 30, false}, std::tuple{"b", 20, false}, std::tuple{"me", 10, true}}) {
        auto& player = eng::Object::Create(name).AddComponent<RankedPlayer>();
        player.Init(name, local);
        player.SetPoints(points);
    }
    RealTimeRankingWidget& widget = Make<RealTimeRankingWidget>();
    std::vector<eng::UIText*> names;
    for (const char* row : {"Row0", "Row1", "Extra"}) {
        RankingCell& cell = eng::Object::Create(row).AddComponent<RankingCell>();
        eng::UIText& name = Text(row);
        eng::UIText& points = Text(row);
        cell.m_nameText = &name;
        cell.m_pointsText = &points;
        names.push_back(&name);
        // The row name is turned into a string so that the characters are compared and not two
        // pointers.
        if (std::string(row) == "Extra")
            widget.m_extraElement = &cell;
        else
            widget.m_elements.emplace_back(&cell);
    }
    widget.Owner().SetActive(true);
    engine.RunFrame(0.01);
    EXPECT_EQ(names[0]->Text(), "a");
    EXPECT_EQ(names[1]->Text(), "b");
    EXPECT_EQ(names[2]->Text(), "me");
    EXPECT_TRUE(widget.m_extraElement.Get()->Owner().ActiveSelf());
    // The local player climbs into the fixed rows: the extra row goes.
    Ranking::RankedPlayers().back()->SetPoints(25);
    // The new points reach the rows through a frame: the ranking is sorted again and the widget
    // follows it.
    engine.RunFrame(0.01);
    EXPECT_EQ(names[1]->Text(), "me");
    EXPECT_FALSE(widget.m_extraElement.Get()->Owner().ActiveSelf());
}

// The actions are listed as 5 then 8 but fire as 8 then 5, because the clock decides and not the
// list order. Each action records the display text, which proves that the display already shows
// the new second when the action runs.
TEST_F(WidgetsTest, ACountDownFiresItsActionsAsTheSecondsDropAndCallsBackOnce) {
    TimerWidget& timer = Make<TimerWidget>();
    eng::UIText& display = Text();
    timer.m_display = &display;
    timer.m_displayFormat = TimerWidget::Format::SECONDS;
    std::vector<std::string> fired;
    timer.m_timeActions = {{5, [&] { fired.push_back("5 at " + display.Text()); }},
                           {8, [&] { fired.push_back("8 at " + display.Text()); }}};
    timer.Owner().SetActive(true);
    int finished = 0;
    timer.StartCountDown(10.0f, [&] { ++finished; });
    // Eleven seconds run past the end of a ten second countdown, so a callback that repeated after
    // zero would be counted.
    engine.RunFor(11.0, 0.1);
    EXPECT_EQ(fired, (std::vector<std::string>{"8 at 8", "5 at 5"}));
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(timer.IsRunning());
    // 125.7 s is 2 minutes and 5.7 seconds, and the fraction is dropped. SECONDS_PLUS_1 drops the
    // fraction of 4.2 and adds one, giving 5. 1e30 is far beyond any integer type, so only a
    // non-empty answer is required.
    EXPECT_EQ(TimerWidget::FormatTime(125.7f, TimerWidget::Format::MINUTES_SECONDS), "02:05");
    EXPECT_EQ(TimerWidget::FormatTime(4.2f, TimerWidget::Format::SECONDS_PLUS_1), "5");
    EXPECT_FALSE(TimerWidget::FormatTime(1e30f, TimerWidget::Format::MINUTES_SECONDS).empty());
}

// A finger moving from x = 100 to x = 400 raises the left event, and the opposite movement raises
// the right one. Upward travel is not reversed.
TEST_F(WidgetsTest, ASwipeRaisesTheEventNamedOppositeToItsTravelSideways) {
    SwipeDetector& swipe = Make<SwipeDetector>();
    std::vector<std::string> events;
    swipe.m_onSwipeLeft.Subscribe([&] { events.push_back("left"); });
    swipe.m_onSwipeRight.Subscribe([&] { events.push_back("right"); });
    swipe.m_onSwipeUp.Subscribe([&] { events.push_back("up"); });
    swipe.Swipe({100, 500}, {400, 520}, 0.1f);
    swipe.Swipe({400, 500}, {100, 500}, 0.1f);
    swipe.Swipe({100, 100}, {100, 600}, 0.1f);
    swipe.Swipe({100, 500}, {400, 520}, 1.0f);  // too slow
    // This has the same speed as the first swipe, 30 / 0.01 = 3000 against 300 / 0.1 = 3000, so it
    // is refused for its length alone. The one before it has the full length but a speed of only
    // about 300.
    swipe.Swipe({100, 500}, {130, 500}, 0.01f); // too short
    swipe.Swipe({100, 500}, {400, 520}, 0.0f);  // no time to measure
    EXPECT_EQ(events, (std::vector<std::string>{"left", "right", "up"}));
}

// The canvas measures 1080 by 1920. Subtracting 0.5 from the viewport position and scaling by that
// size puts the top corner at half of it, (540, 960), and the screen origin at the negative of
// that.
TEST_F(WidgetsTest, ViewportPositionsAreRelativeToTheCanvasCentre) {
    eng::Canvas& canvas = eng::Object::Create("Canvas").AddComponent<eng::Canvas>();
    engine.RunFrame(0.01);
    EXPECT_EQ(CanvasPositioningExtensions::ViewportToCanvasPosition(canvas, {0.5f, 0.5f, 0.0f}),
              glm::vec3(0.0f));
    EXPECT_EQ(CanvasPositioningExtensions::ViewportToCanvasPosition(canvas, {1.0f, 1.0f, 0.0f}),
              glm::vec3(540.0f, 960.0f, 0.0f));
    EXPECT_EQ(CanvasPositioningExtensions::ScreenToCanvasPosition(canvas, {0.0f, 0.0f, 0.0f}),
              glm::vec3(-540.0f, -960.0f, 0.0f));
}

TEST_F(WidgetsTest, TheTouchAreaRaisesPressesAndTheCpiPlayerStopsListeningAtTheEnd) {
    CPIAnimationPlayer& player = Make<CPIAnimationPlayer>();
    player.m_playStopTime = 0.1f;
    player.Owner().SetActive(true);
    TouchArea& area = eng::Object::Create("Touch").AddComponent<TouchArea>();
    area.OnPointerDown({});
    // The pressed state belongs to the class, not to one area, and it is set within the call,
    // before any frame runs.
    EXPECT_TRUE(TouchArea::Pressed());
    EXPECT_TRUE(player.Playing());
    area.OnPointerUp({});
    EXPECT_FALSE(TouchArea::Pressed());

    // The second player exists before the event is sent, so it is listening when the level ends.
    // After that a press still reaches the area but must not start the player.
    CPIAnimationPlayer& later = Make<CPIAnimationPlayer>();
    later.Owner().SetActive(true);
    CPICompletedEvent::SendLevelCompleteEvent();
    area.OnPointerDown({});
    EXPECT_FALSE(later.InputEnabled());
    EXPECT_FALSE(later.Playing());
}

TEST_F(WidgetsTest, TheCompletionScreenShowsAtTheLevelCompleteEvent) {
    CPICanvas& cpiCanvas = Make<CPICanvas>();
    eng::Object& screen = eng::Object::Create("LevelComplete");
    cpiCanvas.m_levelCompleteScreen = &screen;
    eng::Object& hint = eng::Object::Create("Hint");
    hint.AddComponent<CPIFTUE>();
    cpiCanvas.Owner().SetActive(true);
    // The screen object was created active, so activating the canvas is what hides it until the
    // event comes.
    EXPECT_FALSE(screen.ActiveSelf());
    CPICompletedEvent::SendLevelCompleteEvent();
    EXPECT_TRUE(screen.ActiveSelf());
    EXPECT_FALSE(hint.ActiveSelf());
    // Gone: a later event finds nobody.
    eng::Destroy(&cpiCanvas.Owner());
    eng::Destroy(&hint);
    // The frame completes both destructions. The event sent afterwards has no expectation of its
    // own: the test fails if a handler of a destroyed component is still called.
    engine.RunFrame(0.01);
    CPICompletedEvent::SendLevelCompleteEvent();
}

TEST_F(WidgetsTest, AFollowerSitsOverItsTargetUntilTheTargetIsGone) {
    eng::Canvas& canvas = eng::Object::Create("Canvas").AddComponent<eng::Canvas>();
    eng::Object& target = eng::Object::Create("Target");
    UIFollowWorldSpaceObject& follower = Make<UIFollowWorldSpaceObject>();
    follower.SetCanvas(&canvas);
    follower.SetTarget(&target);
    follower.m_offset = {10.0f, 20.0f};
    follower.Owner().SetActive(true);
    engine.RunFrame(0.01);
    // No camera: the centre of the canvas, plus the offset.
    EXPECT_EQ(follower.GetTransform().LocalPosition(), glm::vec3(10.0f, 20.0f, 0.0f));
    eng::Destroy(&target);
    // Once its target is gone the follower must not read it again, and it stays where it was last
    // placed.
    engine.RunFrames(2, 0.01);
    EXPECT_EQ(follower.GetTransform().LocalPosition(), glm::vec3(10.0f, 20.0f, 0.0f));
}

// The audio manager is a member of the derived fixture, so it is destroyed before the engine held
// by the base.
class WidgetsAudioTest : public WidgetsTest {
protected:
    void SetUp() override {
        auto sounds = std::make_shared<ZVAudio::AudioSoundList>();
        // The tone carries the name that appears in the play log, which is how the test recognises
        // it.
        sounds->Talk = {eng::GenerateTone("Talk"), 1.0f};
        auto& delegate =
            eng::Object::Create("AudioInterface").AddComponent<ZVAudio::Interface::AudioInterface>();
        // The interface needs its sounds before the manager is initialised with it, and the
        // manager is ready before it is published for other code to use. The log is cleared last,
        // so that it starts empty for the test.
        ZVAudio::Interface::ApplyDefaultAudioContent(delegate, sounds);
        audio.Initialise(&delegate);
        ZVCore::Umbrella::InitialiseAudioUmbrella(&audio);
        eng::AudioSystem::ClearPlayLog();
    }
    ZVAudio::AudioManager audio;
};

TEST_F(WidgetsAudioTest, TheTypewriterTalksOnEveryOtherLetter) {
    eng::Object& object = eng::Object::Create("Writer");
    eng::UIText& text = object.AddComponent<eng::UIText>();
    TextWriter& writer = object.AddComponent<TextWriter>();
    // Sound is switched on before SetText because the first letter is typed inside that call.
    writer.m_sound = true;
    writer.SetText("abcd", {});
    engine.RunFor(0.2, 0.01);
    EXPECT_EQ(text.Text(), "abcd");
    int talks = 0;
    for (const eng::AudioPlayRecord& record : eng::AudioSystem::PlayLog())
        talks += record.clip == "Talk";
    // Four letters give two sounds, one for every second letter.
    EXPECT_EQ(talks, 2);
}

// A release the UI never delivered (a screen changed under the finger) still ends the press, once.
TEST_F(WidgetsTest, ATouchAreaInATransitionEndsAnUndeliveredPress) {
    // The press is handed straight to the area, while the finger is injected into the input system
    // separately. No OnPointerUp is ever called here, so the area has to notice the release from
    // the input itself.
    TouchArea& area = eng::Object::Create("Touch").AddComponent<TouchArea>();
    area.m_workInScreenTransition = true;
    std::vector<TouchArea::PressType> presses;
    const eng::EventToken token =
        TouchArea::Input.Subscribe([&](TouchArea::PressType press) { presses.push_back(press); });
    area.OnPointerDown({});
    eng::Input::Get().InjectPointerDown(0, {10.0f, 10.0f});
    engine.RunFrame(0.01);
    eng::Input::Get().InjectPointerUp(0, {10.0f, 10.0f});
    engine.RunFrame(0.01);
    EXPECT_FALSE(TouchArea::Pressed());
    EXPECT_EQ(presses,
              (std::vector<TouchArea::PressType>{TouchArea::PressType::DOWN, TouchArea::PressType::UP}));
    // The flag serves one transition and is cleared when the press has ended.
    EXPECT_FALSE(area.m_workInScreenTransition);
    TouchArea::Input.Unsubscribe(token);
}

TEST_F(WidgetsTest, AResourceCounterShowsGroupedDigitsAndIgnoresOtherResources) {
    ResourcesManager* resources = ResourcesManager::Instance();
    resources->RegisterResource("gems");
    resources->RegisterResource("wood");
    resources->OverrideValue("gems", 1234567);
    ResourcesWidget& widget = Make<ResourcesWidget>();
    eng::UIText& text = Text();
    widget.m_currentValue = &text;
    widget.m_resource = "gems";
    widget.m_resourcePrefix = "x";
    widget.Owner().SetActive(true);
    // The value is on screen as soon as the widget is activated, without a frame and without
    // rolling up from zero.
    EXPECT_EQ(text.Text(), "x1,234,567");
    // If the widget did not compare resource names, this change would replace the shown number
    // with 5.
    resources->OverrideValue("wood", 5);
    engine.RunFor(0.5, 0.01);
    EXPECT_EQ(text.Text(), "x1,234,567");
    resources->Add("gems", 3);
    engine.RunFor(0.5, 0.01);
    EXPECT_EQ(text.Text(), "x1,234,570");
}

TEST_F(WidgetsTest, ARankingListMakesOneRowPerPlayerInRankOrder) {
    for (const auto& [name, points] : {std::pair{"low", 1}, std::pair{"high", 9}}) {
        auto& player = eng::Object::Create(name).AddComponent<RankedPlayer>();
        player.Init(name, false);
        player.SetPoints(points);
    }
    // The players were created in the wrong order on purpose, and this frame sorts them before the
    // widget builds its rows.
    engine.RunFrame(0.01);
    // The builder runs for every copy, so each row links its cell to its own name and position
    // texts and no row writes into another.
    eng::Templates::Register("Test/RankingRow", []() -> eng::Object& {
        eng::Object& row = eng::Object::Create("Row");
        RankingCell& cell = row.AddComponent<RankingCell>();
        eng::Object& name = eng::Object::Create("Name", &row);
        cell.m_nameText = &name.AddComponent<eng::UIText>();
        eng::Object& position = eng::Object::Create("Position", &row);
        cell.m_positionText = &position.AddComponent<eng::UIText>();
        return row;
    });
    RankingWidget& widget = Make<RankingWidget>();
    eng::Object& layout = eng::Object::Create("Layout");
    widget.m_layout = &layout;
    widget.m_cellModel = eng::Template::FromPath("Test/RankingRow");
    widget.Owner().SetActive(true);
    engine.RunFrame(0.01);
    ASSERT_EQ(layout.ChildCount(), 2);
    EXPECT_EQ(layout.GetChild(0)->FindChild("Name")->GetComponent<eng::UIText>()->Text(), "high");
    // The shown position counts from 1, so the child at index 1 reads "2".
    EXPECT_EQ(layout.GetChild(1)->FindChild("Position")->GetComponent<eng::UIText>()->Text(), "2");
}

} // namespace

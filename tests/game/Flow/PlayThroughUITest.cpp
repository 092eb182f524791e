// The real game scene played through its screens with scripted pointer presses on the virtual clock: every
// press lands on a button's on-screen rectangle. Writes a PNG of each screen to the test output folder
// (DRAVOLK_TEST_OUTPUT_DIR, else "test-output" under the working folder) when a GL context can be made.
#include "tests/game/Flow/GameRun.hpp"

#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"
#include "engine/host/WindowEvents.hpp"
#include "engine/host/detail/FrameDrawing.hpp"
#include "engine/render/Image.hpp"
#include "engine/render/Offscreen.hpp"
#include "engine/sdk/MediationSdk.hpp"
#include "engine/time/Time.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/Input.hpp"
#include "engine/ui/UIRect.hpp"
#include "engine/ui/UIText.hpp"
#include "game/Gameplay/FormationManager.hpp"
#include "game/Gameplay/GameManager.hpp"
#include "game/Gameplay/GameProgressManager.hpp"
#include "game/Gameplay/ProjectUpgradeManager.hpp"
#include "game/Gameplay/TeamsManager.hpp"
#include "game/Misc/WorldPainter.hpp"
#include "game/UI/ArmyPopUps.hpp"
#include "kit/ZVCore/UI/PopUpBase.hpp"
#include "kit/ZVCore/UI/UIAnimator.hpp"
#include "kit/ZVCore/Umbrella/AdShowingFlag.hpp"
#include "kit/ZVCore/Umbrella/GameCoreAccess.hpp"
#include "kit/ZVCore/Umbrella/Umbrella.hpp"
#include "kit/ZVCore/Zorvel/Zorvel.hpp"
#include "kit/ZVGameCore/BaseBank.hpp"
#include "kit/ZVGameSettings/GameSettings/GameSettings.hpp"
#include "kit/ZVGameSettings/Gameplay/GameplaySettings.hpp"
#include "kit/ZVGameplay/Cosmetics/PrizeManager.hpp"
#include "kit/ZVGameplay/Upgrades/UpgradeManager.hpp"
#include "tests/support/ScratchDir.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using game::test::CentreOf;
using game::test::Coins;
using game::test::GameRun;

// The named object under `root` when it is active and shown.
eng::Object* Named(eng::Object& root, const std::string& name) {
    for (eng::UIRect* rect : root.GetComponentsInChildren<eng::UIRect>(false))
        if (rect->Owner().Name() == name) return &rect->Owner();
    return nullptr;
}

// Whether the object's rectangle lies whole on the screen.
bool WhollyVisible(eng::Object& object) {
    const eng::PixelRect rect = eng::UIRect::Of(object).ScreenRect();
    const eng::DeviceProfile& device = eng::Device::Profile();
    return rect.x >= 0.0f && rect.y >= 0.0f &&
           rect.x + rect.width <= static_cast<float>(device.screenWidth) &&
           rect.y + rect.height <= static_cast<float>(device.screenHeight);
}

// The same under the current screen.
eng::Object* OnScreen(const std::string& name) {
    UI::ScreenManager* screens = UI::ScreenManager::ExistingInstance();
    UI::Screen* screen = screens ? screens->GetCurrentScreen() : nullptr;
    return screen ? Named(screen->Owner(), name) : nullptr;
}

// What must be readable on the start screen, over the battle and on the level-complete screen.
const std::vector<std::string> START_PARTS{"LevelText", "StartButton", "UpgradeButton", "SettingsButton"};
const std::vector<std::string> HUD_PARTS{"LevelNumberText", "StagePips", "Blue", "Red"};
const std::vector<std::string> RESULT_PARTS{"Title", "YouEarned", "Earnings", "CollectButton"};

class PlayThroughUITest : public ::testing::Test {
protected:
    // A phone's portrait screen, small enough for a hidden window on any desktop, and a landscape window.
    static constexpr glm::ivec2 PORTRAIT{720, 1280};
    static constexpr glm::ivec2 LANDSCAPE{1280, 720};

    void SetUp() override {
        const char* dir = std::getenv("DRAVOLK_TEST_OUTPUT_DIR");
        output = dir && *dir ? dir : "test-output";
        std::filesystem::create_directories(output);
    }

    // Draws the frames of `run` offscreen from now on; false (logged) without a GL context.
    bool StartDrawing(GameRun& run, glm::ivec2 size = PORTRAIT) {
        eng::DeviceProfile profile = eng::Device::Profile();
        profile.screenWidth = size.x;
        profile.screenHeight = size.y;
        profile.safeArea = {0.0f, 0.0f, static_cast<float>(size.x), static_cast<float>(size.y)};
        eng::Device::SetProfile(profile);
        target = eng::OpenOffscreenRenderer(size.x, size.y, "Dravolk (test)");
        if (!target.renderer) {
            eng::Log(eng::LogLevel::Warning, "test", "no screenshots: " + target.error);
            return false;
        }
        // The frame's size, not the hidden window's: a window may be clamped to the desktop.
        drawing = std::make_unique<eng::detail::FrameDrawing>(run.engine, *target.renderer,
                                                              [size] { return size; });
        drawing->SetEnabled(false);
        return true;
    }
    void StopDrawing() {
        drawing.reset();
        target = {};
    }

    // Frames are drawn for the shots only: drawing every frame of the battles would take minutes.
    void Snapshot(GameRun& run, const std::string& name) {
        if (drawing) drawing->SetEnabled(true);
        run.RunUntil([] { return false; }, 0.05);
        if (!drawing) return;
        drawing->SetEnabled(false);
        const std::string path = output + "/" + name + ".png";
        EXPECT_TRUE(eng::SavePng(target.renderer->ReadPixels(), path)) << path;
    }

    // A press and release in the middle of the named button's rectangle on the screen.
    static bool Press(GameRun& run, const std::string& name) { return PressObject(run, OnScreen(name)); }
    // The same for a button anywhere (a popup's).
    static bool PressAnywhere(GameRun& run, const std::string& name) {
        return PressObject(run, eng::Object::Find(name));
    }
    static bool PressObject(GameRun& run, eng::Object* button) {
        return game::test::PressObject(run, button);
    }

    // The game screen's title is shown over the battle with the level's name.
    static void ExpectCastleTitle(const std::string& title) {
        eng::Object* shown = OnScreen("LevelNumberText");
        ASSERT_TRUE(shown && shown->ActiveInHierarchy());
        const eng::UIText* text = shown->GetComponent<eng::UIText>();
        ASSERT_TRUE(text);
        EXPECT_EQ(text->Text(), title);
    }

    // Each named object of the current screen (or anywhere, for a popup's) is shown, lies on the screen
    // and overlaps none of the others.
    static void ExpectLaidOut(const std::vector<std::string>& names, glm::ivec2 screen,
                              bool anywhere = false) {
        constexpr float SLACK = 0.5f;
        std::vector<eng::PixelRect> rects;
        for (const std::string& name : names) {
            eng::Object* object = anywhere ? eng::Object::Find(name) : OnScreen(name);
            if (!object || !object->ActiveInHierarchy()) {
                ADD_FAILURE() << name << " is not shown";
                continue;
            }
            const eng::PixelRect rect = eng::UIRect::Of(*object).ScreenRect();
            EXPECT_TRUE(rect.x >= 0.0f && rect.y >= 0.0f &&
                        rect.x + rect.width <= static_cast<float>(screen.x) &&
                        rect.y + rect.height <= static_cast<float>(screen.y))
                << name << " leaves the screen: " << rect.x << ", " << rect.y << " " << rect.width << "x"
                << rect.height;
            for (std::size_t i = 0; i < rects.size(); ++i) {
                const eng::PixelRect& other = rects[i];
                const bool apart =
                    rect.x + SLACK >= other.x + other.width || other.x + SLACK >= rect.x + rect.width ||
                    rect.y + SLACK >= other.y + other.height || other.y + SLACK >= rect.y + rect.height;
                EXPECT_TRUE(apart) << name << " overlaps " << names[i];
            }
            rects.push_back(rect);
        }
    }

    std::string output;
    eng::OffscreenRenderer target;
    std::unique_ptr<eng::detail::FrameDrawing> drawing;
    eng::test::ScratchDir folder{"dravolk-ui"};
};

TEST_F(PlayThroughUITest, LevelOneToLevelTwoByPressingTheButtons) {
    std::int64_t coinsBefore = 0;
    std::int64_t paid = 0;
    {
        GameRun run(folder.Path(), nullptr);
        run.WaitForNetwork(false);
        StartDrawing(run);
        ASSERT_TRUE(run.RunUntil([] {
            return GameRun::Current<StartScreen>() && GameRun::Level() && GameRun::Level()->LevelsBuilt() > 0;
        }));
        coinsBefore = Coins();
        ASSERT_GE(coinsBefore, 0);
        bool shotBattle = false;
        bool shotComplete = false;
        for (int fight = 0; fight < 10 && GameProgressManager::CurrentLevel() == 0; ++fight) {
            ASSERT_TRUE(run.RunUntil([] { return GameRun::Current<StartScreen>() != nullptr; }));
            if (fight == 0) {
                Snapshot(run, "start");
                ExpectLaidOut(START_PARTS, PORTRAIT);
            }
            // A second press while the first starts the battle does nothing more.
            ASSERT_TRUE(Press(run, "StartButton")) << "fight " << fight;
            Press(run, "StartButton");
            ASSERT_TRUE(run.RunUntil([] { return GameRun::Current<GameScreen>() != nullptr; }, 5.0));
            if (!shotBattle) {
                run.RunUntil([] { return false; }, 6.0);
                Snapshot(run, "battle");
                ExpectCastleTitle("Castle 1");
                ExpectLaidOut(HUD_PARTS, PORTRAIT);
                // The world is drawn under the screens: the soldiers, the ground and the castle.
                if (drawing) {
                    const WorldPainter* painter = eng::Object::FindFirstOfType<WorldPainter>();
                    ASSERT_TRUE(painter);
                    EXPECT_GT(painter->LastDrawn(), 50);
                }
                shotBattle = true;
            }
            ASSERT_TRUE(
                run.RunUntil([] { return GameRun::Current<LevelCompleteScreen>() != nullptr; }, 180.0));
            LevelCompleteScreen* over = GameRun::Current<LevelCompleteScreen>();
            const std::int64_t earnt = over->MoneyEarnt();
            const LevelCompleteStatus status = over->Status();
            // The screen goes once the coins are collected: it is read through a weak handle from then on.
            const eng::Handle<LevelCompleteScreen> screen(*over);
            ASSERT_TRUE(run.RunUntil(
                [] {
                    eng::Object* collect = OnScreen("CollectButton");
                    return collect && collect->ActiveInHierarchy();
                },
                30.0));
            const std::int64_t before = Coins();
            ASSERT_TRUE(run.WaitForFightOverIntro());
            if (!shotComplete && status == LevelCompleteStatus::LEVEL_COMPLETE) {
                Snapshot(run, "level-complete");
                ExpectLaidOut(RESULT_PARTS, PORTRAIT);
                shotComplete = true;
            }
            // Presses once the intro has ended (the first starts the key award on a stage that gives a
            // key, the others come during it): the coins come once.
            ASSERT_TRUE(Press(run, "CollectButton"));
            Press(run, "CollectButton");
            ASSERT_TRUE(run.RunUntil([&] { return Coins() != before; }, 5.0)) << "fight " << fight;
            if (status == LevelCompleteStatus::LEVEL_COMPLETE) {
                // Half-way through the outro's fade to black.
                ASSERT_TRUE(run.RunUntil(
                    [&] {
                        const LevelCompleteScreen* shown = screen.Get();
                        return !shown ||
                               (shown->m_animator.Get() && shown->m_animator.Get()->GetCurrentAnim() ==
                                                               LevelCompleteScreen::ANIM_LEVEL_WIN_OUTRO);
                    },
                    10.0));
                if (screen.Get()) {
                    run.RunUntil([] { return false; }, 0.2);
                    Snapshot(run, "level-complete-outro");
                }
            }
            Press(run, "CollectButton");
            run.RunUntil([] { return false; }, 0.5);
            EXPECT_EQ(Coins(), before + earnt) << "fight " << fight;
            paid += earnt;
        }
        EXPECT_TRUE(shotComplete);
        ASSERT_TRUE(run.RunUntil(
            [] { return GameRun::Current<StartScreen>() && GameRun::Level()->LevelsBuilt() == 2; }));
        EXPECT_EQ(GameRun::Level()->ActiveLevel()->objectID, "level_02");
        EXPECT_EQ(Coins(), coinsBefore + paid);
        EXPECT_GT(paid, 0);
        run.RunUntil([] { return false; }, 0.5);
        // The special-unit offer the level's end may have opened on top: declined by its own button.
        if (PopUpRewardUnit* unit = eng::Object::FindFirstOfType<PopUpRewardUnit>()) {
            Snapshot(run, "unit-popup");
            ASSERT_TRUE(PressObject(run, Named(unit->Owner(), "NoThanksButton")));
            run.RunUntil([] { return false; }, 1.0);
            EXPECT_FALSE(eng::Object::FindFirstOfType<PopUpRewardUnit>());
        }
        // The formation popup the level's end may have opened (else opened here), claimed by its button.
        if (!eng::Object::FindFirstOfType<PopUpFormationUnlocked>()) {
            PopUpFormationUnlocked* popup = ZVCore::PopUpBase::ShowPopup<PopUpFormationUnlocked>(
                PopUpFormationUnlocked::PREFAB_NAME, nullptr);
            ASSERT_TRUE(popup);
            popup->Config("", FormationManager::Instance()->FormationClientIDs().at(1), "Formation.Wedge");
        }
        Snapshot(run, "formation-popup");
        const std::string offered = eng::Object::FindFirstOfType<PopUpFormationUnlocked>()->ClientID();
        ASSERT_TRUE(PressAnywhere(run, "ClaimButton"));
        PressAnywhere(run, "ClaimButton");
        run.RunUntil([] { return false; }, 1.0);
        EXPECT_TRUE(FormationManager::Instance()->HasUnlockedFormation(offered));
        EXPECT_FALSE(eng::Object::FindFirstOfType<PopUpFormationUnlocked>());
        if (eng::Templates::Get("Prefabs/Popups/PopUpSettings")) {
            ASSERT_TRUE(Press(run, "SettingsButton"));
            Snapshot(run, "settings-popup");
        }
        StopDrawing();
    }
    // The next run starts at the second level with the coins kept.
    GameRun again(folder.Path(), nullptr);
    again.WaitForNetwork(false);
    ASSERT_TRUE(again.RunUntil([] {
        return GameRun::Current<StartScreen>() && GameRun::Level() && GameRun::Level()->LevelsBuilt() > 0;
    }));
    EXPECT_EQ(GameProgressManager::CurrentLevel(), 1);
    EXPECT_EQ(GameRun::Level()->ActiveLevel()->objectID, "level_02");
    EXPECT_EQ(Coins(), coinsBefore + paid);
}

// Presses while the fight-over screen's intro and its key award play, and presses twice: the coins come
// once (twice with a watched double), the key award plays once, and the flow goes on to the next start
// screen, whose start button still takes its press (no input left blocked, no ad left showing).
struct TransitionRow {
    const char* name;
    bool keys;          // prize boxes on: the stage gives a key, the first press starts the award
    const char* during; // the button pressed while the intro plays
    int multiplier;     // the coins paid, in stage rewards
};

void PrintTo(const TransitionRow& row, std::ostream* out) {
    *out << row.name;
}

class PlayThroughTransitionTest : public PlayThroughUITest,
                                  public ::testing::WithParamInterface<TransitionRow> {};

TEST_P(PlayThroughTransitionTest, PressesDuringTheIntroAndTheKeyAwardPayOnce) {
    const TransitionRow& row = GetParam();
    GameRun run(folder.Path(), nullptr);
    run.WaitForNetwork(false);
    ASSERT_TRUE(run.RunUntil([] {
        return GameRun::Current<StartScreen>() && GameRun::Level() && GameRun::Level()->LevelsBuilt() > 0;
    }));
    const auto settings = ZVCore::Zorvel::GetGameSettings();
    ASSERT_TRUE(settings && settings->gameplaySettings && settings->gameplaySettings->prizeBoxSettings);
    settings->gameplaySettings->prizeBoxSettings->enabled = row.keys;
    if (row.keys) StartDrawing(run);
    // The buttons show at once, so they can be pressed while the intro plays.
    settings->gameplaySettings->timeBeforeClaimAppearsWinBattle = 0;
    ASSERT_TRUE(settings->gameOverVideoRewardButton);
    settings->gameOverVideoRewardButton->collectButtonDelayTime = 0;
    settings->gameOverVideoRewardButton->doubleTripleButtonDelayTime = 0;
    // The first level gives no key: the test plays the second.
    GameRun::Level()->LoadAlternativeLevel(1);
    ASSERT_TRUE(
        run.RunUntil([] { return GameRun::Current<StartScreen>() && GameRun::Level()->LevelsBuilt() > 1; }));
    ASSERT_EQ(GameProgressManager::CurrentLevel(), 1);
    const int keysBefore = ZVGameplay::PrizeManager::GetKeyCount();
    ASSERT_TRUE(run.RunUntil([] { return eng::sdk::MediationSdk::IsRewardedVideoAvailable(); }, 30.0));
    // Coins enough for an upgrade, which a press during the start screen's outro must not buy.
    ZVCore::Umbrella::GameCore()->Bank()->BaseBank()->AddMoney(1000, "none", "collect", {});
    const std::int64_t rich = Coins();
    const int armyLevel = ZVGameplay::UpgradeManager::GetLevel(ProjectUpgradeManager::ARMY_SIZE);
    ASSERT_TRUE(Press(run, "StartButton"));
    ASSERT_FALSE(GameRun::Current<GameScreen>()) << "the start screen plays out first";
    // The start button and an upgrade during the outro do nothing.
    Press(run, "StartButton");
    ASSERT_TRUE(Press(run, "UpgradeButton"));
    EXPECT_EQ(Coins(), rich);
    EXPECT_EQ(ZVGameplay::UpgradeManager::GetLevel(ProjectUpgradeManager::ARMY_SIZE), armyLevel);
    if (row.keys) Snapshot(run, "start-out");
    ASSERT_TRUE(run.RunUntil([] { return GameRun::Current<LevelCompleteScreen>() != nullptr; }, 180.0));
    LevelCompleteScreen* over = GameRun::Current<LevelCompleteScreen>();
    ASSERT_EQ(over->Status(), LevelCompleteStatus::PIP_WIN);
    const eng::Handle<LevelCompleteScreen> screen(*over);
    const std::int64_t earnt = over->MoneyEarnt();
    const std::int64_t before = Coins();
    // The buttons slide in during the intro: pressed as soon as they are on the screen.
    ASSERT_TRUE(run.RunUntil(
        [&] {
            eng::Object* button = OnScreen(row.during);
            return button && WhollyVisible(*button);
        },
        1.0))
        << row.during;
    ASSERT_FALSE(over->IntroFinished());
    if (row.keys) Snapshot(run, "level-complete-intro");
    ASSERT_TRUE(Press(run, row.during));
    Press(run, row.during);
    ASSERT_TRUE(screen.Get());
    EXPECT_EQ(screen.Get()->KeyAwardStarted(), row.keys);
    EXPECT_EQ(Coins(), before);
    if (row.keys) {
        run.RunUntil([] { return false; }, 0.35);
        Snapshot(run, "key-award");
    }
    // Every button, pressed while the award or the intro still plays.
    for (const char* button : {"CollectButton", "DoubleButton", "CollectButton"})
        Press(run, button);
    if (!row.keys) {
        EXPECT_EQ(Coins(), before);
        ASSERT_TRUE(run.RunUntil([&] { return screen.Get() && screen.Get()->IntroFinished(); }, 5.0));
        ASSERT_TRUE(run.RunUntil([] { return OnScreen("CollectButton") != nullptr; }, 30.0));
        ASSERT_TRUE(Press(run, "CollectButton"));
        Press(run, "CollectButton");
    }
    ASSERT_TRUE(run.RunUntil([] { return GameRun::Current<StartScreen>() != nullptr; }, 30.0));
    run.RunUntil([] { return false; }, 3.0);
    EXPECT_EQ(Coins(), before + row.multiplier * earnt);
    EXPECT_EQ(ZVGameplay::PrizeManager::GetKeyCount(), keysBefore + (row.keys ? 1 : 0));
    EXPECT_FALSE(ZVCore::AdShowingFlag::IsShowing());
    // Nothing is left in the way of the next battle.
    for (ZVCore::PopUpBase* popup : eng::Object::FindAllOfType<ZVCore::PopUpBase>())
        popup->Close(false);
    run.RunUntil([] { return false; }, 1.0);
    ASSERT_TRUE(Press(run, "StartButton"));
    EXPECT_TRUE(run.RunUntil([] { return GameRun::Current<GameScreen>() != nullptr; }, 2.0));
    StopDrawing();
}

INSTANTIATE_TEST_SUITE_P(Presses, PlayThroughTransitionTest,
                         ::testing::Values(TransitionRow{"DoubleDuringTheIntroStartsTheKeyAwardThenTheVideo",
                                                         true, "DoubleButton", 2},
                                           TransitionRow{"DoubleDuringTheIntroOfAStageWithoutKeysIsIgnored",
                                                         false, "DoubleButton", 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// The reward buttons' handlers in every order a player can make them run: the stage's coins are paid by
// the first press only, the double's extra once, and a collect after a double still waiting for its
// video pays nothing more.
TEST_F(PlayThroughUITest, TheStagesCoinsAreNeverPaidTwice) {
    GameRun run(folder.Path(), nullptr);
    run.WaitForNetwork(false);
    ASSERT_TRUE(run.RunUntil([] {
        return GameRun::Current<StartScreen>() && GameRun::Level() && GameRun::Level()->LevelsBuilt() > 0;
    }));
    ASSERT_TRUE(Press(run, "StartButton"));
    ASSERT_TRUE(run.RunUntil([] { return GameRun::Current<LevelCompleteScreen>() != nullptr; }, 180.0));
    LevelCompleteScreen* over = GameRun::Current<LevelCompleteScreen>();
    const std::int64_t earnt = over->MoneyEarnt();
    ASSERT_GT(earnt, 0);
    const std::int64_t before = Coins();
    using Button = LevelCompleteScreen::ButtonType;
    over->OnButtonSelection(Button::DOUBLE);
    over->OnButtonSelection(Button::DOUBLE);
    EXPECT_EQ(Coins(), before + earnt);
    over->OnButtonSelection(Button::COLLECT);
    EXPECT_EQ(Coins(), before + earnt);
    // The collect went on with the flow: the video's late answer adds nothing.
    over->OnVideoSuccess(Button::DOUBLE, 2);
    over->OnVideoSuccess(Button::DOUBLE, 2);
    run.RunUntil([] { return false; }, 0.5);
    EXPECT_EQ(Coins(), before + earnt);
    ASSERT_TRUE(run.RunUntil([] { return GameRun::Current<StartScreen>() != nullptr; }));

    // The next stage: a watched double pays the extra once and goes on.
    ASSERT_TRUE(Press(run, "StartButton"));
    ASSERT_TRUE(run.RunUntil([] { return GameRun::Current<LevelCompleteScreen>() != nullptr; }, 180.0));
    over = GameRun::Current<LevelCompleteScreen>();
    const std::int64_t second = over->MoneyEarnt();
    const std::int64_t start = Coins();
    over->OnButtonSelection(Button::DOUBLE);
    over->OnVideoSuccess(Button::DOUBLE, 2);
    over->OnVideoSuccess(Button::DOUBLE, 2);
    over->OnButtonSelection(Button::COLLECT);
    EXPECT_EQ(Coins(), start + 2 * second);
    ASSERT_TRUE(run.RunUntil([] { return GameRun::Current<StartScreen>() != nullptr; }));
    EXPECT_EQ(Coins(), start + 2 * second);
}

// The window's own event path in the middle of a battle: it is resized to landscape and back (and to no
// area, as a minimised window may report), and it loses its focus while a press is held. The layout
// follows the new screen, the game holds while the window is away and goes on when it returns, a press
// taken away is no click, and the stage's coins are paid once.
TEST_F(PlayThroughUITest, TheWindowResizedOrLeftMidBattleHoldsAndGoesOn) {
    eng::LogCapture log;
    GameRun run(folder.Path(), nullptr);
    run.WaitForNetwork(false);
    eng::WindowEvents window(run.engine, eng::Device::Profile());
    // One poll of the window, then the frame the host would run (false when it holds).
    const auto poll = [&](std::vector<eng::WindowEvent> events) {
        const bool ran = window.Deliver(events);
        if (ran) run.engine.RunFrame(GameRun::DT);
        return ran;
    };
    const auto pointer = [](eng::WindowEventKind kind, glm::vec2 at) {
        eng::WindowEvent event{kind};
        event.position = at;
        return event;
    };
    const auto resized = [](int width, int height) {
        eng::WindowEvent event{eng::WindowEventKind::Resized};
        event.size = {width, height};
        return event;
    };
    const auto click = [&](eng::Object* button) {
        const glm::vec2 at = CentreOf(button);
        poll({pointer(eng::WindowEventKind::PointerDown, at)});
        poll({pointer(eng::WindowEventKind::PointerUp, at)});
    };
    using Kind = eng::WindowEventKind;
    ASSERT_TRUE(run.RunUntil([] {
        return GameRun::Current<StartScreen>() && GameRun::Level() && GameRun::Level()->LevelsBuilt() > 0;
    }));

    // The start button held when the focus goes: no battle, and the release the window then reports
    // finds nothing to finish.
    const glm::vec2 start = CentreOf(OnScreen("StartButton"));
    poll({pointer(Kind::PointerDown, start)});
    EXPECT_TRUE(poll({{Kind::FocusLost}})) << "the frame that tells the game it lost focus runs";
    EXPECT_FALSE(eng::Input::Get().Held(0)) << "the press was let go";
    EXPECT_FALSE(poll({pointer(Kind::PointerUp, start)})) << "held while away";
    EXPECT_TRUE(poll({{Kind::FocusGained}}));
    run.RunUntil([] { return false; }, 1.0);
    EXPECT_TRUE(GameRun::Current<StartScreen>()) << "a press taken away is no click";
    click(OnScreen("StartButton"));
    ASSERT_TRUE(run.RunUntil([] { return GameRun::Current<GameScreen>() != nullptr; }, 5.0));
    run.RunUntil([] { return false; }, 3.0);

    // Landscape mid-battle: every canvas is refitted, the HUD's title lies on the new screen.
    EXPECT_TRUE(poll({resized(1280, 720)}));
    EXPECT_TRUE(log.Contains("window resized to 1280x720", eng::LogLevel::Info));
    for (eng::Canvas* canvas : eng::Canvas::RootCanvases())
        EXPECT_EQ(canvas->ScreenSize(), glm::vec2(1280.0f, 720.0f)) << canvas->Owner().Name();
    const glm::vec2 title = CentreOf(OnScreen("LevelNumberText"));
    EXPECT_TRUE(title.x > 0.0f && title.x < 1280.0f && title.y > 0.0f && title.y < 720.0f)
        << title.x << ", " << title.y;
    EXPECT_TRUE(poll({resized(0, 0)}));
    EXPECT_TRUE(log.Contains("has no area", eng::LogLevel::Info));
    EXPECT_EQ(eng::Device::Profile().screenWidth, 1280) << "no area keeps the last screen";

    // Away mid-battle with the pointer down: nothing moves until the focus returns.
    TeamsManager* teams = TeamsManager::ExistingInstance();
    ASSERT_TRUE(teams);
    poll({pointer(Kind::PointerDown, {640.0f, 300.0f})});
    EXPECT_TRUE(poll({{Kind::FocusLost}}));
    EXPECT_TRUE(log.Contains("pause(true)", eng::LogLevel::Info)) << "the kit counts it as a pause";
    const std::uint64_t frame = eng::Time::FrameCount();
    const int blue = teams->TeamLivingCount(0);
    const int red = teams->TeamLivingCount(1);
    for (int i = 0; i < 200; ++i)
        EXPECT_FALSE(poll({})) << i;
    EXPECT_EQ(eng::Time::FrameCount(), frame);
    EXPECT_TRUE(poll({{Kind::FocusGained}}));
    EXPECT_TRUE(log.Contains("pause(false)", eng::LogLevel::Info));
    EXPECT_EQ(teams->TeamLivingCount(0), blue);
    EXPECT_EQ(teams->TeamLivingCount(1), red);
    EXPECT_FALSE(eng::Input::Get().Held(0)) << "no press is left stuck down";

    // The battle ends at its own pace and collect, pressed by its landscape rectangle, pays once.
    ASSERT_TRUE(run.RunUntil([] { return GameRun::Current<LevelCompleteScreen>() != nullptr; }, 180.0));
    const std::int64_t earnt = GameRun::Current<LevelCompleteScreen>()->MoneyEarnt();
    ASSERT_TRUE(run.RunUntil(
        [] {
            eng::Object* collect = OnScreen("CollectButton");
            return collect && collect->ActiveInHierarchy();
        },
        30.0));
    ASSERT_TRUE(run.WaitForFightOverIntro());
    const std::int64_t before = Coins();
    click(OnScreen("CollectButton"));
    // Left and resized back while the flow moves on; a stray second press comes after.
    EXPECT_TRUE(poll({{Kind::FocusLost}, resized(720, 1280)}));
    EXPECT_FALSE(poll({}));
    EXPECT_TRUE(poll({{Kind::FocusGained}}));
    ASSERT_TRUE(run.RunUntil([&] { return Coins() != before; }, 5.0));
    click(OnScreen("CollectButton"));
    run.RunUntil([] { return false; }, 1.0);
    EXPECT_EQ(Coins(), before + earnt);
    ASSERT_TRUE(run.RunUntil([] { return GameRun::Current<StartScreen>() != nullptr; }));
    EXPECT_EQ(Coins(), before + earnt);
    for (eng::Canvas* canvas : eng::Canvas::RootCanvases())
        EXPECT_EQ(canvas->ScreenSize(), glm::vec2(720.0f, 1280.0f)) << canvas->Owner().Name();
}

// The main screens in a landscape window: laid out on the screen without overlaps, and kept as pictures
// ("*-landscape.png") next to the portrait ones.
TEST_F(PlayThroughUITest, TheScreensLayOutInALandscapeWindow) {
    GameRun run(folder.Path(), nullptr);
    run.WaitForNetwork(false);
    StartDrawing(run, LANDSCAPE);
    ASSERT_TRUE(run.RunUntil([] {
        return GameRun::Current<StartScreen>() && GameRun::Level() && GameRun::Level()->LevelsBuilt() > 0;
    }));
    run.RunUntil([] { return false; }, 1.0);
    Snapshot(run, "start-landscape");
    ExpectLaidOut(START_PARTS, LANDSCAPE);

    ASSERT_TRUE(Press(run, "StartButton"));
    ASSERT_TRUE(run.RunUntil([] { return GameRun::Current<GameScreen>() != nullptr; }, 5.0));
    run.RunUntil([] { return false; }, 6.0);
    Snapshot(run, "battle-landscape");
    ExpectCastleTitle("Castle 1");
    ExpectLaidOut(HUD_PARTS, LANDSCAPE);

    ASSERT_TRUE(run.RunUntil([] { return GameRun::Current<LevelCompleteScreen>() != nullptr; }, 180.0));
    ASSERT_TRUE(run.RunUntil(
        [] {
            eng::Object* collect = OnScreen("CollectButton");
            return collect && collect->ActiveInHierarchy();
        },
        30.0));
    ASSERT_TRUE(run.WaitForFightOverIntro());
    Snapshot(run, "level-complete-landscape");
    ExpectLaidOut(RESULT_PARTS, LANDSCAPE);
    ASSERT_TRUE(Press(run, "CollectButton"));
    ASSERT_TRUE(run.RunUntil([] { return GameRun::Current<StartScreen>() != nullptr; }));
    run.RunUntil([] { return false; }, 1.0);

    if (eng::Templates::Get("Prefabs/Popups/PopUpSettings")) {
        ASSERT_TRUE(Press(run, "SettingsButton"));
        run.RunUntil([] { return false; }, 1.0);
        Snapshot(run, "settings-popup-landscape");
        PressAnywhere(run, "CloseButton");
        run.RunUntil([] { return false; }, 1.0);
    }
    PopUpFormationUnlocked* popup =
        ZVCore::PopUpBase::ShowPopup<PopUpFormationUnlocked>(PopUpFormationUnlocked::PREFAB_NAME, nullptr);
    ASSERT_TRUE(popup);
    popup->Config("", FormationManager::Instance()->FormationClientIDs().at(1), "Formation.Wedge");
    run.RunUntil([] { return false; }, 1.0);
    Snapshot(run, "formation-popup-landscape");
    ExpectLaidOut({"FormationName", "ClaimButton"}, LANDSCAPE, true);
    StopDrawing();
}

} // namespace

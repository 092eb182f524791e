// The screens' animations in their templates play over time on the virtual clock: each named clip ends
// after its length (not at once), visibly moves its part on the way, comes to rest where it should, and
// raises its animation event once, at a frame inside the clip.
#include "content/templates/ScreenTemplates.hpp"
#include "engine/animation/Animator.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/Object.hpp"
#include "engine/scenes/Templates.hpp"
#include "engine/ui/UIGroup.hpp"
#include "engine/ui/UIImage.hpp"
#include "engine/ui/UIRect.hpp"
#include "game/UI/GameScreens.hpp"
#include "game/UI/HUD.hpp"
#include "kit/ZVCore/UI/UIAnimator.hpp"
#include "kit/ZVGameplay/Cosmetics/PopUpPrizeBox.hpp"
#include "tests/support/CleanStatics.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <ostream>
#include <string>

namespace {

// Every time in these tests moves in steps of one 60 Hz frame, about 0.0167 s, so the 0.02 s
// tolerances below are just wider than a single step.
constexpr double DT = 1.0 / 60.0;

// Gives the first object of that name among the root's rects, so a second part with the same name
// is never reached, and null when there is none.
eng::Object* Part(eng::Object& root, const std::string& name) {
    for (eng::UIRect* rect : root.GetComponentsInChildren<eng::UIRect>(true))
        if (rect->Owner().Name() == name) return &rect->Owner();
    return nullptr;
}

// A missing object reads as -1, which no row rests at. The travel check would still pass, as |-1 -
// 1| = 2, but the rest check then fails instead of the test crashing on a null pointer.
float ScaleOf(eng::Object* object) {
    return object ? object->GetTransform().LocalScale().x : -1.0f;
}

// What a row plays: the animator found in the built screen, the part it reads back, and where that ends.
struct Played {
    ZVCore::UIAnimator* animator = nullptr;
    // Called after every frame while the clip plays. It holds pointers or references into the
    // built screen, so it must not be called once the root is destroyed.
    std::function<float()> probe;
};

// One clip to play. A null event skips the event checks, and rest serves twice: as the expected
// end value and as the point from which the part's travel is measured.
struct ClipRow {
    const char* name;
    const char* screen; // template path
    const char* clip;
    float seconds;
    const char* event; // raised once inside the clip, or none
    float rest;        // the probe's value once the clip has ended
    std::function<Played(eng::Object& root)> find;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the row's name in
// failures instead of its raw bytes.
void PrintTo(const ClipRow& row, std::ostream* out) {
    *out << row.name;
}

// Dereferences without a check, so it suits only rows whose template is the level-complete screen.
LevelCompleteScreen& Complete(eng::Object& root) {
    return *root.GetComponent<LevelCompleteScreen>();
}

Played TitleOf(eng::Object& root) {
    eng::Object* title = Part(root, "Title");
    return {Complete(root).m_animator.Get(), [title] { return ScaleOf(title); }};
}

// The table below keeps c_str() pointers into these strings. They must stay defined above it,
// since objects in one source file are initialised in order of definition, and must not be changed
// afterwards.
const std::string START = GameScreenManager::GetScreenName(GameScreenManager::ScreenID::START_SCREEN);
const std::string GAME = GameScreenManager::GetScreenName(GameScreenManager::ScreenID::GAMEPLAY_SCREEN);
const std::string COMPLETE = GameScreenManager::GetScreenName(GameScreenManager::ScreenID::LEVEL_COMPLETE);

const ClipRow CLIP_ROWS[] = {
    {"StartOut", START.c_str(), StartScreen::ANIM_OUT, 0.4f, nullptr, 0.0f,
     [](eng::Object& root) -> Played {
         // Capturing root by reference refers to the screen object itself, so the probe stays
         // valid after this lambda returns, for as long as the screen lives.
         return {root.GetComponent<StartScreen>()->m_animator.Get(),
                 [&root] { return root.GetComponent<eng::UIGroup>()->Alpha(); }};
     }},
    {"StageIntro", COMPLETE.c_str(), LevelCompleteScreen::ANIM_STAGE_INTRO, 0.7f, "AnimEventTryShowKeyReward",
     1.0f, TitleOf},
    {"LevelWinIntro", COMPLETE.c_str(), LevelCompleteScreen::ANIM_LEVEL_WIN_INTRO, 1.0f,
     "AnimEventTryShowKeyReward", 1.0f, TitleOf},
    {"LevelLostIntro", COMPLETE.c_str(), LevelCompleteScreen::ANIM_LEVEL_LOST_INTRO, 0.7f,
     "AnimEventTryShowKeyReward", 1.0f, TitleOf},
    {"LevelWinOutroFadesToBlack", COMPLETE.c_str(), LevelCompleteScreen::ANIM_LEVEL_WIN_OUTRO, 0.9f,
     "LoadLevelBehindFade", 1.0f,
     [](eng::Object& root) -> Played {
         eng::Object* fade = Part(root, "Fade");
         return {Complete(root).m_animator.Get(),
                 [fade] { return fade->GetComponent<eng::UIImage>()->GetColour().a; }};
     }},
    {"KeyAward", COMPLETE.c_str(), LevelCompleteScreen::ANIM_AWARD_KEY, 0.7f, nullptr, 1.0f,
     [](eng::Object& root) -> Played {
         eng::Object* award = Complete(root).m_keyRewardObject.Get();
         // The row plays its clip straight on the animator, so the object is made active here
         // rather than by the screen's own flow.
         award->SetActive(true);
         return {Complete(root).m_keyRewardAnim.Get(), [award] { return ScaleOf(award); }};
     }},
    {"KeyCellAwardedTurnsGold", COMPLETE.c_str(), ZVGameplay::PrizeBoxKeyCell::ANIM_KEY_AWARDED, 0.6f,
     nullptr, 0.98f,
     [](eng::Object& root) -> Played {
         // Needs at least one key cell. The probe follows only the red channel of the cell's
         // image, which has to settle at 0.98.
         ZVGameplay::PrizeBoxKeyCell* cell = Complete(root).m_keyCells.front().Get();
         return {cell->m_anim.Get(),
                 [cell] { return cell->Owner().GetComponent<eng::UIImage>()->GetColour().r; }};
     }},
    {"BluePulse", GAME.c_str(), TeamCounter::ANIM_PULSE_BLUE, 0.3f, nullptr, 1.0f,
     [](eng::Object& root) -> Played {
         TeamCounter* counter = root.GetComponentInChildren<TeamCounter>(true);
         counter->m_activeObject.Get()->SetActive(true);
         ZVCore::UIAnimator* pulse = counter->m_bluePulseAnimator.Get();
         return {pulse, [pulse] { return ScaleOf(&pulse->Owner()); }};
     }},
    {"RedPulse", GAME.c_str(), TeamCounter::ANIM_PULSE_RED, 0.3f, nullptr, 1.0f,
     [](eng::Object& root) -> Played {
         TeamCounter* counter = root.GetComponentInChildren<TeamCounter>(true);
         counter->m_activeObject.Get()->SetActive(true);
         ZVCore::UIAnimator* pulse = counter->m_redPulseAnimator.Get();
         return {pulse, [pulse] { return ScaleOf(&pulse->Owner()); }};
     }},
};

class ScreenAnimationsTest : public ::testing::TestWithParam<ClipRow> {
protected:
    // Declared before the engine, so it is set up first and torn down only after the engine has
    // gone.
    eng::test::CleanStaticsOnReferencePhone clean;
    eng::Engine engine;
};

TEST_P(ScreenAnimationsTest, PlaysOverItsLengthMovesItsPartAndRaisesItsEventOnce) {
    const ClipRow& row = GetParam();
    content::RegisterScreenTemplates();
    eng::Object* root = eng::Templates::Instantiate(row.screen);
    ASSERT_TRUE(root);
    engine.RunFrame(DT);
    const Played played = row.find(*root);
    ASSERT_TRUE(played.animator);
    double time = 0.0;
    double finishedAt = -1.0;
    int events = 0;
    double eventAt = -1.0;
    // Registered once and left in place for both plays, which is why the count is expected to go
    // from 1 to 2 further down.
    if (row.event)
        played.animator->GetAnimator()->AddEventHandler(row.event, [&] {
            ++events;
            eventAt = time;
        });
    // The callback reads time by reference, and time grows only after RunFrame returns, so an end
    // reached during a frame is stamped with that frame's start. A 0.7 s clip ending in its 42nd
    // frame reads 41/60 = 0.683, still above the 0.68 lower bound.
    ASSERT_TRUE(played.animator->PlayAnimation(row.clip, [&] { finishedAt = time; }));
    float farthest = 0.0f;
    // The 3 s cap lets a clip that never ends drop out of the loop with finishedAt at -1, which
    // the lower bound below then reports.
    while (finishedAt < 0.0 && time < 3.0) {
        engine.RunFrame(DT);
        time += DT;
        // Only frames before the end count, so a part that merely jumps to its final value as the
        // clip finishes earns no travel.
        if (finishedAt < 0.0) farthest = std::max(farthest, std::abs(played.probe() - row.rest));
    }
    EXPECT_GE(finishedAt, row.seconds - 0.02);
    EXPECT_LE(finishedAt, row.seconds + 0.1);
    // On its way the part is visibly away from where it comes to rest.
    EXPECT_GT(farthest, 0.15f);
    EXPECT_NEAR(played.probe(), row.rest, 0.01f);
    if (row.event) {
        EXPECT_EQ(events, 1);
        // Because of the one-frame lag an event raised in the very first frame reads 0 and fails,
        // and one raised in the clip's last frame equals finishedAt and fails the next check.
        EXPECT_GT(eventAt, 0.0);
        EXPECT_LT(eventAt, finishedAt);
    }
    // Played again, it plays again in full.
    finishedAt = -1.0;
    const double again = time;
    ASSERT_TRUE(played.animator->PlayAnimation(row.clip, [&] { finishedAt = time; }));
    // Runs a fixed time, 0.2 s beyond the clip's length, rather than stopping at the end callback,
    // so an event raised twice or late would still be counted.
    while (time < again + row.seconds + 0.2) {
        engine.RunFrame(DT);
        time += DT;
    }
    EXPECT_GE(finishedAt, again + row.seconds - 0.02);
    if (row.event) {
        EXPECT_EQ(events, 2);
    }
    eng::DestroyImmediate(root);
}

// The row names become test name suffixes, so they must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Clips, ScreenAnimationsTest, ::testing::ValuesIn(CLIP_ROWS),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

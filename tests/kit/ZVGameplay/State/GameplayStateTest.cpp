/*
 * Checks the player state that the kit keeps: experience, scores, resources, palettes, indexed
 * lists and stage progress. Most tests use preferences in a scratch folder and compare both what a
 * manager returns and what is stored under its key. The last two run over a key-value store
 * instead, one of them through two runs in a row to show that a value survives. Many of the
 * managers are reached through a static Instance(), so each test has to begin with clean statics.
 */
#include "kit/ZVGameplay/State/Accessor.hpp"
#include "kit/ZVGameplay/State/Experience.hpp"
#include "kit/ZVGameplay/State/GameProgressManager.hpp"
#include "kit/ZVGameplay/State/PlayerPrefsExtension.hpp"
#include "kit/ZVGameplay/State/ResourcesManager.hpp"
#include "kit/ZVGameplay/State/ScoreManager.hpp"
#include "kit/ZVGameplay/State/SimplePaletteManager.hpp"

#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"
#include "engine/storage/Folders.hpp"
#include "engine/storage/Preferences.hpp"
#include "kit/ZVCore/Umbrella/GameCoreAccess.hpp"
#include "kit/ZVGameCore/ProgressManager.hpp"
#include "tests/kit/ZVGameCore/GameCoreRun.hpp"
#include "tests/support/CleanStatics.hpp"
#include "tests/support/ScratchDir.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace ZVGameplay {
namespace {

// Player preferences in a folder of the test's own.
class GameplayStateTest : public ::testing::Test {
protected:
    // The members are already built when this body runs, so the scratch folder exists before it
    // becomes the data directory.
    GameplayStateTest() { eng::Folders::SetDataDir(m_dir.Path()); }
    ~GameplayStateTest() override {
        // Both resets happen in the destructor body, while the scratch folder is still there; the
        // members go only afterwards.
        eng::Preferences::Reset();
        eng::Folders::Reset();
    }

    // Declared first, so it is destroyed last and the folder outlives the engine.
    eng::test::ScratchDir m_dir{"gameplay-state"};
    eng::test::CleanStatics m_clean;
    eng::Engine m_engine;
};

// Builds one level per target with rewards counting up from 10, so a reward tells which entry it
// came from: {100, 300} becomes 100 with reward 10 and 300 with reward 11.
std::shared_ptr<const ExpData> Table(std::vector<int> targets) {
    auto data = std::make_shared<ExpData>();
    int reward = 10;
    for (int target : targets)
        data->levelData.push_back({target, reward++});
    return data;
}

// Runs the same gains in both modes, with a new owner each time so that nothing carries over. 250
// points pass the first target of 100. Accumulative, the total stays 250 and progress is (250 -
// 100) / (300 - 100) = 0.75; restarting, 150 are left and progress is 150 / 300 = 0.5.
TEST_F(GameplayStateTest, ExperienceGainsAtMostOneLevelPerCallAndStaysOnTheTable) {
    for (const bool accumulative : {true, false}) {
        SCOPED_TRACE(accumulative ? "accumulative" : "restarting");
        eng::Object& owner = eng::Object::Create("Xp");
        Experience& xp = owner.AddComponent<Experience>();
        xp.m_xpData = Table({100, 300});
        xp.m_accumulativeXP = accumulative;
        xp.Init(0, 0);
        EXPECT_TRUE(xp.GiveXP(250));
        EXPECT_EQ(xp.Level(), 1);
        EXPECT_EQ(xp.CurrentXP(), accumulative ? 250 : 150);
        EXPECT_FLOAT_EQ(xp.CurrentXPNormalized(), accumulative ? 0.75f : 0.5f);
        // The reward of the second entry, the level now reached, not of the first.
        EXPECT_EQ(xp.GetReward(0), 11);
        // Past the last level the level holds and the normalised value stays finite.
        EXPECT_TRUE(xp.GiveXP(1000));
        EXPECT_EQ(xp.Level(), 1);
        EXPECT_TRUE(std::isfinite(xp.CurrentXPNormalized()));
    }
    // No table at all: nothing levels, nothing divides by zero.
    Experience& empty = eng::Object::Create("Empty").AddComponent<Experience>();
    // Without a table the maximum level is 0 and progress reads as full, 1, so a progress bar
    // still gets a usable number.
    EXPECT_FALSE(empty.GiveXP(50));
    EXPECT_EQ(empty.MaxLevel(), 0);
    EXPECT_FLOAT_EQ(empty.CurrentXPNormalized(), 1.0f);
}

TEST_F(GameplayStateTest, TheExperienceManagerReportsLevelUpsAndProgress) {
    eng::Object& owner = eng::Object::Create("XpManager");
    // The Experience component gets its table and is initialised before the manager is added to
    // the same object.
    owner.AddComponent<Experience>().m_xpData = Table({100, 300, 600});
    owner.GetComponent<Experience>()->Init(0, 0);
    ExperienceManager& manager = owner.AddComponent<ExperienceManager>();
    ASSERT_EQ(ExperienceManager::Instance(), &manager);
    std::vector<std::pair<int, int>> levelUps;
    std::vector<float> progress;
    ExperienceManager::LevelUp.Subscribe(
        [&](int level, int reward) { levelUps.emplace_back(level, reward); });
    ExperienceManager::XPChanged.Subscribe([&](float value) { progress.push_back(value); });
    manager.GiveXP(50);
    manager.GiveXP(150);
    // The first gain stays below 100 and raises no event; the second brings the total to 200 and
    // reaches level 1, whose reward is 11.
    EXPECT_EQ(levelUps, (std::vector<std::pair<int, int>>{{1, 11}}));
    // Both gains end at one half: 50 of 100, then (200 - 100) / (300 - 100). The second value
    // shows that experience is accumulative unless set otherwise.
    EXPECT_EQ(progress, (std::vector<float>{0.5f, 0.5f}));
    EXPECT_EQ(manager.Level(), 1);
    // The maximum is the number of entries in the table, while levels count from 0.
    EXPECT_EQ(manager.MaxLevel(), 3);
    // Not kept between boots unless asked.
    EXPECT_FALSE(eng::Preferences::Store().Has(ExperienceManager::CURRENT_XP));
}

TEST_F(GameplayStateTest, ScoresKeepTheBestPerPlacement) {
    ScoreManager* scores = ScoreManager::Instance();
    ASSERT_NE(scores, nullptr);
    std::vector<int> changes;
    ScoreManager::ScoreChanged.Subscribe([&](int value) { changes.push_back(value); });
    // Updating with no score yet must neither create a best score nor raise an event; the list of
    // changes below starts with 30.
    scores->UpdateScores();
    EXPECT_EQ(scores->BestScore(), 0);
    scores->AddScore(30);
    // Setting the value the score already has raises no event, so 30 appears only once in the
    // list.
    scores->SetScore(30);
    scores->SetScore(45);
    scores->UpdateScores();
    EXPECT_EQ(changes, (std::vector<int>{30, 45}));
    // UpdateScores banks the score and returns it to 0, and that return is not reported as a
    // change.
    EXPECT_EQ(scores->Score(), 0);
    EXPECT_EQ(scores->GetBestScore({}), 45);
    // Pins the stored key itself: if the key changed, bests already saved under it would no longer
    // be found.
    EXPECT_EQ(eng::Preferences::Store().GetInt("bestScoreDetaulf", 0), 45);
    scores->ChangePlacement("arena");
    // A new placement starts with a best of its own; the 45 stays with the default one.
    EXPECT_EQ(scores->BestScore(), 0);
    EXPECT_EQ(scores->GetBestScore(ScoreManager::DEFAULT), 45);
    scores->AddScore(5);
    scores->UpdateScores();
    scores->ChangePlacement(ScoreManager::DEFAULT);
    // The session best is also kept per placement, so the 5 scored in the arena does not replace
    // it.
    EXPECT_EQ(scores->BestSessionScore(), 45);
    EXPECT_EQ(scores->GetBestScore("arena"), 5);
}

TEST_F(GameplayStateTest, ResourcesAreStoredAsDecimalTextAndUnknownIdsChangeNothing) {
    ResourcesManager* resources = ResourcesManager::Instance();
    ASSERT_NE(resources, nullptr);
    // Written before the resource is registered, to show that registering picks up the stored
    // amount instead of starting from 0.
    PlayerPrefsExtension::SetLong("Resource_wood", 100);
    resources->RegisterResource("wood");
    EXPECT_TRUE(resources->Purchase("wood", 30));
    EXPECT_EQ(eng::Preferences::Store().GetString("Resource_wood"), "70");
    EXPECT_EQ(resources->GetResource("wood"), 70);
    // Only 70 are left, so a price of 80 is refused; the next sum shows that nothing was taken.
    EXPECT_FALSE(resources->Purchase("wood", 80));
    resources->Add("wood", 5'000'000'000);
    // 70 plus five billion is beyond a 32-bit integer, so this fails if the amount is narrowed
    // anywhere on its way to the preferences and back.
    EXPECT_EQ(PlayerPrefsExtension::GetLong("Resource_wood", 0), 5'000'000'070);

    eng::LogCapture log;
    resources->RegisterResource("wood");
    // An id that was never registered is refused with an error, reads as 0 and leaves no key
    // behind in the preferences.
    EXPECT_FALSE(resources->Purchase("stone", 1));
    resources->Add("stone", 5);
    EXPECT_EQ(resources->GetResource("stone"), 0);
    EXPECT_FALSE(eng::Preferences::Store().Has("Resource_stone"));
    EXPECT_TRUE(log.Contains("already registered", eng::LogLevel::Error));
    EXPECT_TRUE(log.Contains("unregistered resource stone", eng::LogLevel::Error));
}

TEST_F(GameplayStateTest, PreferenceLongsAndBoolsReadBackAndBadTextReadsZero) {
    EXPECT_EQ(PlayerPrefsExtension::GetLong("missing", 9), 9);
    eng::Preferences::Store().SetString("bad", "abc");
    // The default of 9 is only for a key that is absent. Text that is not wholly a number gives 0,
    // and "12x" is not read as 12.
    EXPECT_EQ(PlayerPrefsExtension::GetLong("bad", 9), 0);
    eng::Preferences::Store().SetString("tail", "12x");
    EXPECT_EQ(PlayerPrefsExtension::GetLong("tail", 9), 0);
    // Close to the lowest 64-bit value, to show that neither the sign nor the digits are lost in
    // the text form.
    PlayerPrefsExtension::SetLong("big", -9'000'000'000'000'000'000);
    EXPECT_EQ(PlayerPrefsExtension::GetLong("big", 0), -9'000'000'000'000'000'000);
    EXPECT_TRUE(PlayerPrefsExtension::GetBool("flag", true));
    PlayerPrefsExtension::SetBool("flag", false);
    // The stored false wins over the default of true.
    EXPECT_FALSE(PlayerPrefsExtension::GetBool("flag", true));
}

TEST_F(GameplayStateTest, PalettesRepeatOverTheLevelsAndNoneGivesNull) {
    SimplePaletteManager* palettes = SimplePaletteManager::Instance();
    ASSERT_NE(palettes, nullptr);
    EXPECT_EQ(palettes->GetPaletteForLevel(3), nullptr);
    palettes->m_palettes = {std::make_shared<SimplePaletteScriptable>(),
                            std::make_shared<SimplePaletteScriptable>()};
    // With two palettes, level 3 gives 3 % 2 = 1. Level -1 also wraps to 1, although the C++
    // remainder of -1 by 2 is -1 and could not be used as an index.
    EXPECT_EQ(palettes->GetPaletteForLevel(3), palettes->m_palettes[1]);
    EXPECT_EQ(palettes->GetPaletteForLevel(-1), palettes->m_palettes[1]);
}

// The class passes itself as a template argument, so it has an Instance() of its own. The index is
// saved under the two key parts joined, "numbers_index_a".
class Numbers final : public Accessor<Numbers, int> {
protected:
    std::string SetIndexSaveKey() override { return "numbers_index"; }
    std::string SetIndexSaveSubKey() override { return "_a"; }
};

TEST_F(GameplayStateTest, AccessorLookupsFollowTheLoopSettings) {
    Numbers* numbers = Numbers::Instance();
    ASSERT_NE(numbers, nullptr);
    // Each element equals its own position, so the value returned shows directly which index was
    // chosen.
    numbers->SetList({0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    const struct {
        bool loop;
        bool clamp;
        int loopLastX;
        std::vector<int> indices;
        std::vector<int> elements;
    } cases[] = {
        {true, false, 3, {10, 11, 12, 13, 2}, {7, 8, 9, 7, 2}},
        {true, false, -1, {10, 11, 12, 13, -3}, {0, 1, 2, 3, 0}},
        {true, false, 0, {10, 25}, {0, 5}},  // would never come back: wraps the list
        {true, false, -7, {13}, {3}},        // likewise
        {true, false, 40, {12}, {2}},        // a span past the list repeats the list
        {false, true, -1, {4, 50}, {4, 9}},  // clamped
        {false, false, -1, {4, 50}, {4, 0}}, // past the end: the default
    };
    for (const auto& c : cases) {
        // All three settings are written for each case, since the one shared instance would
        // otherwise keep those of the case before.
        numbers->m_loop = c.loop;
        numbers->m_clamp = c.clamp;
        numbers->m_loopLastX = c.loopLastX;
        for (size_t i = 0; i < c.indices.size(); ++i)
            EXPECT_EQ(numbers->Get(c.indices[i]), c.elements[i])
                << "loop " << c.loop << " clamp " << c.clamp << " last " << c.loopLastX << " index "
                << c.indices[i];
    }
    numbers->SetList({});
    // An empty list has nothing to clamp or wrap to, so both lookups return the default int
    // instead of indexing.
    EXPECT_EQ(numbers->Get(3), 0);
    EXPECT_EQ(numbers->GetRandom(), 0);
}

TEST_F(GameplayStateTest, TheAccessorIndexPersistsUnderItsKey) {
    Numbers* numbers = Numbers::Instance();
    ASSERT_NE(numbers, nullptr);
    numbers->SetList({5, 6, 7});
    numbers->IncrementIndex(2);
    // The fallback of -1 tells a missing key apart from a stored index.
    EXPECT_EQ(eng::Preferences::Store().GetInt("numbers_index_a", -1), 2);
    EXPECT_EQ(numbers->GetCurrent(), 7);
    numbers->Add(std::vector<int>{8, 9});
    // 5 and 9 are removed and 42, which is not in the list, is ignored, leaving 6, 7 and 8 in
    // their order.
    numbers->Remove(std::vector<int>{5, 9, 42});
    EXPECT_EQ(numbers->GetList(), (std::vector<int>{6, 7, 8}));
}

class BucketNumbers final : public Accessor<BucketNumbers, int> {
protected:
    // Borrows a key that the gameplay bucket defines, because this accessor keeps its index in
    // save data and not in the preferences.
    std::string SetIndexSaveKey() override {
        return std::string(BucketGameplaySubmodule::PRIZE_BOX_CURRENT_INDEX);
    }
    bool UseBuckets() override { return true; }
};

TEST(AccessorBucketsTest, AnAccessorAskingForBucketsKeepsItsIndexInSaveData) {
    // Declared outside the inner block, so it is all that the two runs share: the first ends with
    // the block, and the second must read the index 2 back from here.
    eng::KeyValueStore store;
    {
        ZVGameCore::test::GameCoreRun run(store);
        BucketNumbers* numbers = BucketNumbers::Instance();
        ASSERT_NE(numbers, nullptr);
        numbers->SetList({1, 2, 3});
        numbers->SetIndex(2);
        EXPECT_EQ(run.Core().GetInt(BucketGameplaySubmodule::PRIZE_BOX_CURRENT_INDEX, -1), 2);
    }
    ZVGameCore::test::GameCoreRun run(store);
    BucketNumbers* numbers = BucketNumbers::Instance();
    ASSERT_NE(numbers, nullptr);
    EXPECT_EQ(numbers->GetIndex(0), 2);
}

TEST(GameProgressFacadeTest, TheFacadeForwardsToTheProgressManager) {
    eng::KeyValueStore store;
    ZVGameCore::test::GameCoreRun run(store);
    // No progress manager has been provided yet, and the facade answers 0 instead of failing.
    EXPECT_EQ(GameProgressManager::CurrentLevel(), 0);
    ZVGameCore::ProgressManager progress;
    ZVCore::Umbrella::InitialiseGameCoreUmbrella(nullptr, &progress, nullptr);
    GameProgressManager* facade = GameProgressManager::Instance();
    ASSERT_NE(facade, nullptr);
    facade->OverrideLevel(3);
    facade->StartStage();
    // The level has two stages: the first completion returns false and only advances the stage;
    // the second returns true, moves level 3 to 4 and puts the stage back to 0.
    EXPECT_FALSE(facade->CompleteStage(2, -1));
    EXPECT_TRUE(facade->CompleteStage(2, -1));
    EXPECT_EQ(GameProgressManager::CurrentLevel(), 4);
    EXPECT_EQ(GameProgressManager::CurrentStage(), 0);
    facade->FailStage();
    facade->OverrideStage(1);
    // Read from the manager itself and not through the facade, to show that the facade keeps no
    // stage of its own.
    EXPECT_EQ(progress.CurrentStage(), 1);
}

} // namespace
} // namespace ZVGameplay

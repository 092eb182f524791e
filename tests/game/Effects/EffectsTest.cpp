/*
 * Checks which sounds and small effects the game's events set off. Audio tests build an
 * AudioManager over the game's sound list, raise gameplay or upgrade events and read the engine's
 * play log, where clips are recognised by the start of their names. Most other tests set component
 * fields directly and step the engine by known times, covering the footstep cap, the dust pool's
 * return delay, idle poses and rotation. The play log keeps growing until it is cleared, so counts
 * include earlier sounds of the same test.
 */
#include "content/audio/GameSounds.hpp"
#include "content/effects/EffectTemplates.hpp"
#include "engine/audio/AudioClip.hpp"
#include "engine/audio/AudioSource.hpp"
#include "engine/audio/AudioSystem.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"
#include "game/Effects/EffectComponents.hpp"
#include "game/Effects/FootStepPlayer.hpp"
#include "game/Effects/SFXListener.hpp"
#include "game/Gameplay/GameManager.hpp"
#include "game/Gameplay/GameplayEvents.hpp"
#include "game/Gameplay/ProjectUpgradeManager.hpp"
#include "game/Gameplay/TeamsManager.hpp"
#include "kit/ZVAudio/AudioManager.hpp"
#include "kit/ZVAudio/Interface/AudioInterface.hpp"
#include "kit/ZVAudio/Interface/DefaultAudioContent.hpp"
#include "kit/ZVCore/Umbrella/Umbrella.hpp"
#include "kit/ZVCore/Zorvel/Zorvel.hpp"
#include "kit/ZVGameplay/Upgrades/UpgradeManager.hpp"
#include "kit/ZVGameplay/Utils/Pool.hpp"
#include "tests/game/GameSaveData.hpp"
#include "tests/support/CleanStatics.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

using ZVAudio::AudioSoundList;

constexpr double DT = 1.0 / 60.0;

// The audio area over the game's sound list (or a changed copy of it).
void StartGameAudio(ZVAudio::AudioManager& audio,
                    std::shared_ptr<const AudioSoundList> sounds = content::GameSoundList()) {
    // The delegate sits on an engine object, so an engine must exist before this is called.
    auto& delegate = eng::Object::Create("AudioInterface").AddComponent<ZVAudio::Interface::AudioInterface>();
    // Content is applied before Initialise, which receives the delegate already filled.
    ZVAudio::Interface::ApplyDefaultAudioContent(delegate, std::move(sounds));
    audio.Initialise(&delegate);
    ZVCore::Umbrella::InitialiseAudioUmbrella(&audio);
    // Drops whatever start-up may have logged, so a test counts only the sounds it causes.
    eng::AudioSystem::ClearPlayLog();
}

// Returns the logged clips whose names begin with the prefix, in log order. "SoldiersCharge"
// therefore matches the cry of any army size, and an empty prefix matches every clip, which is how
// tests check for complete silence.
std::vector<std::string> Played(const std::string& prefix) {
    std::vector<std::string> clips;
    for (const eng::AudioPlayRecord& record : eng::AudioSystem::PlayLog())
        if (record.clip.rfind(prefix, 0) == 0) clips.push_back(record.clip);
    return clips;
}

// Holds a clean set of statics, an engine and an audio manager for each test. Audio isn't started
// by the fixture: a test calls StartAudio itself, optionally with its own sound list.
class EffectsTest : public ::testing::Test {
protected:
    void StartAudio(std::shared_ptr<const AudioSoundList> sounds = content::GameSoundList()) {
        StartGameAudio(m_audio, std::move(sounds));
    }
    SFXListener& Listener() {
        auto& listener = eng::Object::Create("SFXListener").AddComponent<SFXListener>();
        // Lower bounds of the army sizes, set here so that the expected sizes in the tests don't
        // depend on the component's defaults.
        listener.m_smallTeamNum = 5;
        listener.m_medTeamNum = 10;
        listener.m_largeTeamNum = 20;
        listener.m_xLargeTeamNum = 30;
        return listener;
    }
    // Makes the army size upgrade carry the given number as its initial value. The first call in a
    // test registers the upgrade and later calls update it, so one test can go through several
    // sizes.
    static void ArmyOf(int soldiers) {
        auto settings = std::make_shared<ZVGameplay::UpgradeManager::UpgradeSettings>();
        settings->value = std::make_shared<ZVGameplay::UpgradeManager::UpgradeSettings::Value>();
        settings->value->initialValue = static_cast<float>(soldiers);
        if (ZVGameplay::UpgradeManager::IsRegistered(ProjectUpgradeManager::ARMY_SIZE))
            ZVGameplay::UpgradeManager::UpdateUpgrade(ProjectUpgradeManager::ARMY_SIZE, settings);
        else
            ZVGameplay::UpgradeManager::Register(ProjectUpgradeManager::ARMY_SIZE, settings, false);
    }

    // Declared before the engine and the audio manager, so the statics are in order before those
    // are built and are handled only after they are destroyed.
    eng::test::CleanStaticsOnReferencePhone clean;
    eng::Engine engine;
    ZVAudio::AudioManager m_audio;
};

// Every entry has a clip of its own, so the window's sound tells the entries apart.
TEST_F(EffectsTest, EverySoundEntryHasItsOwnClip) {
    // Keeps the list alive while s and the pointer vectors below refer into it.
    const auto list = content::GameSoundList();
    const AudioSoundList& s = *list;
    // Written out by hand, so a new entry in the sound list is covered only once it is added here
    // or to the lists below.
    const std::vector<const ZVAudio::AudioClipReference*> ones{&s.BattleStartSound,
                                                               &s.BattleEndSound,
                                                               &s.FlagLower,
                                                               &s.FlagRaise,
                                                               &s.PortcullisRaise,
                                                               &s.UpgradeWeapon,
                                                               &s.UnableToUpgrade,
                                                               &s.FormationChange,
                                                               &s.FormationUnlocked,
                                                               &s.OfflineEarnings,
                                                               &s.HapticsOn,
                                                               &s.HapticsOff,
                                                               &s.NewWeapon,
                                                               &s.SettingsClose,
                                                               &s.SettingsOpen,
                                                               &s.LevelFail,
                                                               &s.LevelWin,
                                                               &s.WinningsCollect,
                                                               &s.WinningsCollectDouble,
                                                               &s.ChestOpen,
                                                               &s.RewardedKey,
                                                               &s.RewardedCash,
                                                               &s.RewardedFormation,
                                                               &s.RewardedTopPrize,
                                                               &s.UpgradeButton,
                                                               &s.Talk,
                                                               &s.NewRecord};
    const std::vector<const AudioSoundList::Sounds*> lists{&s.KingTauntsStart,
                                                           &s.KingTauntsLoss,
                                                           &s.KingJumpOffSounds,
                                                           &s.KingSplatSounds,
                                                           &s.CavalryGallopGrass,
                                                           &s.CavalryGallopSnow,
                                                           &s.CavalryGallopSand,
                                                           &s.SoldiersCelebrateIndividual,
                                                           &s.SoldiersCelebrateSmall,
                                                           &s.SoldiersCelebrateMedium,
                                                           &s.SoldiersCelebrateLarge,
                                                           &s.SoldiersCelebrateXLarge,
                                                           &s.SoldiersChargeSmall,
                                                           &s.SoldiersChargeMedium,
                                                           &s.SoldiersChargeLarge,
                                                           &s.SoldiersChargeXLarge,
                                                           &s.SoldierDeaths,
                                                           &s.SoldierFootsteps,
                                                           &s.CameraTransitions,
                                                           &s.UpgradeArmyEffects,
                                                           &s.SlowMotionEffects,
                                                           &s.ArrowLetLoose,
                                                           &s.ArrowImpact};
    // A set keeps each clip pointer once, so two entries that share a clip leave it smaller than
    // the number of entries counted.
    std::set<const eng::AudioClip*> clips;
    std::size_t count = 0;
    for (const auto* one : ones) {
        ASSERT_TRUE(one->audioClip);
        clips.insert(one->audioClip.get());
        ++count;
    }
    for (const auto* many : lists) {
        // An empty list would add nothing to either side of the final comparison and pass
        // unnoticed.
        ASSERT_FALSE(many->empty());
        for (const auto& one : *many) {
            ASSERT_TRUE(one.audioClip);
            clips.insert(one.audioClip.get());
            ++count;
        }
    }
    EXPECT_EQ(clips.size(), count);
}

TEST_F(EffectsTest, TheChargeCryFollowsTheArmySize) {
    // Chosen around the listener's bounds of 5, 10, 20 and 30: 4 is below the smallest and stays
    // silent, 10 is already medium, 19 is still medium, and 30 is already extra large.
    const struct {
        int army;
        const char* cry; // "" for none
    } cases[] = {
        {4, ""}, {10, "SoldiersChargeMedium"}, {19, "SoldiersChargeMedium"}, {30, "SoldiersChargeXLarge"}};
    StartAudio();
    Listener();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.army);
        ArmyOf(c.army);
        // The effects channel plays one cry at a time: let the last one end.
        engine.RunFor(2.0, 0.1);
        // Cleared after the wait and before the event, so the counts below belong to this army
        // size alone.
        eng::AudioSystem::ClearPlayLog();
        GameplayEvents::BattleStart.Raise();
        EXPECT_EQ(Played("BattleStartSound").size(), 1u);
        // The shared prefix catches a cry of the wrong size too, so the single match is also the
        // only charge cry played.
        const std::vector<std::string> cries = Played("SoldiersCharge");
        if (*c.cry == '\0') {
            EXPECT_TRUE(cries.empty());
        } else {
            ASSERT_EQ(cries.size(), 1u);
            EXPECT_EQ(cries[0].rfind(c.cry, 0), 0u) << cries[0];
        }
    }
}

TEST_F(EffectsTest, TeamSizesAndAFewSurvivorsCelebrateAlone) {
    StartAudio();
    SFXListener& listener = Listener();
    // Sizes count the bounds reached: 4 reaches none of 5, 10, 20 and 30, 5 reaches one, 20
    // reaches three and 31 reaches all four.
    EXPECT_EQ(listener.GetTeamSize(4), 0);
    EXPECT_EQ(listener.GetTeamSize(5), 1);
    EXPECT_EQ(listener.GetTeamSize(20), 3);
    EXPECT_EQ(listener.GetTeamSize(31), 4);
    // No units were created in this test, so the celebration falls to the individual sound and not
    // to a crowd.
    GameplayEvents::RoundOver.Raise(true);
    EXPECT_EQ(Played("SoldiersCelebrateIndividual").size(), 1u);
    GameplayEvents::FinalBlow.Raise();
    GameplayEvents::UpgradeZoomInStart.Raise();
    EXPECT_EQ(Played("BattleEndSound").size(), 1u);
    EXPECT_EQ(Played("NewWeapon").size(), 1u);
    ZVGameplay::UpgradeManager::UpgradeUpgraded.Raise(ProjectUpgradeManager::OFFLINE_EARNINGS);
    // An upgrade name the listener doesn't know must not add a second OfflineEarnings sound.
    ZVGameplay::UpgradeManager::UpgradeUpgraded.Raise("Upgrade.Unknown");
    EXPECT_EQ(Played("OfflineEarnings").size(), 1u);
    // Gone with its object: no more sounds.
    eng::Destroy(&listener.Owner());
    // A frame runs before the event is raised again, so that the destruction has taken effect.
    engine.RunFrame(DT);
    eng::AudioSystem::ClearPlayLog();
    GameplayEvents::FinalBlow.Raise();
    EXPECT_TRUE(Played("").empty());
}

// A sound list without an entry plays silence and says so once in the log.
TEST_F(EffectsTest, AMissingSoundEntryIsSilentWithALogLine) {
    // A copy, because the game's list is shared and const; the other entries stay as they are.
    auto sounds = std::make_shared<AudioSoundList>(*content::GameSoundList());
    // The two kinds of missing sound: a single entry without a clip here, and a list without any
    // entries below.
    sounds->BattleEndSound = {};
    sounds->SoldiersCelebrateIndividual.clear();
    StartAudio(sounds);
    Listener();
    std::vector<std::string> lines;
    // The previous sink is kept because the new one captures the local vector by reference and
    // must not stay installed after the test.
    const eng::LogSink previous = eng::SetLogSink(
        [&](eng::LogLevel, std::string_view, std::string_view message) { lines.emplace_back(message); });
    GameplayEvents::FinalBlow.Raise();
    GameplayEvents::FinalBlow.Raise();
    GameplayEvents::RoundOver.Raise(false);
    // Restored before the assertions, since a failed ASSERT returns at once and would leave the
    // sink pointing at a dead vector.
    eng::SetLogSink(previous);
    EXPECT_TRUE(Played("").empty());
    // Three events but two lines: the second FinalBlow finds its missing entry already reported.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("BattleEndSound"), std::string::npos);
    EXPECT_NE(lines[1].find("SoldiersCelebrateIndividual"), std::string::npos);
}

// Four soldiers step in the same frame with a cap of 3 per 0.5 s. The cap counts across all
// players, for one step each would stay within a cap kept per soldier.
TEST_F(EffectsTest, FootstepsShareOneCapPerTimeFrame) {
    StartAudio();
    std::vector<FootStepPlayer*> players;
    for (int i = 0; i < 4; ++i) {
        eng::Object& soldier = eng::Object::Create("Soldier" + std::to_string(i));
        auto& player = soldier.AddComponent<FootStepPlayer>();
        // Each soldier has an audio source of its own, so it is the cap and not a busy source that
        // silences the fourth step.
        player.m_footStepSource = &soldier.AddComponent<eng::AudioSource>();
        player.m_maxNumFootSteps = 3;
        player.m_timeframe = 0.5f;
        players.push_back(&player);
    }
    // Lets the new components start before they receive animation events.
    engine.RunFrame(DT);
    for (FootStepPlayer* player : players)
        player->OnAnimationEvent(FootStepPlayer::FOOTSTEP_EVENT);
    EXPECT_EQ(Played("SoldierFootsteps").size(), 3u);
    EXPECT_EQ(eng::AudioSystem::PlayLog().back().group, "SFX");
    // Any other animation event must not sound; the log isn't cleared, so a wrong step here would
    // show in the last count.
    players[0]->OnAnimationEvent("SomethingElse");
    // 0.6 s is longer than the 0.5 s time frame, so the cap has room again.
    engine.RunFor(0.6, DT);
    players[3]->TryPlayFootStep();
    // The three steps from the first time frame plus this one.
    EXPECT_EQ(Played("SoldierFootsteps").size(), 4u);
}

TEST_F(EffectsTest, DustGoesBackToThePoolFourSecondsAfterEachUse) {
    content::RegisterEffectTemplates();
    eng::Object& gameObject = eng::Object::Create("GameManager");
    // Inactive while it is put together, so the dust prefab is set by the time the manager becomes
    // active and the pool is needed.
    gameObject.SetActive(false);
    gameObject.AddComponent<GameManager>().m_dustPrefab =
        eng::Template::FromPath(content::DUST_EFFECT_TEMPLATE);
    gameObject.SetActive(true);
    ZVGameplay::Pool* pool = GameManager::ExistingInstance()->DustPool();
    ASSERT_NE(pool, nullptr);
    // The pool is filled ahead of use, so the counts below can be given relative to its full size.
    ASSERT_EQ(pool->IdleCount(), GameManager::DUST_POOL_SIZE);
    // A second round checks that the delay starts afresh when an effect is used again, not only on
    // its first use.
    for (int use = 0; use < 2; ++use) {
        SCOPED_TRACE(use);
        eng::Object* dust = GameManager::GetDustEffect();
        ASSERT_NE(dust, nullptr);
        EXPECT_EQ(pool->IdleCount(), GameManager::DUST_POOL_SIZE - 1);
        // The two runs bracket the 4 s delay: the dust is still active after 3.9 s and is back in
        // the pool after 4.1 s.
        engine.RunFor(3.9, 0.1);
        EXPECT_TRUE(dust->ActiveSelf());
        engine.RunFor(0.2, 0.1);
        EXPECT_FALSE(dust->ActiveSelf());
        EXPECT_EQ(pool->IdleCount(), GameManager::DUST_POOL_SIZE);
    }
}

TEST_F(EffectsTest, IdlePosesMapOntoTheBlendRange) {
    // The expected blend is the pose divided by 5: pose 5 gives 1, pose 0 gives 0 and pose 3 gives
    // 0.6.
    for (const auto& [pose, blend] : {std::pair{5, 1.0f}, std::pair{0, 0.0f}, std::pair{3, 0.6f}}) {
        eng::Object& object = eng::Object::Create("Idle");
        object.SetActive(false);
        auto& idle = object.AddComponent<PlayRandomIdleAnims>();
        // A sequence of one pose leaves nothing to chance. It is set while the object is inactive,
        // so it is in place when the component starts.
        idle.m_idleSequence = {pose};
        object.SetActive(true);
        engine.RunFrame(DT);
        EXPECT_FLOAT_EQ(idle.Target(), blend);
        // After one frame the blend has only begun: at most 0.5 / 60, about 0.0083, plus a little
        // for rounding.
        EXPECT_LE(idle.Interpolator(), 0.5f * static_cast<float>(DT) + 1e-6f);
    }
}

TEST_F(EffectsTest, RotateSpinsAboutItsAxis) {
    eng::Object& object = eng::Object::Create("Spinner");
    object.AddComponent<Rotate>().m_speed = 90.0f;
    // A frame of zero length lets the component start without adding any rotation.
    engine.RunFrame(0.0);
    // Ten frames of 0.05 s make 0.5 s, and at 90 degrees a second that is 45 degrees.
    engine.RunFrames(10, 0.05);
    EXPECT_NEAR(object.GetTransform().EulerAngles().y, 45.0f, 1e-2f);
}

// The weapon purchase sounds only for a tier whose zoom-in already ran (the zoom-in plays NewWeapon).
TEST(SFXListenerWeaponTest, TheWeaponSoundWaitsForItsTiersZoomIn) {
    // Stands outside the fixture because it needs saved game data, which supplies the
    // ProjectUpgradeManager used below. It is declared before the audio manager and so outlives
    // it.
    game::test::GameSaveData save;
    ZVAudio::AudioManager audio;
    StartGameAudio(audio);
    eng::Object::Create("SFXListener").AddComponent<SFXListener>();
    // The tier is read and not assumed, as the list written below must hold the level the listener
    // will look for.
    const int tier = ProjectUpgradeManager::Instance()->GetWeaponLevel();
    ZVGameplay::UpgradeManager::UpgradeUpgraded.Raise(ProjectUpgradeManager::WEAPON);
    EXPECT_TRUE(Played("UpgradeWeapon").empty());
    // Marks this tier's zoom-in as already run; the same upgrade event that was silent above now
    // sounds.
    ZVCore::Zorvel::SetList<std::int32_t>(TeamsManager::UPGRADE_ZOOM_IN_KEY, {tier});
    ZVGameplay::UpgradeManager::UpgradeUpgraded.Raise(ProjectUpgradeManager::WEAPON);
    EXPECT_EQ(Played("UpgradeWeapon").size(), 1u);
    // The army upgrade needs no such mark and sounds at once.
    ZVGameplay::UpgradeManager::UpgradeUpgraded.Raise(ProjectUpgradeManager::ARMY_SIZE);
    EXPECT_EQ(Played("UpgradeArmyEffects").size(), 1u);
}

} // namespace

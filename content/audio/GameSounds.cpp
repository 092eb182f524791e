/*
 * Builds the game's sound list out of synthesised clips, so no audio files are loaded here. Small
 * helpers turn a few numbers into a tone, a frequency sweep or a noise burst and pair the clip
 * with a playback volume; others call them repeatedly to make numbered variants of one sound.
 * GameSoundList then fills the list field by field and hands it out as read-only. Clip names are
 * typed by hand next to each field, so a renamed or added field needs its string kept in step.
 */
#include "content/audio/GameSounds.hpp"

#include "engine/audio/ClipSynth.hpp"

#include <string>

namespace content {
namespace {

using ZVAudio::AudioClipReference;
using Sounds = ZVAudio::AudioSoundList::Sounds;

// Only the three fields set here differ from the ToneSpec defaults. The volume is not baked into
// the samples; it travels beside the clip in the reference.
AudioClipReference Tone(std::string name, float frequency, double seconds,
                        eng::Waveform waveform = eng::Waveform::Sine, float volume = 1.0f) {
    eng::ToneSpec spec;
    spec.frequency = frequency;
    spec.seconds = seconds;
    spec.waveform = waveform;
    return {eng::GenerateTone(std::move(name), spec), volume};
}

// The direction follows from the arguments: a `from` below `to` rises, the reverse falls.
AudioClipReference Sweep(std::string name, float from, float to, double seconds,
                         eng::Waveform waveform = eng::Waveform::Triangle, float volume = 1.0f) {
    eng::SweepSpec spec;
    spec.fromFrequency = from;
    spec.toFrequency = to;
    spec.seconds = seconds;
    spec.waveform = waveform;
    // This amplitude is the same for all sweeps and goes into the generated clip, apart from the
    // volume in the reference. Tone and Noise leave theirs at the spec's default.
    spec.amplitude = 0.4f;
    return {eng::GenerateSweep(std::move(name), spec), volume};
}

// The seed is passed in instead of drawn at random, so a sound asks for the same noise on every
// run.
AudioClipReference Noise(std::string name, double seconds, double decay, std::uint32_t seed,
                         float volume = 1.0f) {
    eng::NoiseSpec spec;
    spec.seconds = seconds;
    spec.decaySeconds = decay;
    spec.seed = seed;
    return {eng::GenerateNoiseBurst(std::move(name), spec), volume};
}

// `count` variants of one kind of sound, each a little higher than the last.
template <class Make> Sounds Variants(const std::string& name, int count, Make make) {
    // `make` receives the clip name, numbered from 1, and the index, counted from 0, and decides
    // what the index changes. Cries raises the starting frequency, SoldierDeaths and
    // SlowMotionEffects lower it, and Bursts changes only the seed. A count of zero gives an empty
    // list.
    Sounds sounds;
    for (int i = 0; i < count; ++i)
        sounds.push_back(make(name + "_" + std::to_string(i + 1), i));
    return sounds;
}

// Only the start moves between variants; the end stays at one and a half times the base. Base 180
// with three variants gives 180, 200 and 220, all rising to 270. The climb shrinks by 20 each
// time, so with base 140, ending at 210, a fifth variant would start at 220 and fall instead.
Sounds Cries(const std::string& name, int count, float base, double seconds) {
    // Capturing by reference is fine because Variants calls the lambda before it returns and does
    // not keep it.
    return Variants(name, count, [&](std::string clip, int i) {
        return Sweep(std::move(clip), base + 20.0f * static_cast<float>(i), base * 1.5f, seconds,
                     eng::Waveform::Saw, 0.7f);
    });
}

// Variant i uses seed + i, so the variants differ in their noise but share length, decay and
// volume. Base seeds in this list are 10 apart; more than ten variants would run into the seeds of
// the next sound.
Sounds Bursts(const std::string& name, int count, double seconds, double decay, std::uint32_t seed,
              float volume = 1.0f) {
    return Variants(name, count, [&](std::string clip, int i) {
        return Noise(std::move(clip), seconds, decay, seed + static_cast<std::uint32_t>(i), volume);
    });
}

} // namespace

// Every call builds a new list and runs all the generators again, so code that wants to share one
// list should keep the returned pointer.
std::shared_ptr<const ZVAudio::AudioSoundList> GameSoundList() {
    auto list = std::make_shared<ZVAudio::AudioSoundList>();
    ZVAudio::AudioSoundList& s = *list;
    using W = eng::Waveform;

    s.BattleStartSound = Sweep("BattleStartSound", 220.0f, 660.0f, 0.8, W::Square, 0.6f);
    s.BattleEndSound = Sweep("BattleEndSound", 660.0f, 165.0f, 1.0, W::Square, 0.6f);
    s.KingTauntsStart = Cries("KingTauntsStart", 3, 180.0f, 0.7);
    s.KingTauntsLoss = Cries("KingTauntsLoss", 2, 140.0f, 0.7);
    s.KingJumpOffSounds = Cries("KingJumpOffSounds", 2, 260.0f, 0.5);
    s.KingSplatSounds = Bursts("KingSplatSounds", 2, 0.3, 0.08, 11);
    s.CavalryGallopGrass = Bursts("CavalryGallopGrass", 2, 0.12, 0.03, 21, 0.5f);
    s.CavalryGallopSnow = Bursts("CavalryGallopSnow", 2, 0.14, 0.05, 31, 0.4f);
    s.CavalryGallopSand = Bursts("CavalryGallopSand", 2, 0.10, 0.02, 41, 0.5f);
    // From individual to extra large, each step adds 20 to the base frequency and 0.2 s to the
    // length. The charges below grow longer by the same 0.2 s but drop by 10 per step.
    s.SoldiersCelebrateIndividual = Cries("SoldiersCelebrateIndividual", 2, 300.0f, 0.5);
    s.SoldiersCelebrateSmall = Cries("SoldiersCelebrateSmall", 2, 320.0f, 0.7);
    s.SoldiersCelebrateMedium = Cries("SoldiersCelebrateMedium", 2, 340.0f, 0.9);
    s.SoldiersCelebrateLarge = Cries("SoldiersCelebrateLarge", 2, 360.0f, 1.1);
    s.SoldiersCelebrateXLarge = Cries("SoldiersCelebrateXLarge", 2, 380.0f, 1.3);
    s.SoldiersChargeSmall = Cries("SoldiersChargeSmall", 2, 200.0f, 0.7);
    s.SoldiersChargeMedium = Cries("SoldiersChargeMedium", 2, 190.0f, 0.9);
    s.SoldiersChargeLarge = Cries("SoldiersChargeLarge", 2, 180.0f, 1.1);
    s.SoldiersChargeXLarge = Cries("SoldiersChargeXLarge", 2, 170.0f, 1.3);
    // Written out because Cries can only rise: these start at 500, 460 and 420 and all fall to
    // 120.
    s.SoldierDeaths = Variants("SoldierDeaths", 3, [](std::string clip, int i) {
        return Sweep(std::move(clip), 500.0f - 40.0f * static_cast<float>(i), 120.0f, 0.35, W::Saw, 0.5f);
    });
    s.SoldierFootsteps = Bursts("SoldierFootsteps", 4, 0.06, 0.015, 51, 0.3f);
    // Lowering and raising are the same sweep run in opposite directions, so change the two
    // together.
    s.FlagLower = Sweep("FlagLower", 500.0f, 250.0f, 0.6);
    s.FlagRaise = Sweep("FlagRaise", 250.0f, 500.0f, 0.6);
    s.PortcullisRaise = Noise("PortcullisRaise", 1.2, 0.0, 61, 0.4f);
    s.CameraTransitions = Variants("CameraTransitions", 2, [](std::string clip, int i) {
        return Sweep(std::move(clip), 300.0f + 100.0f * static_cast<float>(i), 900.0f, 0.4, W::Sine, 0.4f);
    });
    s.UpgradeArmyEffects = Variants("UpgradeArmyEffects", 2, [](std::string clip, int i) {
        return Sweep(std::move(clip), 400.0f + 50.0f * static_cast<float>(i), 1200.0f, 0.3, W::Triangle);
    });
    // The two variants start at 800 and 700 and both sink to 100.
    s.SlowMotionEffects = Variants("SlowMotionEffects", 2, [](std::string clip, int i) {
        return Sweep(std::move(clip), 800.0f - 100.0f * static_cast<float>(i), 100.0f, 0.9, W::Sine, 0.5f);
    });
    s.UpgradeWeapon = Tone("UpgradeWeapon", 990.0f, 0.2, W::Square, 0.5f);
    s.UnableToUpgrade = Tone("UnableToUpgrade", 150.0f, 0.25, W::Square, 0.5f);
    s.FormationChange = Tone("FormationChange", 700.0f, 0.12, W::Triangle);
    s.FormationUnlocked = Sweep("FormationUnlocked", 500.0f, 1500.0f, 0.5);
    s.OfflineEarnings = Sweep("OfflineEarnings", 800.0f, 1600.0f, 0.4, W::Sine);
    // On is exactly twice the frequency of off, one octave higher, with the same length.
    s.HapticsOn = Tone("HapticsOn", 1100.0f, 0.06);
    s.HapticsOff = Tone("HapticsOff", 550.0f, 0.06);
    s.NewWeapon = Sweep("NewWeapon", 300.0f, 1800.0f, 0.7, W::Saw, 0.6f);
    s.SettingsClose = Tone("SettingsClose", 440.0f, 0.08, W::Triangle);
    s.SettingsOpen = Tone("SettingsOpen", 660.0f, 0.08, W::Triangle);
    // Fail and win start at the same 400 and last equally long; one drops two octaves to 100, the
    // other climbs two octaves to 1600.
    s.LevelFail = Sweep("LevelFail", 400.0f, 100.0f, 1.2, W::Square, 0.5f);
    s.LevelWin = Sweep("LevelWin", 400.0f, 1600.0f, 1.2, W::Square, 0.5f);
    s.WinningsCollect = Tone("WinningsCollect", 1320.0f, 0.3, W::Sine);
    s.WinningsCollectDouble = Tone("WinningsCollectDouble", 1760.0f, 0.4, W::Sine);
    s.ChestOpen = Noise("ChestOpen", 0.5, 0.2, 71, 0.5f);
    s.RewardedKey = Tone("RewardedKey", 2000.0f, 0.15);
    s.RewardedCash = Tone("RewardedCash", 1500.0f, 0.25, W::Triangle);
    s.RewardedFormation = Sweep("RewardedFormation", 600.0f, 1200.0f, 0.5, W::Sine);
    s.RewardedTopPrize = Sweep("RewardedTopPrize", 400.0f, 2000.0f, 0.9, W::Square, 0.6f);
    // The starts are 1200 and 1400, both falling to 300 within 0.15 s.
    s.ArrowLetLoose = Variants("ArrowLetLoose", 2, [](std::string clip, int i) {
        return Sweep(std::move(clip), 1200.0f + 200.0f * static_cast<float>(i), 300.0f, 0.15, W::Sine, 0.5f);
    });
    s.ArrowImpact = Bursts("ArrowImpact", 2, 0.08, 0.02, 81, 0.6f);

    s.UpgradeButton = Tone("UpgradeButton", 880.0f, 0.1, W::Square, 0.5f);
    s.Talk = Tone("Talk", 600.0f, 0.03, W::Square, 0.4f);
    s.NewRecord = Sweep("NewRecord", 700.0f, 1400.0f, 0.6, W::Triangle);
    s.PrizeBoxTopReward = Sweep("PrizeBoxTopReward", 500.0f, 2200.0f, 0.8, W::Square, 0.6f);
    s.PrizeBoxCoins = Tone("PrizeBoxCoins", 1400.0f, 0.2, W::Triangle);
    s.PrizeBoxKeyUnlocked = Tone("PrizeBoxKeyUnlocked", 1900.0f, 0.12);
    // The pointer becomes pointer-to-const here, so callers can read the finished list but not
    // change it through this pointer.
    return list;
}

} // namespace content

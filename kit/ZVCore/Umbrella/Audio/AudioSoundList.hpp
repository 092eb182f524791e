// The named sounds of the app, filled by the app's content. It sits in the core so that popups can play
// theirs. One list for three owners: the game's sounds first, then the kit's, then the gameplay kit's.
// Standard library only.
#pragma once

#include "kit/ZVCore/Umbrella/Audio/AudioClipReference.hpp"

#include <vector>

namespace ZVAudio {

struct AudioSoundList {
    using Sounds = std::vector<AudioClipReference>;

    // ---- the game's ----
    AudioClipReference BattleStartSound;
    AudioClipReference BattleEndSound;
    Sounds KingTauntsStart;
    Sounds KingTauntsLoss;
    Sounds KingJumpOffSounds;
    Sounds KingSplatSounds;
    Sounds CavalryGallopGrass;
    Sounds CavalryGallopSnow;
    Sounds CavalryGallopSand;
    Sounds SoldiersCelebrateIndividual;
    Sounds SoldiersCelebrateSmall;
    Sounds SoldiersCelebrateMedium;
    Sounds SoldiersCelebrateLarge;
    Sounds SoldiersCelebrateXLarge;
    Sounds SoldiersChargeSmall;
    Sounds SoldiersChargeMedium;
    Sounds SoldiersChargeLarge;
    Sounds SoldiersChargeXLarge;
    Sounds SoldierDeaths;
    Sounds SoldierFootsteps;
    AudioClipReference FlagLower;
    AudioClipReference FlagRaise;
    AudioClipReference PortcullisRaise;
    Sounds CameraTransitions;
    Sounds UpgradeArmyEffects;
    Sounds SlowMotionEffects;
    AudioClipReference UpgradeWeapon;
    AudioClipReference UnableToUpgrade;
    AudioClipReference FormationChange;
    AudioClipReference FormationUnlocked;
    AudioClipReference OfflineEarnings;
    AudioClipReference HapticsOn;
    AudioClipReference HapticsOff;
    AudioClipReference NewWeapon;
    AudioClipReference SettingsClose;
    AudioClipReference SettingsOpen;
    AudioClipReference LevelFail;
    AudioClipReference LevelWin;
    AudioClipReference WinningsCollect;
    AudioClipReference WinningsCollectDouble;
    AudioClipReference ChestOpen;
    AudioClipReference RewardedKey;
    AudioClipReference RewardedCash;
    AudioClipReference RewardedFormation;
    AudioClipReference RewardedTopPrize;
    Sounds ArrowLetLoose;
    Sounds ArrowImpact;

    // ---- the kit's ----
    // Confirming button presses.
    AudioClipReference ButtonPositive;
    // Closing popups and declining.
    AudioClipReference ButtonNegative;
    // The automatic UI click.
    AudioClipReference AutoButton;
    AudioClipReference MusicMain;
    AudioClipReference MusicMenu;

    // ---- the gameplay kit's ----
    AudioClipReference UpgradeButton;
    AudioClipReference Talk;
    AudioClipReference NewRecord;
    // The prize box: a chest with the cosmetic, a chest with coins, a key awarded at a level end.
    AudioClipReference PrizeBoxTopReward;
    AudioClipReference PrizeBoxCoins;
    AudioClipReference PrizeBoxKeyUnlocked;
};

} // namespace ZVAudio

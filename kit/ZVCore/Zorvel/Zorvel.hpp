// The static wrapper the game calls for the services it uses most: remote settings, ads, localised text,
// sound, haptics, the rating prompt, use statistics and save data. Each call forwards to the facade; while
// an area is not registered, commands do nothing and queries give their empty value or the default.
// Main thread only. Needs the facade's access interfaces (kit/ZVCore/Umbrella).
#pragma once

#include "kit/ZVCore/Umbrella/AudioAccess.hpp"
#include "kit/ZVCore/Umbrella/CoreAccess.hpp"
#include "kit/ZVCore/Umbrella/HapticsAccess.hpp"
#include "kit/ZVCore/Zorvel/CompositeFormat.hpp"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ZVGameSettings::GameSettings {
class GameSettings;
}

namespace ZVCore {

class Zorvel {
public:
    Zorvel() = delete;

    using Callback = std::function<void()>;
    using AudioClipReference = ZVAudio::AudioClipReference;

    // Shown when an ad fails for want of one.
    static constexpr const char* NO_AD_TO_SHOW_KEY = "PopupNoConnection.NoAdToShow";

    static void EnableBannerAds(bool enabled);
    // Offline: the info popup with its own text, then `fail`. Online: the ad; a finished ad calls
    // `success`; a failed one shows the info popup (no ad to show, or no connection) and calls `fail`, so
    // a waiting caller always hears the outcome; a skipped ad calls neither. Without an ads area the ad
    // counts as failed.
    static void ShowRewardAd(std::string_view location, Callback success, Callback fail);
    // `finished` runs once the interstitial is over, and at once without an ads area.
    static void ShowInterstitialAd(std::string_view location, Callback finished);
    [[nodiscard]] static std::shared_ptr<ZVGameSettings::GameSettings::GameSettings> GetGameSettings();
    // Whether play may go on under the forced-connection rules; when not, the connection popup is open and
    // calls `closedCallback` as it closes. Without the core area play goes on.
    [[nodiscard]] static bool CheckCanPlay(Callback closedCallback);
    [[nodiscard]] static bool IsInAirplaneMode();
    // May show over other popups.
    static bool TryToShowSpecialOfferAtLocation(std::string_view location);

    // "" without the localisation area.
    [[nodiscard]] static std::string GetLocalisedText(std::string_view key);
    // The localised text with {0}, {1}... filled from the arguments.
    [[nodiscard]] static std::string GetLocalisedText(std::string_view key,
                                                      std::span<const FormatArg> formatting);
    [[nodiscard]] static std::string GetLocalisedText(std::string_view key,
                                                      std::initializer_list<FormatArg> formatting) {
        return GetLocalisedText(key, std::span<const FormatArg>(formatting.begin(), formatting.size()));
    }

    static void IncreaseRewardAdOfferedCount();

    static void PlaySFX(const AudioClipReference* clip, std::uint64_t delay = 0, bool force = false,
                        bool loop = false, Callback finished = {},
                        int channel = Umbrella::AudioAccess::CHANNEL_SFX, float pitch = 1.0f);
    static void PlayMusic(const AudioClipReference* clip, std::uint64_t delay = 0, bool force = false,
                          bool loop = true, Callback finished = {},
                          int channel = Umbrella::AudioAccess::CHANNEL_MUSIC, float pitch = 1.0f);
    static void StopSFX(int channel = Umbrella::AudioAccess::CHANNEL_SFX);
    static void PlayOneShotSFX(const AudioClipReference* clip, float volume = 1.0f,
                               int channel = Umbrella::AudioAccess::CHANNEL_ONESHOT, float pitch = 1.0f);
    static void SetChannelVolume(int channel, float volume);
    static void SetChannelVolumeInTime(int channel, float volume, float seconds);

    static void TriggerHaptics(HapticType type);
    static void RecordNewPlay();
    static void ShowRateUs();
    static void ShowPopUpInfo(Callback closedCallback, std::string_view bodyText);

    // Save data by data key (not bucket key) and optional sub-key; see the core area.
    static void Save();
    [[nodiscard]] static std::int32_t GetInt(std::string_view key, std::int32_t defaultValue = 0,
                                             std::string_view subKey = {});
    [[nodiscard]] static float GetFloat(std::string_view key, float defaultValue = 0.0f,
                                        std::string_view subKey = {});
    [[nodiscard]] static bool GetBool(std::string_view key, bool defaultValue = false,
                                      std::string_view subKey = {});
    [[nodiscard]] static std::int64_t GetLong(std::string_view key, std::int64_t defaultValue = 0,
                                              std::string_view subKey = {});
    [[nodiscard]] static std::string GetString(std::string_view key, std::string_view defaultValue = {},
                                               std::string_view subKey = {});
    static void SetInt(std::string_view key, std::int32_t value, std::string_view subKey = {});
    static void SetFloat(std::string_view key, float value, std::string_view subKey = {});
    static void SetBool(std::string_view key, bool value, std::string_view subKey = {});
    static void SetLong(std::string_view key, std::int64_t value, std::string_view subKey = {});
    static void SetString(std::string_view key, std::string_view value, std::string_view subKey = {});
    // The saved int (0 when none) plus the increment, stored and returned; the sum saturates at the int
    // range. A key no bucket owns stores nothing, so the result is the increment.
    static std::int32_t IncrementAndSetInt(std::string_view key, std::int32_t increment = 1,
                                           std::string_view subKey = {});

    template <class T>
    [[nodiscard]] static std::vector<T> GetList(std::string_view key, std::string_view subKey = {}) {
        Umbrella::CoreAccess* core = Umbrella::Core();
        return core ? core->GetList<T>(key, subKey) : std::vector<T>{};
    }
    template <class T>
    static void SetList(std::string_view key, const std::vector<T>& list, std::string_view subKey = {}) {
        if (Umbrella::CoreAccess* core = Umbrella::Core()) core->SetList<T>(key, list, subKey);
    }
};

} // namespace ZVCore

// The plugin classes the bridge simulator installs: the kit's device-location, app-event broadcast and
// advertising-id plugins, and the Android classes the kit reaches. Needs the other simulators, eng_device.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace eng::sdk {

// Default answers come from the device profile at call time; tests script them with the classes below or
// with AndroidBridge::ScriptStatic.

// GetLanguageCode() -> string (a language tag, "en-US"), GetCountry() -> string,
// CheckWriteExternalPermission() -> bool, RequestWriteExternalStoragePermission(title, body, okay),
// GetNumKeyboards() -> int, GetKeyboardLanguage(int index) -> string.
inline constexpr std::string_view DEVICE_LOCATION_CLASS = "com.dazezozorev.devicesettings.DeviceLocation";
// Start(): from then on the plugin may deliver app-event messages (tests send them with SendMessage).
inline constexpr std::string_view BROADCAST_CLASS = "com.dazezozorev.apploudspeaker.Broadcast";
// getInstance() -> object; that object's ADVERTISING_ID_METHOD(activity) queries the id, answered later by
// the message ADVERTISING_ID_RECEIVER.ADVERTISING_ID_MESSAGE("<id>~<True|False>").
inline constexpr std::string_view ADVERTISING_ID_CLASS =
    "com.dazezozorev.advertisingid.AdvertisingIdClientInfo";
inline constexpr std::string_view ADVERTISING_ID_METHOD = "methodName";
inline constexpr std::string_view ADVERTISING_ID_RECEIVER = "DeviceSettingsManager";
inline constexpr std::string_view ADVERTISING_ID_MESSAGE = "_OnAdvertisingIDReceived";

inline constexpr std::string_view WRITE_EXTERNAL_STORAGE = "android.permission.WRITE_EXTERNAL_STORAGE";
// Static int fields named after the feedback constants (LONG_PRESS, ...); the player view answers
// performHapticFeedback(int constant, int flags) -> bool.
inline constexpr std::string_view HAPTIC_CONSTANTS_CLASS = "android.view.HapticFeedbackConstants";
// getDefaultSharedPreferences(context) -> object whose getString(key, default) -> string and
// contains(key) -> bool read SharedPreferences.
inline constexpr std::string_view PREFERENCE_MANAGER_CLASS = "android.preference.PreferenceManager";
inline constexpr std::string_view SHARED_PREFERENCES_CLASS = "android.content.SharedPreferences";

class DeviceLocationPlugin {
public:
    // Keyboard languages as the plugin reports them ("en_US"); by default one, from the profile.
    static void SetKeyboards(std::vector<std::string> languages);
};

class AdvertisingIdPlugin {
public:
    static constexpr double DEFAULT_ANSWER_SECONDS = 0.1;

    // Later queries are answered with `text` exactly as given (malformed text too) after `delaySeconds`;
    // NEVER: no answer comes.
    static void SetAnswer(std::string text, double delaySeconds = DEFAULT_ANSWER_SECONDS);
    // The default: "<id>~True" with an id derived from the profile's unique id, or the all-zero id with
    // "~False" when the device has none ("n/a").
    [[nodiscard]] static std::string ProfileAnswer();
    // Queries made so far.
    [[nodiscard]] static int Queries();
};

class BroadcastPlugin {
public:
    [[nodiscard]] static bool Started();
};

namespace detail {
// Registers every class above on the bridge (the bridge calls it when it starts and after each reset).
void InstallAndroidPlugins();
} // namespace detail

} // namespace eng::sdk

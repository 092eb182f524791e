// What the game knows about the device it runs on: screen, memory, OS, ids, locale, storage, network.
// Defaults come from this machine; a JSON profile file or explicit edits override any field.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace eng {

enum class ScreenOrientation { Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight };
enum class Reachability { None, Carrier, LocalNetwork };
enum class DevicePlatform { Other, Android };

struct ScreenRect {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    friend bool operator==(const ScreenRect&, const ScreenRect&) = default;
};

inline constexpr std::string_view DEFAULT_PACKAGE_ID = "com.dazezozorev.dravolk";

// A value-initialised profile is a fixed reference phone (the same on every machine); use it in tests
// that must not depend on the host. Field names double as the profile file's keys.
struct DeviceProfile {
    int screenWidth = 1080;
    int screenHeight = 1920;
    float dpi = 420.0f;
    ScreenRect safeArea{0.0f, 0.0f, 1080.0f, 1920.0f};
    ScreenOrientation orientation = ScreenOrientation::Portrait;
    int refreshRate = 60;
    int systemMemoryMB = 4096;
    std::string model = "generic";
    std::string osName = "Linux";
    std::string osVersion;
    std::string processorType = "generic";
    int processorCount = 4;
    std::string uniqueId = "n/a";
    std::string packageId = std::string(DEFAULT_PACKAGE_ID);
    std::string language = "en"; // ISO 639-1, lower case
    std::string country = "US";  // ISO 3166-1 alpha-2, upper case; empty when unknown
    std::int64_t freeStorageMB = 16384;
    int freeMemoryMB = 1024;
    int cachedMemoryMB = 512;
    Reachability reachability = Reachability::LocalNetwork;
    DevicePlatform platform = DevicePlatform::Other;
    std::string appVersion = "1.0.0";

    [[nodiscard]] bool IsAndroid() const noexcept { return platform == DevicePlatform::Android; }
    [[nodiscard]] int FreeAndCachedMemoryMB() const noexcept { return freeMemoryMB + cachedMemoryMB; }

    friend bool operator==(const DeviceProfile&, const DeviceProfile&) = default;
};

struct ProfileLoadResult {
    bool ok = true;
    std::string error; // every problem found, one per line; good fields are applied regardless
};

// The reference profile with whatever this machine reports laid over it (memory, processor, OS, locale,
// storage, a hashed machine id). Screen, dpi and refresh rate keep the reference values: the window
// host sets them when it has a display.
[[nodiscard]] DeviceProfile MachineDeviceProfile();

// Overrides the fields present in a JSON object. Enums are strings ("portrait", "landscapeLeft",
// "none", "carrier", "localNetwork", "android", "other"); safeArea is {"x","y","width","height"}.
// When the screen size changes and safeArea is not given, the safe area becomes the whole new screen.
[[nodiscard]] ProfileLoadResult ApplyDeviceProfileJson(DeviceProfile& profile, std::string_view json);
[[nodiscard]] ProfileLoadResult ApplyDeviceProfileFile(DeviceProfile& profile,
                                                       const std::filesystem::path& path);

// Every field, in the profile file's format.
[[nodiscard]] std::string DeviceProfileToJson(const DeviceProfile& profile);

// The process-wide current profile. Starts as MachineDeviceProfile(); ResetAllStatics restores that.
// Reads return a copy, so any thread may read while another edits. An edit runs under the profile's
// lock: it must not call back into Device.
class Device {
public:
    [[nodiscard]] static DeviceProfile Profile();
    static void SetProfile(DeviceProfile profile);
    static void Edit(const std::function<void(DeviceProfile&)>& edit);
    [[nodiscard]] static ProfileLoadResult LoadProfileFile(const std::filesystem::path& path);
    static void Reset();
};

} // namespace eng

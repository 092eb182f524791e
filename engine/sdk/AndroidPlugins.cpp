/*
 * Answers Android bridge calls with lambdas that read the device profile, the permission, haptic
 * and preference simulators, or values a test has scripted. InstallAndroidPlugins clears the
 * scripted state and then registers the lambdas by class and method name; from then on control
 * arrives through the bridge. Scripts, the query counter, the broadcast flag and the advertising
 * instance sit in one mutex-guarded state, and values are copied out of it before the code calls
 * into another simulator. The advertising id does not travel in a return value: the query sends it
 * as a delayed bridge message.
 */
#include "engine/sdk/AndroidPlugins.hpp"

#include "engine/device/DeviceProfile.hpp"
#include "engine/sdk/AndroidBridge.hpp"
#include "engine/sdk/Haptics.hpp"
#include "engine/sdk/RuntimePermissions.hpp"
#include "engine/sdk/SdkPump.hpp"
#include "engine/sdk/SharedPreferences.hpp"

#include <cstdio>
#include <mutex>
#include <optional>
#include <utility>

namespace eng::sdk {
namespace {

// Everything a reset must clear, kept apart from the mutex. An absent optional means that nothing
// is scripted and the answer is derived from the device profile, which differs from a scripted
// empty list or empty text.
struct PluginScripts {
    std::optional<std::vector<std::string>> keyboards;
    std::optional<std::string> advertisingAnswer;
    double advertisingDelay = AdvertisingIdPlugin::DEFAULT_ANSWER_SECONDS;
    int advertisingQueries = 0;
    bool broadcastStarted = false;
    BridgeObject advertisingInstance;
};

struct PluginState : PluginScripts {
    std::mutex mutex;
};

PluginState& State() {
    static PluginState state;
    return state;
}

// Scripts set before the bridge first starts must survive its first install, which resets them.
PluginState& ScriptState() {
    (void)AndroidBridge::CurrentActivity();
    // Entry point for the public setters and getters; the registered lambdas use State() directly.
    return State();
}

void ResetState() {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    // Assigns only the base part, because a std::mutex cannot be assigned and this one is locked
    // here. A field added to PluginScripts is therefore reset without further code.
    static_cast<PluginScripts&>(state) = PluginScripts{};
}

// Language "en" with country "US" gives "en-US"; without a country it is just "en", with no
// trailing hyphen.
std::string LanguageTag(const DeviceProfile& profile) {
    return profile.country.empty() ? profile.language : profile.language + "-" + profile.country;
}

std::vector<std::string> Keyboards() {
    auto& state = State();
    {
        std::lock_guard lock(state.mutex);
        // A scripted empty list is returned too, so GetNumKeyboards can answer 0, and then no
        // index is valid.
        if (state.keyboards) return *state.keyboards;
    }
    const DeviceProfile profile = Device::Profile();
    // Joined with an underscore here ("en_US"), unlike the hyphen in LanguageTag.
    return {profile.country.empty() ? profile.language : profile.language + "_" + profile.country};
}

// 64-bit FNV-1a: xor in a byte, then multiply by the prime, with unsigned wraparound. The seed is
// a parameter so that one hash can start from another's result; empty text returns the seed
// unchanged.
std::uint64_t Fnv1a(std::string_view text, std::uint64_t seed) {
    std::uint64_t hash = seed;
    // Reading bytes as unsigned char keeps values above 127 from being sign-extended into the
    // upper bits of the hash.
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 0x100000001b3ull;
    }
    return hash;
}

BridgeResult Ok(BridgeValue value = {}) {
    return BridgeResult::Ok(std::move(value));
}

// True only for exactly `count` arguments that all hold strings, so callers may use std::get on
// each index without a further check.
bool AllStrings(std::span<const BridgeValue> args, std::size_t count) {
    if (args.size() != count) return false;
    for (const BridgeValue& arg : args)
        if (!std::holds_alternative<std::string>(arg)) return false;
    return true;
}

void InstallDeviceLocation() {
    const std::string cls(DEVICE_LOCATION_CLASS);
    AndroidBridge::RegisterStatic(
        cls, "GetLanguageCode", [](const BridgeObject&, auto) { return Ok(LanguageTag(Device::Profile())); });
    AndroidBridge::RegisterStatic(cls, "GetCountry",
                                  [](const BridgeObject&, auto) { return Ok(Device::Profile().country); });
    AndroidBridge::RegisterStatic(cls, "CheckWriteExternalPermission", [](const BridgeObject&, auto) {
        return Ok(RuntimePermissions::IsGranted(WRITE_EXTERNAL_STORAGE));
    });
    AndroidBridge::RegisterStatic(cls, "RequestWriteExternalStoragePermission",
                                  [](const BridgeObject&, std::span<const BridgeValue> args) {
                                      if (!AllStrings(args, 3))
                                          return BridgeResult::Fail("expects title, body and okay texts");
                                      // The three texts are checked but not passed on. The result
                                      // carries no value, so the caller learns the outcome through
                                      // CheckWriteExternalPermission.
                                      RuntimePermissions::Request(std::string(WRITE_EXTERNAL_STORAGE));
                                      return Ok();
                                  });
    AndroidBridge::RegisterStatic(cls, "GetNumKeyboards",
                                  [](const BridgeObject&, auto) { return Ok(int(Keyboards().size())); });
    AndroidBridge::RegisterStatic(
        cls, "GetKeyboardLanguage", [](const BridgeObject&, std::span<const BridgeValue> args) {
            // Null when the argument count is not one or the argument is not an int; a 64-bit
            // integer is refused as well.
            const int* index = args.size() == 1 ? std::get_if<int>(&args[0]) : nullptr;
            // One copy serves both the bounds check and the read, so a SetKeyboards call in
            // between cannot make the index stale. With one keyboard, 0 succeeds and 1 fails.
            const auto keyboards = Keyboards();
            if (!index || *index < 0 || *index >= int(keyboards.size()))
                return BridgeResult::Fail("keyboard index out of range");
            return Ok(keyboards[std::size_t(*index)]);
        });
}

void InstallBroadcast() {
    AndroidBridge::RegisterStatic(std::string(BROADCAST_CLASS), "Start", [](const BridgeObject&, auto) {
        auto& state = State();
        std::lock_guard lock(state.mutex);
        state.broadcastStarted = true;
        return Ok();
    });
}

void InstallAdvertisingId() {
    const std::string cls(ADVERTISING_ID_CLASS);
    // The class name is captured by value because the lambda outlives this function.
    AndroidBridge::RegisterStatic(cls, "getInstance", [cls](const BridgeObject&, auto) {
        auto& state = State();
        {
            std::lock_guard lock(state.mutex);
            // Once an instance is stored, calls return it until the next reset clears it.
            if (state.advertisingInstance) return Ok(state.advertisingInstance);
        }
        BridgeObject instance = AndroidBridge::NewObject(cls);
        std::lock_guard lock(state.mutex);
        state.advertisingInstance = instance;
        return Ok(instance);
    });
    AndroidBridge::RegisterMethod(cls, std::string(ADVERTISING_ID_METHOD), [](const BridgeObject&, auto) {
        auto& state = State();
        std::optional<std::string> answer;
        double delay;
        {
            std::lock_guard lock(state.mutex);
            // Counted before the message is sent, so Queries() includes queries whose answer never
            // comes.
            ++state.advertisingQueries;
            delay = state.advertisingDelay;
            answer = state.advertisingAnswer;
        }
        // `answer` is a local copy, so moving from it leaves the script in place for the next
        // query. Without a script the id comes from the profile as it is now, not as it is when
        // the message arrives.
        AndroidBridge::SendMessage(std::string(ADVERTISING_ID_RECEIVER), std::string(ADVERTISING_ID_MESSAGE),
                                   answer ? std::move(*answer) : AdvertisingIdPlugin::ProfileAnswer(), delay);
        return Ok();
    });
}

void InstallAndroidClasses() {
    const std::string constants(HAPTIC_CONSTANTS_CLASS);
    const std::pair<const char*, int> fields[] = {
        {"LONG_PRESS", Haptics::LONG_PRESS},
        {"VIRTUAL_KEY", Haptics::VIRTUAL_KEY},
        {"KEYBOARD_TAP", Haptics::KEYBOARD_TAP},
        {"CLOCK_TICK", Haptics::CLOCK_TICK},
        {"CONTEXT_CLICK", Haptics::CONTEXT_CLICK},
        {"CONFIRM", Haptics::CONFIRM},
        {"REJECT", Haptics::REJECT},
    };
    for (const auto& [name, value] : fields)
        AndroidBridge::RegisterField(constants, name, value);

    // Registered under the view's class name, so any object of that class answers.
    AndroidBridge::RegisterMethod(
        AndroidBridge::PlayerView().className, "performHapticFeedback",
        [](const BridgeObject&, std::span<const BridgeValue> args) {
            const int* constant = args.empty() ? nullptr : std::get_if<int>(&args[0]);
            // Missing or non-int flags count as 0, while a missing constant fails the call.
            const int* flags = args.size() > 1 ? std::get_if<int>(&args[1]) : nullptr;
            if (!constant) return BridgeResult::Fail("expects a feedback constant");
            return Ok(Haptics::PerformHapticFeedback(*constant, flags ? *flags : 0));
        });

    AndroidBridge::RegisterStatic(std::string(PREFERENCE_MANAGER_CLASS), "getDefaultSharedPreferences",
                                  [](const BridgeObject&, std::span<const BridgeValue> args) {
                                      if (args.size() != 1 || !std::holds_alternative<BridgeObject>(args[0]))
                                          return BridgeResult::Fail("expects a context");
                                      // Each call makes a new object, but the methods below ignore
                                      // which object they are called on and read the same
                                      // SharedPreferences data.
                                      return Ok(
                                          AndroidBridge::NewObject(std::string(SHARED_PREFERENCES_CLASS)));
                                  });
    const std::string preferences(SHARED_PREFERENCES_CLASS);
    AndroidBridge::RegisterMethod(preferences, "getString",
                                  [](const BridgeObject&, std::span<const BridgeValue> args) {
                                      if (!AllStrings(args, 2))
                                          return BridgeResult::Fail("expects a key and a default");
                                      return Ok(SharedPreferences::GetString(std::get<std::string>(args[0]),
                                                                             std::get<std::string>(args[1])));
                                  });
    AndroidBridge::RegisterMethod(preferences, "contains",
                                  [](const BridgeObject&, std::span<const BridgeValue> args) {
                                      if (!AllStrings(args, 1)) return BridgeResult::Fail("expects a key");
                                      return Ok(SharedPreferences::Contains(std::get<std::string>(args[0])));
                                  });
}

} // namespace

void DeviceLocationPlugin::SetKeyboards(std::vector<std::string> languages) {
    auto& state = ScriptState();
    std::lock_guard lock(state.mutex);
    state.keyboards = std::move(languages);
}

// The text stays in force until a reset; there is no call that returns to the profile answer
// alone. Messages already sent keep their own text and delay.
void AdvertisingIdPlugin::SetAnswer(std::string text, double delaySeconds) {
    auto& state = ScriptState();
    std::lock_guard lock(state.mutex);
    state.advertisingAnswer = std::move(text);
    state.advertisingDelay = delaySeconds;
}

// The same unique id yields the same advertising id, since nothing but the profile goes into it.
std::string AdvertisingIdPlugin::ProfileAnswer() {
    const std::string uniqueId = Device::Profile().uniqueId;
    if (uniqueId.empty() || uniqueId == "n/a") return "00000000-0000-0000-0000-000000000000~False";
    const std::uint64_t high = Fnv1a(uniqueId, 0xcbf29ce484222325ull);
    // Seeding with the first hash makes the second half depend on it, which gives 128 bits from
    // one input.
    const std::uint64_t low = Fnv1a(uniqueId, high);
    // The text takes 36 characters (8+4+4+4+12 digits and 4 hyphens) plus the terminator, so 40 is
    // enough.
    char text[40];
    // `high` fills the first three groups with 32, 16 and 16 bits; `low` fills the last two with
    // its top 16 and lower 48 bits.
    std::snprintf(text, sizeof(text), "%08x-%04x-%04x-%04x-%012llx", unsigned(high >> 32),
                  unsigned((high >> 16) & 0xFFFF), unsigned(high & 0xFFFF), unsigned(low >> 48),
                  static_cast<unsigned long long>(low & 0xFFFFFFFFFFFFull));
    return std::string(text) + "~True";
}

int AdvertisingIdPlugin::Queries() {
    auto& state = ScriptState();
    std::lock_guard lock(state.mutex);
    return state.advertisingQueries;
}

bool BroadcastPlugin::Started() {
    auto& state = ScriptState();
    std::lock_guard lock(state.mutex);
    return state.broadcastStarted;
}

void detail::InstallAndroidPlugins() {
    // Comes first so that the lambdas registered below start from default state.
    ResetState();
    InstallDeviceLocation();
    InstallBroadcast();
    InstallAdvertisingId();
    InstallAndroidClasses();
}

} // namespace eng::sdk

/*
 * Builds a device description from the operating system's files and calls, and keeps one current
 * copy for the whole process that can be replaced, edited, patched from JSON or reset. The first
 * access to the shared state probes the machine and copies the result into the current profile;
 * later calls work on that copy under one mutex. JSON input goes through a table that pairs a key
 * with a reader, and a reader returns an error text instead of stopping the load, so the remaining
 * fields still apply. Writing uses the same keys as reading.
 */
#include "engine/device/DeviceProfile.hpp"

#include "engine/device/MachineProbe.hpp"
#include "engine/events/StaticRegistry.hpp"

#include <nlohmann/json.hpp>

#include <sys/statvfs.h>
#include <sys/utsname.h>

#include <array>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <mutex>
#include <optional>
#include <sstream>
#include <thread>
#include <utility>

namespace eng {
namespace {

using nlohmann::json;

// Streams the content instead of asking for the file size, because files under /proc report a size
// of 0. An empty file gives an empty string; nullopt means that it could not be opened or read.
std::optional<std::string> ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream out;
    out << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return std::move(out).str();
}

std::string Trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return std::string(text.substr(first, last - first + 1));
}

// Returns the first non-empty value among the "model name" lines, so "model name\t: Foo CPU" gives
// "Foo CPU". A line without a colon or value is passed over and the search goes on with the next
// one.
std::optional<std::string> CpuModelName(std::string_view cpuinfo) {
    constexpr std::string_view KEY = "model name";
    std::size_t at = 0;
    while (at < cpuinfo.size()) {
        const auto end = cpuinfo.find('\n', at);
        const std::string_view line = cpuinfo.substr(at, end == std::string_view::npos ? end : end - at);
        if (line.starts_with(KEY)) {
            const auto colon = line.find(':');
            if (colon != std::string_view::npos) {
                std::string value = Trimmed(line.substr(colon + 1));
                if (!value.empty()) return value;
            }
        }
        if (end == std::string_view::npos) break;
        at = end + 1;
    }
    return std::nullopt;
}

template <class E> struct EnumName {
    E value;
    std::string_view name;
};

// The name tables serve both reading and writing. Their first entry is also what NameOf falls back
// to, so the order matters.
constexpr std::array<EnumName<ScreenOrientation>, 4> ORIENTATIONS{{
    {ScreenOrientation::Portrait, "portrait"},
    {ScreenOrientation::PortraitUpsideDown, "portraitUpsideDown"},
    {ScreenOrientation::LandscapeLeft, "landscapeLeft"},
    {ScreenOrientation::LandscapeRight, "landscapeRight"},
}};
constexpr std::array<EnumName<Reachability>, 3> REACHABILITIES{{
    {Reachability::None, "none"},
    {Reachability::Carrier, "carrier"},
    {Reachability::LocalNetwork, "localNetwork"},
}};
constexpr std::array<EnumName<DevicePlatform>, 2> PLATFORMS{{
    {DevicePlatform::Other, "other"},
    {DevicePlatform::Android, "android"},
}};

// The casts to unsigned char are required: tolower is undefined for negative char values other
// than EOF.
bool SameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// A value missing from the table gets the first name, so the written JSON still holds a name that
// ReadEnum accepts.
template <class E, std::size_t N> std::string_view NameOf(const std::array<EnumName<E>, N>& names, E value) {
    for (const auto& entry : names)
        if (entry.value == value) return entry.name;
    return names[0].name;
}

// Reads one field; returns an error text, or empty when the value was taken.
using FieldReader = std::string (*)(DeviceProfile&, const json&);

template <class E, std::size_t N>
std::string ReadEnum(const std::array<EnumName<E>, N>& names, E& out, const json& value) {
    if (!value.is_string()) return "expected a string";
    const auto& text = value.get_ref<const std::string&>();
    for (const auto& entry : names) {
        if (SameIgnoringCase(entry.name, text)) {
            out = entry.value;
            return {};
        }
    }
    return "unknown value \"" + text + "\"";
}

// Accepts integers from `min` up to the maximum of I; 60.0 is refused because JSON stores it as a
// float. `out` keeps its old value on an error.
template <class I> std::string ReadInteger(I& out, const json& value, std::int64_t min) {
    if (!value.is_number_integer()) return "expected an integer";
    std::int64_t number = 0;
    if (value.is_number_unsigned()) {
        const auto u = value.get<std::uint64_t>();
        // Checked before the cast, since a value above the int64 maximum would turn negative. For
        // a 32-bit int, 3000000000 stops here.
        if (u > static_cast<std::uint64_t>(std::numeric_limits<I>::max())) return "out of range";
        number = static_cast<std::int64_t>(u);
    } else {
        number = value.get<std::int64_t>();
    }
    if (number < min || number > static_cast<std::int64_t>(std::numeric_limits<I>::max()))
        return "out of range";
    out = static_cast<I>(number);
    return {};
}

std::string ReadFloat(float& out, const json& value, bool positive) {
    if (!value.is_number()) return "expected a number";
    const double number = value.get<double>();
    // The negated comparison also rejects NaN, which `number < 0.0` would let through.
    if (!(number >= 0.0) || number > std::numeric_limits<float>::max() || (positive && number == 0.0))
        return "out of range";
    out = static_cast<float>(number);
    return {};
}

std::string ReadString(std::string& out, const json& value) {
    if (!value.is_string()) return "expected a string";
    out = value.get<std::string>();
    return {};
}

std::string ReadRect(ScreenRect& out, const json& value) {
    if (!value.is_object()) return "expected an object with x, y, width, height";
    // Filled separately and copied at the end, so a missing part leaves the caller's rectangle
    // whole.
    ScreenRect rect;
    const std::array<std::pair<const char*, float*>, 4> parts{
        {{"x", &rect.x}, {"y", &rect.y}, {"width", &rect.width}, {"height", &rect.height}}};
    for (const auto& [key, target] : parts) {
        const auto it = value.find(key);
        if (it == value.end() || !it->is_number()) return std::string("missing number \"") + key + "\"";
        *target = static_cast<float>(it->get<double>());
    }
    out = rect;
    return {};
}

// One JSON key and the function that reads it into the profile. The lambdas in the table capture
// nothing, which lets them convert to plain function pointers. A new field needs an entry here, a
// larger array size and a line in DeviceProfileToJson; a size larger than the list would leave an
// entry with an empty key and a null reader.
struct Field {
    std::string_view key;
    FieldReader read;
};

// clang-format off
const std::array<Field, 22> FIELDS{{
    {"screenWidth", [](DeviceProfile& p, const json& v) { return ReadInteger(p.screenWidth, v, 1); }},
    {"screenHeight", [](DeviceProfile& p, const json& v) { return ReadInteger(p.screenHeight, v, 1); }},
    {"dpi", [](DeviceProfile& p, const json& v) { return ReadFloat(p.dpi, v, true); }},
    {"safeArea", [](DeviceProfile& p, const json& v) { return ReadRect(p.safeArea, v); }},
    {"orientation", [](DeviceProfile& p, const json& v) { return ReadEnum(ORIENTATIONS, p.orientation, v); }},
    {"refreshRate", [](DeviceProfile& p, const json& v) { return ReadInteger(p.refreshRate, v, 1); }},
    {"systemMemoryMB", [](DeviceProfile& p, const json& v) { return ReadInteger(p.systemMemoryMB, v, 0); }},
    {"model", [](DeviceProfile& p, const json& v) { return ReadString(p.model, v); }},
    {"osName", [](DeviceProfile& p, const json& v) { return ReadString(p.osName, v); }},
    {"osVersion", [](DeviceProfile& p, const json& v) { return ReadString(p.osVersion, v); }},
    {"processorType", [](DeviceProfile& p, const json& v) { return ReadString(p.processorType, v); }},
    {"processorCount", [](DeviceProfile& p, const json& v) { return ReadInteger(p.processorCount, v, 1); }},
    {"uniqueId", [](DeviceProfile& p, const json& v) { return ReadString(p.uniqueId, v); }},
    {"packageId", [](DeviceProfile& p, const json& v) { return ReadString(p.packageId, v); }},
    {"language", [](DeviceProfile& p, const json& v) { return ReadString(p.language, v); }},
    {"country", [](DeviceProfile& p, const json& v) { return ReadString(p.country, v); }},
    {"freeStorageMB", [](DeviceProfile& p, const json& v) { return ReadInteger(p.freeStorageMB, v, 0); }},
    {"freeMemoryMB", [](DeviceProfile& p, const json& v) { return ReadInteger(p.freeMemoryMB, v, 0); }},
    {"cachedMemoryMB", [](DeviceProfile& p, const json& v) { return ReadInteger(p.cachedMemoryMB, v, 0); }},
    {"reachability", [](DeviceProfile& p, const json& v) { return ReadEnum(REACHABILITIES, p.reachability, v); }},
    {"platform", [](DeviceProfile& p, const json& v) { return ReadEnum(PLATFORMS, p.platform, v); }},
    {"appVersion", [](DeviceProfile& p, const json& v) { return ReadString(p.appVersion, v); }},
}};
// clang-format on

void NormaliseLocale(DeviceProfile& profile) {
    // Gives one spelling whatever the input used: "EN" and "us" become "en" and "US".
    for (char& c : profile.language)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (char& c : profile.country)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

// The mutex guards the other members. `machine` keeps the probe result apart from `current`, so
// edits do not alter what a reset restores.
struct DeviceState {
    std::mutex mutex;
    std::optional<DeviceProfile> machine;
    DeviceProfile current;
    bool started = false;
};

// A function-local static is built on first use, so it also works when called during the
// initialisation of other statics.
DeviceState& State() {
    static DeviceState state;
    return state;
}

// Caller holds the lock. The machine is probed once per process; resets reuse the result.
DeviceProfile& CurrentLocked(DeviceState& state) {
    if (!state.started) {
        if (!state.machine) state.machine = MachineDeviceProfile();
        state.current = *state.machine;
        state.started = true;
        // The static makes the registration happen once. Device::Reset locks the same mutex, so
        // the hook must not run while this function is still active.
        static const ResetHookId hook = StaticRegistry::Register("eng.Device", [] { Device::Reset(); });
        (void)hook;
    }
    return state.current;
}

} // namespace

// Each source overwrites its fields only when it delivers something, so a failed probe leaves the
// defaults of DeviceProfile in place. Order matters for the model and processor: uname fills in
// the architecture first, and the more specific product and CPU names replace it where available.
DeviceProfile MachineDeviceProfile() {
    DeviceProfile profile;

    if (const auto meminfo = ReadFile("/proc/meminfo")) {
        const MemoryInfo memory = ParseMeminfo(*meminfo);
        if (memory.totalMB) profile.systemMemoryMB = *memory.totalMB;
        if (memory.freeMB) profile.freeMemoryMB = *memory.freeMB;
        if (memory.cachedMB) profile.cachedMemoryMB = *memory.cachedMB;
    }

    utsname names{};
    const bool haveNames = uname(&names) == 0;
    if (haveNames) {
        profile.osName = names.sysname;
        profile.osVersion = names.release;
        profile.model = names.machine;
        profile.processorType = names.machine;
    }
    if (const auto product = ReadFile("/sys/devices/virtual/dmi/id/product_name")) {
        std::string model = Trimmed(*product);
        if (!model.empty()) profile.model = std::move(model);
    }
    if (const auto cpuinfo = ReadFile("/proc/cpuinfo")) {
        if (auto name = CpuModelName(*cpuinfo)) profile.processorType = std::move(*name);
    }
    // hardware_concurrency returns 0 when the count is unknown.
    if (const unsigned cores = std::thread::hardware_concurrency(); cores > 0)
        profile.processorCount = static_cast<int>(cores);

    const LocaleParts locale = ParseLocale(LocaleFromEnvironment());
    // Language and country are replaced together: a locale without a country clears the default
    // one instead of pairing it with a foreign language.
    if (locale.language) {
        profile.language = *locale.language;
        profile.country = locale.country.value_or("");
    }

    const char* home = std::getenv("HOME");
    struct statvfs disk {};
    if (statvfs(home != nullptr && *home != '\0' ? home : "/", &disk) == 0) {
        // f_bavail counts blocks of f_frsize bytes open to unprivileged users. With 4096-byte
        // blocks, 2621440 of them are 10737418240 bytes, or 10240 MB. The cast widens before the
        // multiplication, which could otherwise overflow where the fields are 32 bits wide.
        const auto bytes = static_cast<unsigned long long>(disk.f_bavail) * disk.f_frsize;
        profile.freeStorageMB = static_cast<std::int64_t>(bytes / (1024ULL * 1024ULL));
    }

    // Tries the second path when the first is unreadable or its hash comes back as "n/a". The
    // profile receives the hash, not the raw id.
    for (const char* path : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
        if (const auto id = ReadFile(path)) {
            std::string hashed = HashDeviceId(*id);
            if (hashed != "n/a") {
                profile.uniqueId = std::move(hashed);
                break;
            }
        }
    }
    return profile;
}

// Applies the fields one by one and collects the problems, one per line. A result with ok == false
// can therefore still have changed the profile: with {"dpi": 320, "refreshRate": 0} the dpi is
// taken and the refresh rate is reported. Text that is not a JSON object changes nothing.
ProfileLoadResult ApplyDeviceProfileJson(DeviceProfile& profile, std::string_view text) {
    ProfileLoadResult result;
    // The last argument turns exceptions off; a syntax error then yields a discarded value, tested
    // below.
    const json document = json::parse(text.begin(), text.end(), nullptr, false);
    if (document.is_discarded() || !document.is_object()) {
        result.ok = false;
        result.error = "device profile: not a JSON object";
        return result;
    }
    const int oldWidth = profile.screenWidth;
    const int oldHeight = profile.screenHeight;
    for (const auto& [key, value] : document.items()) {
        // Stays in place when no table entry matches; a successful reader replaces it with an
        // empty string.
        std::string problem = "unknown key";
        for (const auto& field : FIELDS) {
            if (field.key == key) {
                problem = field.read(profile, value);
                break;
            }
        }
        if (!problem.empty()) {
            result.ok = false;
            if (!result.error.empty()) result.error += '\n';
            result.error += "device profile: " + key + ": " + problem;
        }
    }
    const bool resized = profile.screenWidth != oldWidth || profile.screenHeight != oldHeight;
    // A new size without a safe area resets it to the full screen, since the old rectangle was
    // meant for the old size. Setting just screenWidth to 720 on a 1080 x 1920 profile gives 0, 0,
    // 720, 1920. A safeArea key blocks this even if its value was refused.
    if (resized && !document.contains("safeArea")) {
        profile.safeArea = ScreenRect{0.0f, 0.0f, static_cast<float>(profile.screenWidth),
                                      static_cast<float>(profile.screenHeight)};
    }
    NormaliseLocale(profile);
    return result;
}

ProfileLoadResult ApplyDeviceProfileFile(DeviceProfile& profile, const std::filesystem::path& path) {
    const auto text = ReadFile(path);
    if (!text) return ProfileLoadResult{false, "device profile: cannot read " + path.string()};
    return ApplyDeviceProfileJson(profile, *text);
}

std::string DeviceProfileToJson(const DeviceProfile& p) {
    const json document = {
        {"screenWidth", p.screenWidth},
        {"screenHeight", p.screenHeight},
        {"dpi", p.dpi},
        {"safeArea",
         {{"x", p.safeArea.x},
          {"y", p.safeArea.y},
          {"width", p.safeArea.width},
          {"height", p.safeArea.height}}},
        {"orientation", NameOf(ORIENTATIONS, p.orientation)},
        {"refreshRate", p.refreshRate},
        {"systemMemoryMB", p.systemMemoryMB},
        {"model", p.model},
        {"osName", p.osName},
        {"osVersion", p.osVersion},
        {"processorType", p.processorType},
        {"processorCount", p.processorCount},
        {"uniqueId", p.uniqueId},
        {"packageId", p.packageId},
        {"language", p.language},
        {"country", p.country},
        {"freeStorageMB", p.freeStorageMB},
        {"freeMemoryMB", p.freeMemoryMB},
        {"cachedMemoryMB", p.cachedMemoryMB},
        {"reachability", NameOf(REACHABILITIES, p.reachability)},
        {"platform", NameOf(PLATFORMS, p.platform)},
        {"appVersion", p.appVersion},
    };
    // Invalid UTF-8 in a string field must not throw out of here.
    return document.dump(2, ' ', false, json::error_handler_t::replace);
}

// Returns a copy made under the lock, so the caller's profile does not follow later edits.
DeviceProfile Device::Profile() {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    return CurrentLocked(state);
}

void Device::SetProfile(DeviceProfile profile) {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    // Going through CurrentLocked marks the state as started; otherwise the next access would
    // overwrite this profile with the machine's.
    CurrentLocked(state) = std::move(profile);
}

// The callback runs with the mutex held, so it must not call Device functions that lock it again,
// nor keep the reference after returning. Values are stored as the callback leaves them, without
// the locale or safe area adjustments of the JSON path.
void Device::Edit(const std::function<void(DeviceProfile&)>& edit) {
    if (!edit) return;
    auto& state = State();
    std::lock_guard lock(state.mutex);
    edit(CurrentLocked(state));
}

ProfileLoadResult Device::LoadProfileFile(const std::filesystem::path& path) {
    // The file is read before the lock is taken, so slow storage does not hold up other threads
    // asking for the profile. A failed read leaves the current profile as it was.
    const auto text = ReadFile(path);
    if (!text) return ProfileLoadResult{false, "device profile: cannot read " + path.string()};
    auto& state = State();
    std::lock_guard lock(state.mutex);
    return ApplyDeviceProfileJson(CurrentLocked(state), *text);
}

void Device::Reset() {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    CurrentLocked(state) = *state.machine;
}

} // namespace eng

/*
 * Answers device questions by calling Android plugins over the bridge, with a fallback when no
 * usable value comes back. The location calls go through CallLocation, which logs a failure and
 * leaves the fallback to its caller. The advertising id takes a longer path: the base class keeps
 * the callback, this class asks the plugin, and the callback is served once SetAdvertisingInfo is
 * called with the answer.
 */
#include "kit/ZVCore/Device/AndroidDeviceSettings.hpp"

#include "engine/core/Log.hpp"
#include "engine/sdk/AndroidBridge.hpp"
#include "engine/sdk/AndroidPlugins.hpp"
#include "engine/sdk/RuntimePermissions.hpp"

#include <algorithm>
#include <array>
#include <utility>

namespace ZVCore {
namespace {

using eng::sdk::AndroidBridge;
using eng::sdk::BridgeResult;
using eng::sdk::BridgeValue;

constexpr std::string_view LOG_CATEGORY = "device";

// Logs a failed call but still returns its result, so callers only have to choose a fallback
// value.
BridgeResult CallLocation(std::string_view method, std::vector<BridgeValue> args = {}) {
    BridgeResult result = AndroidBridge::CallStatic(eng::sdk::DEVICE_LOCATION_CLASS, method, std::move(args));
    if (!result.ok)
        eng::Log(eng::LogLevel::Warning, LOG_CATEGORY,
                 "device-location plugin " + std::string(method) + " failed: " + result.error);
    return result;
}

// Languages as their own speakers name them; the keyboard list is the only reader.
constexpr std::array<std::pair<std::string_view, std::string_view>, 24> NATIVE_NAMES{{
    {"ar", "العربية"},    {"cs", "čeština"},   {"da", "dansk"},    {"de", "Deutsch"},   {"el", "Ελληνικά"},
    {"en", "English"},    {"es", "español"},   {"fi", "suomi"},    {"fr", "français"},  {"he", "עברית"},
    {"hi", "हिन्दी"},      {"id", "Indonesia"}, {"it", "italiano"}, {"ja", "日本語"},    {"ko", "한국어"},
    {"nl", "Nederlands"}, {"no", "norsk"},     {"pl", "polski"},   {"pt", "português"}, {"ru", "русский"},
    {"sv", "svenska"},    {"th", "ไทย"},       {"tr", "Türkçe"},   {"zh", "中文"},
}};

} // namespace

std::string AndroidDeviceSettings::NormaliseLanguageTag(std::string_view tag) {
    // Chinese tags are settled before the general split, so a plain "zh" also gains a script and
    // becomes "zh_Hans", while "zh-Hant-TW" gives "zh_Hant".
    if (tag.find(CHINESE) != std::string_view::npos)
        return std::string(tag.find(TRADITIONAL) != std::string_view::npos ? TRADITIONAL_CHINESE
                                                                           : SIMPLIFIED_CHINESE);
    const auto first = tag.find('-');
    if (first == std::string_view::npos) return std::string(tag);
    const std::string_view rest = tag.substr(first + 1);
    // With no second hyphen, find gives npos and substr keeps the whole rest: "en-GB" leaves "GB"
    // and gives "en_GB".
    return std::string(tag.substr(0, first)) + "_" + std::string(rest.substr(0, rest.find('-')));
}

std::optional<std::string> AndroidDeviceSettings::NativeLanguageName(std::string_view languageID) {
    const std::string_view language = languageID.substr(0, languageID.find('-'));
    for (const auto& [code, name] : NATIVE_NAMES)
        if (code == language) return std::string(name);
    return std::nullopt;
}

std::vector<InstalledKeyboard> AndroidDeviceSettings::GetKeyboards() {
    // Filled afresh, so asking twice does not list every keyboard twice.
    m_keyboards.clear();
    // A failed count reads as zero, so the list comes back empty and not with the base class's
    // English entry.
    const int count = CallLocation("GetNumKeyboards").As<int>().value_or(0);
    for (int index = 0; index < count; ++index) {
        std::optional<std::string> language = CallLocation("GetKeyboardLanguage", {index}).As<std::string>();
        if (!language) continue;
        // NativeLanguageName cuts at a hyphen, so "en_US" has to become "en-US" before the lookup.
        // The hyphen form is also the one stored as languageID.
        std::replace(language->begin(), language->end(), '_', '-');
        if (language->empty()) continue;
        std::optional<std::string> name = NativeLanguageName(*language);
        // A language missing from NATIVE_NAMES is left out, so the list can be shorter than the
        // plugin's count.
        if (!name) continue;
        m_keyboards.push_back(InstalledKeyboard{std::move(*language), std::move(*name)});
    }
    return m_keyboards;
}

bool AndroidDeviceSettings::RunAdvertisingIdPlugin(AdvertisingIdCallback callback) {
    // The base step comes first because it also queues the callback: by the time the plugin is
    // asked, the caller is already on the waiting list.
    if (DeviceSettings::RunAdvertisingIdPlugin(std::move(callback))) return true;
    const std::optional<eng::sdk::BridgeObject> instance =
        AndroidBridge::CallStatic(eng::sdk::ADVERTISING_ID_CLASS, "getInstance").As<eng::sdk::BridgeObject>();
    // A missing or empty client becomes a failed result, so it shares the log line below with a
    // failed query.
    const BridgeResult asked = instance && *instance
                                   ? AndroidBridge::Call(*instance, eng::sdk::ADVERTISING_ID_METHOD,
                                                         {AndroidBridge::CurrentActivity()})
                                   : BridgeResult::Fail("no advertising-id client");
    // The callers keep waiting: a later caller asks again.
    if (!asked.ok)
        eng::Log(eng::LogLevel::Warning, LOG_CATEGORY, "advertising-id query failed: " + asked.error);
    return false;
}

std::string AndroidDeviceSettings::GetLanguageCode() const {
    const std::optional<std::string> tag = CallLocation("GetLanguageCode").As<std::string>();
    // The base value is already in the underscore form, so it skips the normalising step.
    if (!tag || tag->empty()) return DeviceSettings::GetLanguageCode();
    return NormaliseLanguageTag(*tag);
}

// The country is that of the device, whatever the product, so the event is raised within this
// call. Its code is empty when the plugin gives none.
void AndroidDeviceSettings::RequestProductLocale(std::string_view /*productID*/) {
    SendRecievedCountryCodeEvent(GetRegion());
}

void AndroidDeviceSettings::RequestStoragePermision(std::string_view title, std::string_view body,
                                                    std::string_view okay) {
    (void)CallLocation("RequestWriteExternalStoragePermission",
                       {std::string(title), std::string(body), std::string(okay)});
}

bool AndroidDeviceSettings::HasStoragePermission() const {
    // A failed call counts as not granted.
    return CallLocation("CheckWriteExternalPermission").As<bool>().value_or(false);
}

std::string AndroidDeviceSettings::GetRegion() const {
    return CallLocation("GetCountry").As<std::string>().value_or(std::string());
}

bool AndroidDeviceSettings::IsPermissionGranted(std::string_view permission) const {
    return eng::sdk::RuntimePermissions::IsGranted(permission);
}

void AndroidDeviceSettings::RequestPermission(std::string_view permission) {
    eng::sdk::RuntimePermissions::Request(std::string(permission));
}

} // namespace ZVCore

// The device settings of the Android platform: language, country, keyboards and storage permission from
// the kit's device-location plugin, the advertising id from its advertising-id plugin, runtime
// permissions from the OS. Needs eng_sdk (the Android bridge and runtime permissions).
#pragma once

#include "kit/ZVCore/Device/DeviceSettings.hpp"

#include <string>
#include <string_view>

namespace ZVCore {

class AndroidDeviceSettings : public DeviceSettings {
public:
    static constexpr std::string_view CHINESE = "zh";
    static constexpr std::string_view TRADITIONAL = "Hant";
    static constexpr std::string_view TRADITIONAL_CHINESE = "zh_Hant";
    static constexpr std::string_view SIMPLIFIED_CHINESE = "zh_Hans";

    [[nodiscard]] std::vector<InstalledKeyboard> GetKeyboards() override;
    // The base step; when the id is not known yet, asks the plugin, which answers later by message.
    bool RunAdvertisingIdPlugin(AdvertisingIdCallback callback) override;
    // The plugin's language tag, normalised; the base language when the plugin gives none.
    [[nodiscard]] std::string GetLanguageCode() const override;
    void RequestProductLocale(std::string_view productID) override;
    void RequestStoragePermision(std::string_view title, std::string_view body,
                                 std::string_view okay) override;
    [[nodiscard]] bool HasStoragePermission() const override;
    // "" when the plugin gives none.
    [[nodiscard]] std::string GetRegion() const override;
    [[nodiscard]] bool IsPermissionGranted(std::string_view permission) const override;
    void RequestPermission(std::string_view permission) override;

    // Chinese tags become "zh_Hant" (with "Hant") or "zh_Hans"; others keep their first two "-" parts
    // joined by "_" (en-GB-x gives en_GB), or their one part (fr).
    [[nodiscard]] static std::string NormaliseLanguageTag(std::string_view tag);
    // The native name of a keyboard language ("fr-CA" gives that of "fr"); none when unknown.
    [[nodiscard]] static std::optional<std::string> NativeLanguageName(std::string_view languageID);
};

} // namespace ZVCore

// What the platform tells the kit about the device: language, region, storage permission and the
// ad-tracking prompts. Needs eng_device (the current device profile).
#pragma once

#include <string>
#include <string_view>

namespace ZVCore {

// Least form: filled in with device settings.
class DeviceSettings {
public:
    virtual ~DeviceSettings() = default;

    // The device profile's language.
    [[nodiscard]] virtual std::string GetLanguageCode() const;
    // The device profile's country ("" when unknown).
    [[nodiscard]] virtual std::string GetRegion() const;
    [[nodiscard]] virtual bool HasStoragePermission() const { return false; }
    [[nodiscard]] virtual bool IsHardIDFAAvailable() const { return false; }
    [[nodiscard]] virtual bool IsSoftIDFAAvailable() const { return false; }
    // The OS's runtime permissions, by the OS's name ("android.permission.WRITE_EXTERNAL_STORAGE").
    // This platform has none: nothing reads as granted and a request is only logged.
    [[nodiscard]] virtual bool IsPermissionGranted(std::string_view /*permission*/) const { return false; }
    virtual void RequestPermission(std::string_view permission);
};

} // namespace ZVCore

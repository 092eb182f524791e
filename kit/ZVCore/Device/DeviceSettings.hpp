// What the platform tells the kit about the device: language, region, storage permission, keyboards and
// the advertising id with its tracking flag. The base bodies are the answers of a platform without
// plugins. Needs eng_events.
#pragma once

#include "engine/events/Event.hpp"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ZVCore {

struct InstalledKeyboard {
    std::string languageID;
    std::string languageDisplayName;
};

// An advertising-id answer as the plugin sends it: "<id>~<True|False>".
struct AdvertisingIdAnswer {
    std::string advertisingId;
    bool isTrackingAllowed = false;
};

class DeviceSettings {
public:
    using AdvertisingIdCallback =
        std::function<void(const std::string& advertisingId, bool isTrackingAllowed)>;

    static constexpr std::string_view DEFAULT_LANGUAGE_CODE = "en_GB";
    static constexpr std::string_view DEFAULT_COUNTRY_CODE = "GB";

    static eng::Event<const std::string&> RecievedCountryCode;
    // Nothing on this platform raises it.
    static eng::Event<const std::string&> RecievedCountryCodeNetwork;
    // The ad-tracking consent answer; nothing on this platform raises it.
    static eng::Event<bool> IDFAReceived;

    DeviceSettings() = default;
    virtual ~DeviceSettings() = default;
    DeviceSettings(const DeviceSettings&) = delete;
    DeviceSettings& operator=(const DeviceSettings&) = delete;

    [[nodiscard]] virtual std::vector<InstalledKeyboard> GetKeyboards();
    // With the id known, calls back at once and returns true; otherwise the callback waits for the
    // answer and it returns false. An empty callback is not kept.
    virtual bool RunAdvertisingIdPlugin(AdvertisingIdCallback callback);
    [[nodiscard]] virtual std::string GetLanguageCode() const;
    virtual void RequestProductLocale(std::string_view productID);
    virtual void RequestCountryCodeFromNetwork() {}
    virtual void RequestStoragePermision(std::string_view /*title*/, std::string_view /*body*/,
                                         std::string_view /*okay*/) {}
    virtual void RequestIDFA() {}
    virtual void SetAdvertiserTrackingEnabled(bool /*trackingEnabled*/) {}
    [[nodiscard]] virtual bool IsHardIDFAAvailable() const { return false; }
    [[nodiscard]] virtual bool IsSoftIDFAAvailable() const { return false; }
    [[nodiscard]] virtual bool HasStoragePermission() const { return false; }
    [[nodiscard]] virtual float OSVersionNumberAsFloat() const { return 0.0f; }
    [[nodiscard]] virtual std::string ShortOSVersionNumber() const { return {}; }
    [[nodiscard]] virtual std::string GetRegion() const { return {}; }
    virtual void HandleIDFAResponseReceived(std::string_view /*status*/) {}

    // The OS's runtime permissions by the OS's name ("android.permission.WRITE_EXTERNAL_STORAGE"), which
    // start-up asks for once per install. Without an OS nothing is granted and a request is only logged.
    [[nodiscard]] virtual bool IsPermissionGranted(std::string_view /*permission*/) const { return false; }
    virtual void RequestPermission(std::string_view permission);

    // Stores the id and flag, then serves every waiting caller in the order they asked, once.
    void SetAdvertisingInfo(std::string id, bool isTrackingAllowed);

    [[nodiscard]] const std::string& GetAdvertisingId() const noexcept { return m_advertisingId; }
    [[nodiscard]] bool IsTrackingAllowed() const noexcept { return m_isTrackingAllowed; }
    [[nodiscard]] std::size_t WaitingAdvertisingIdCallers() const noexcept {
        return advertisingIdCallback.size();
    }

    // The id is the text before the first "~" and the flag the text after it, up to a further "~"
    // ("true" or "false" in any case). None for text without "~" or with another flag.
    [[nodiscard]] static std::optional<AdvertisingIdAnswer> ParseAdvertisingIdAnswer(std::string_view result);

    static void SendRecievedCountryCodeEvent(const std::string& code);
    static void SendRecievedCountryCodeNetworkEvent(const std::string& code);
    static void SendIDFAReceivedEvent(bool trackingEnabled);

protected:
    std::string m_advertisingId;
    bool m_isTrackingAllowed = false;
    std::vector<AdvertisingIdCallback> advertisingIdCallback;
    std::vector<InstalledKeyboard> m_keyboards;
};

} // namespace ZVCore

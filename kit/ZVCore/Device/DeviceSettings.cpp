/*
 * Supplies the fallback answers and runs the waiting list for the advertising id that platform
 * classes build on. RunAdvertisingIdPlugin answers from the stored id or queues the callback, and
 * SetAdvertisingInfo later stores the answer and empties the queue. ParseAdvertisingIdAnswer only
 * splits the plugin's text and stores nothing, so its caller has to pass the parts on. The events
 * are static and thus shared by all instances.
 */
#include "kit/ZVCore/Device/DeviceSettings.hpp"

#include "engine/core/Log.hpp"

#include <exception>
#include <utility>

namespace ZVCore {

eng::Event<const std::string&> DeviceSettings::RecievedCountryCode{eng::STATIC_HUB,
                                                                   "DeviceSettings.RecievedCountryCode"};
eng::Event<const std::string&> DeviceSettings::RecievedCountryCodeNetwork{
    eng::STATIC_HUB, "DeviceSettings.RecievedCountryCodeNetwork"};
eng::Event<bool> DeviceSettings::IDFAReceived{eng::STATIC_HUB, "DeviceSettings.IDFAReceived"};

namespace {

constexpr std::string_view LOG_CATEGORY = "device";

// The result is a view into the given text and must not outlive it.
std::string_view Trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    // For " true " first is 1 and last is 4, which gives a length of 4.
    return text.substr(first, last - first + 1);
}

// Only the first argument is folded, so the second must already be in lower case. The folding
// covers A to Z and does not depend on the locale.
bool EqualsIgnoringCase(std::string_view text, std::string_view lowerCase) {
    if (text.size() != lowerCase.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != lowerCase[i]) return false;
    }
    return true;
}

} // namespace

std::vector<InstalledKeyboard> DeviceSettings::GetKeyboards() {
    return {InstalledKeyboard{std::string(DEFAULT_LANGUAGE_CODE), "English"}};
}

bool DeviceSettings::RunAdvertisingIdPlugin(AdvertisingIdCallback callback) {
    // An empty id means not known yet, so callers keep queuing until a non-empty one is stored.
    if (!m_advertisingId.empty()) {
        // Unlike in SetAdvertisingInfo, an exception from the callback reaches the caller here.
        if (callback) callback(m_advertisingId, m_isTrackingAllowed);
        return true;
    }
    if (callback) advertisingIdCallback.push_back(std::move(callback));
    return false;
}

std::string DeviceSettings::GetLanguageCode() const {
    return std::string(DEFAULT_LANGUAGE_CODE);
}

void DeviceSettings::RequestProductLocale(std::string_view /*productID*/) {
    // Raised before this method returns, so a listener has to subscribe before asking.
    SendRecievedCountryCodeEvent(std::string(DEFAULT_COUNTRY_CODE));
}

void DeviceSettings::RequestPermission(std::string_view permission) {
    eng::Log(eng::LogLevel::Info, LOG_CATEGORY,
             "permission " + std::string(permission) + " requested; this platform has no prompt for it");
}

void DeviceSettings::SetAdvertisingInfo(std::string id, bool isTrackingAllowed) {
    // Id and flag are both stored before the first callback, so a callback that reads them through
    // the getters sees the values it was passed.
    m_advertisingId = std::move(id);
    m_isTrackingAllowed = isTrackingAllowed;
    // Taken first: a caller that asks again from its callback is answered from the stored id, and the
    // list is never walked while it grows.
    std::vector<AdvertisingIdCallback> waiting = std::exchange(advertisingIdCallback, {});
    for (const AdvertisingIdCallback& callback : waiting) {
        // Each callback is guarded on its own, so one that throws is logged and the callers after
        // it are still served.
        try {
            callback(m_advertisingId, m_isTrackingAllowed);
        } catch (const std::exception& e) {
            eng::Log(eng::LogLevel::Error, LOG_CATEGORY,
                     std::string("advertising-id caller failed: ") + e.what());
        } catch (...) {
            eng::Log(eng::LogLevel::Error, LOG_CATEGORY, "advertising-id caller failed");
        }
    }
}

std::optional<AdvertisingIdAnswer> DeviceSettings::ParseAdvertisingIdAnswer(std::string_view result) {
    const auto separator = result.find('~');
    if (separator == std::string_view::npos) return std::nullopt;
    std::string_view flag = result.substr(separator + 1);
    // For "ab~ True ~x" the separator is at 2, the cut leaves " True " and trimming gives "True".
    flag = Trim(flag.substr(0, flag.find('~')));
    AdvertisingIdAnswer answer;
    // Only "true" needs an assignment, as the answer starts out with tracking not allowed.
    if (EqualsIgnoringCase(flag, "true")) {
        answer.isTrackingAllowed = true;
    } else if (!EqualsIgnoringCase(flag, "false")) {
        return std::nullopt;
    }
    // The id is taken untrimmed, and is empty when the text begins with "~".
    answer.advertisingId = std::string(result.substr(0, separator));
    return answer;
}

void DeviceSettings::SendRecievedCountryCodeEvent(const std::string& code) {
    RecievedCountryCode.Raise(code);
}

void DeviceSettings::SendRecievedCountryCodeNetworkEvent(const std::string& code) {
    RecievedCountryCodeNetwork.Raise(code);
}

void DeviceSettings::SendIDFAReceivedEvent(bool trackingEnabled) {
    IDFAReceived.Raise(trackingEnabled);
}

} // namespace ZVCore

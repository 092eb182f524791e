// The install's persistent vendor id, kept in save data under "vendor_id". Needs the core facade (save
// data), the device profile and the kit's MD5.
#pragma once

#include <string>
#include <string_view>

namespace ZVCore {

class VendorID {
public:
    VendorID() = delete;

    static constexpr std::string_view VENDOR_ID_KEY = "vendor_id";
    // A device that offers no identifier reports this.
    static constexpr std::string_view NO_DEVICE_ID = "n/a";

    // The stored id; made and stored on first use: the MD5 of the device id, or, without one, the
    // package id, ":" and the MD5 of the epoch milliseconds and a random draw. Never fails and never
    // changes within a run, also when no save data can keep it.
    [[nodiscard]] static std::string get();
};

} // namespace ZVCore

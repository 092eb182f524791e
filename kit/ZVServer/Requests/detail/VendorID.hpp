// The install's persistent vendor id as the backend requests send it. Needs the core facade (save data).
#pragma once

#include <string>

namespace ZVServer::Requests::detail {

// The stored "vendor_id"; made once and stored when missing: the MD5 of the device id, or, on a device
// without one, the package id, ":" and the MD5 of the clock and a random draw. "" without save data.
[[nodiscard]] std::string VendorID();

} // namespace ZVServer::Requests::detail

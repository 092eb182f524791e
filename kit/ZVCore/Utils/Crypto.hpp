// Request signing for the backend: HMAC-SHA256 over ASCII-folded text, Base64-encoded.
// Built on the engine's codec (eng_codec).
#pragma once

#include <string>
#include <string_view>

namespace ZVCore {

class Crypto {
public:
    Crypto() = delete;

    // Key and data are folded to ASCII first (every character above 127 becomes '?').
    [[nodiscard]] static std::string GetHMAC(std::string_view authCreationKey, std::string_view requestData);
};

} // namespace ZVCore

/*
 * Turns a key and a request text into a Base64 signature, which covers the raw MAC bytes rather
 * than their hex form.
 */
#include "kit/ZVCore/Utils/Crypto.hpp"

#include "engine/codec/Hash.hpp"
#include "kit/ZVCore/Utils/Utf8.hpp"

namespace ZVCore {

std::string Crypto::GetHMAC(std::string_view authCreationKey, std::string_view requestData) {
    const auto key = Utf8::ToAsciiBytes(authCreationKey);
    const auto data = Utf8::ToAsciiBytes(requestData);
    const auto mac = eng::HmacSha256(key, data);
    return eng::Base64Encode(mac);
}

} // namespace ZVCore

/*
 * Hashes ASCII-folded text with MD5 and writes the digest as 32 uppercase hex characters.
 */
#include "kit/ZVCore/Utils/Encryption.hpp"

#include "engine/codec/Hash.hpp"
#include "kit/ZVCore/Utils/Utf8.hpp"

namespace ZVCore {

std::string Encryption::CalculateMD5Hash(std::string_view input) {
    static constexpr char HEX[] = "0123456789ABCDEF";
    const auto digest = eng::Md5(Utf8::ToAsciiBytes(input));
    std::string out;
    out.reserve(digest.size() * 2);
    for (const uint8_t byte : digest) {
        // The high four bits come first, so byte 0xA7 is written as A7.
        out.push_back(HEX[byte >> 4]);
        out.push_back(HEX[byte & 0xF]);
    }
    return out;
}

} // namespace ZVCore

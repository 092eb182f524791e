// MD5 of ASCII-folded text as upper-case hex (vendor id, cache file names, session and ad ids).
// Built on the engine's codec (eng_codec).
#pragma once

#include <string>
#include <string_view>

namespace ZVCore {

class Encryption {
public:
    Encryption() = delete;

    // 32 upper-case hex digits; characters above 127 are hashed as '?'.
    [[nodiscard]] static std::string CalculateMD5Hash(std::string_view input);
};

} // namespace ZVCore

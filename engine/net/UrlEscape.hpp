// Escaping of text (UTF-8 bytes) for URLs: form style for query values and bodies, plain percent-encoding for
// path segments. Letters, digits and "-._~" pass; every other byte becomes %XX with upper-case hex.
#pragma once

#include <string>
#include <string_view>

namespace eng::net {

// application/x-www-form-urlencoded: a space becomes "+".
[[nodiscard]] std::string EscapeUrl(std::string_view text);
// "+" reads as a space; %XX in either case gives the byte; a "%" not followed by two hex digits stays as is.
[[nodiscard]] std::string UnescapeUrl(std::string_view text);

// Percent-encoding for one path segment: a space becomes "%20" and "/" is escaped too.
[[nodiscard]] std::string EscapeUrlPath(std::string_view text);
// As UnescapeUrl, but "+" stays a plus.
[[nodiscard]] std::string UnescapeUrlPath(std::string_view text);

} // namespace eng::net

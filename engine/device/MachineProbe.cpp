/*
 * Turns raw host text into profile values: locale names into language and country, meminfo lines
 * into megabytes, a machine id into a hashed one. The parsers keep no state, and input they can't
 * read leaves an optional unset, so a missing value stays distinct from a real zero.
 * LocaleFromEnvironment alone reads the host itself, and its result is in the form ParseLocale
 * takes.
 */
#include "engine/device/MachineProbe.hpp"

#include <cctype>
#include <charconv>
#include <cstdint>
#include <cstdlib>

namespace eng {
namespace {

bool AllLetters(std::string_view text) {
    // The cast is needed because isalpha is undefined for negative char values.
    for (const char c : text)
        if (!std::isalpha(static_cast<unsigned char>(c))) return false;
    return !text.empty();
}

std::string Cased(std::string_view text, bool upper) {
    std::string out(text);
    for (char& c : out)
        c = static_cast<char>(upper ? std::toupper(static_cast<unsigned char>(c))
                                    : std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::uint64_t Fnv1a(std::string_view text, std::uint64_t hash) {
    for (const char c : text) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

// splitmix64 finaliser: spreads FNV's weak low bits over the whole word.
std::uint64_t Mix(std::uint64_t z) {
    // Each step is reversible, so two different hashes never mix to the same value.
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

} // namespace

LocaleParts ParseLocale(std::string_view name) {
    LocaleParts parts;
    name = name.substr(0, name.find_first_of(".@"));
    const auto underscore = name.find_first_of("_-");
    const std::string_view language = name.substr(0, underscore);
    if (language.size() < 2 || language.size() > 3 || !AllLetters(language)) return parts;
    parts.language = Cased(language, false);
    if (underscore != std::string_view::npos) {
        const std::string_view country = name.substr(underscore + 1);
        // A country that isn't two letters is dropped while the language stays: "zh_Hans_CN" gives
        // only zh.
        if (country.size() == 2 && AllLetters(country)) parts.country = Cased(country, true);
    }
    return parts;
}

std::string LocaleFromEnvironment() {
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != '\0') return value;
    }
    return {};
}

MemoryInfo ParseMeminfo(std::string_view text) {
    MemoryInfo info;
    while (!text.empty()) {
        const auto end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // Advances before the continues below, so a skipped line can't stall the loop.
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);

        const auto colon = line.find(':');
        if (colon == std::string_view::npos) continue;
        const std::string_view key = line.substr(0, colon);
        std::string_view rest = line.substr(colon + 1);
        // from_chars rejects leading spaces and stops at the blank before the unit: "MemTotal:
        // 2049 kB" gives 2049 / 1024 = 2 MB.
        const auto digits = rest.find_first_not_of(' ');
        if (digits == std::string_view::npos) continue;
        rest = rest.substr(digits);
        std::int64_t kb = 0;
        const auto [ptr, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), kb);
        if (ec != std::errc{} || kb < 0) continue;
        const int mb = static_cast<int>(kb / 1024);
        // The whole key must match, so "SwapCached" is not taken for "Cached".
        if (key == "MemTotal")
            info.totalMB = mb;
        else if (key == "MemFree")
            info.freeMB = mb;
        else if (key == "Cached")
            info.cachedMB = mb;
    }
    return info;
}

std::string HashDeviceId(std::string_view machineId) {
    // Trailing whitespace is cut so that a final newline doesn't change the id.
    while (!machineId.empty() && std::isspace(static_cast<unsigned char>(machineId.back())))
        machineId.remove_suffix(1);
    if (machineId.empty()) return "n/a";
    static constexpr char HEX[] = "0123456789abcdef";
    std::string id;
    // Each salt starts its own 64-bit hash, written as 16 digits from the high end with leading
    // zeros kept.
    for (const std::uint64_t salt : {0x6472766b2d6964ULL, 0x6465766963652dULL}) {
        std::uint64_t hash = Mix(Fnv1a(machineId, 0xcbf29ce484222325ULL ^ salt));
        for (int shift = 60; shift >= 0; shift -= 4)
            id.push_back(HEX[(hash >> shift) & 0xF]);
    }
    return id;
}

} // namespace eng

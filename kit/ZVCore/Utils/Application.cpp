/*
 * Serves the built-in version text whole or cut to a number of parts, and orders two dotted
 * versions part by part as integers. Both the cutting and the ordering rely on SplitParts, whose
 * views point into the caller's text, so that text must outlive them.
 */
#include "kit/ZVCore/Utils/Application.hpp"

#include "kit/ZVCore/Utils/EmbededVersion.hpp"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <vector>

namespace ZVCore {

namespace {

std::vector<std::string_view> SplitParts(std::string_view version) {
    std::vector<std::string_view> parts;
    while (true) {
        const size_t dot = version.find('.');
        // With no dot left, npos takes the rest of the text, so even an empty text yields one
        // empty part and parts[0] exists for GetApplicationVersion.
        parts.push_back(version.substr(0, dot));
        if (dot == std::string_view::npos) return parts;
        version.remove_prefix(dot + 1);
    }
}

int64_t PartValue(std::string_view part) {
    while (!part.empty() && part.front() == ' ')
        part.remove_prefix(1);
    while (!part.empty() && part.back() == ' ')
        part.remove_suffix(1);
    if (!part.empty() && part.front() == '+') part.remove_prefix(1);
    int64_t value = 0;
    const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), value);
    // Text left over after the digits, as in 7b, or a number too large for 64 bits makes the whole
    // part 0.
    if (error != std::errc() || end != part.data() + part.size()) return 0;
    return value;
}

} // namespace

std::string Application::GetApplicationVersion() {
    return std::string(EmbededVersion::Version);
}

std::string Application::GetApplicationVersion(int depth) {
    const std::vector<std::string_view> parts = SplitParts(EmbededVersion::Version);
    const size_t wanted = static_cast<size_t>(std::max(depth, 1));
    std::string out(parts[0]);
    for (size_t i = 1; i < wanted; ++i) {
        out.push_back('.');
        if (i < parts.size()) {
            out.append(parts[i]);
        } else {
            out.push_back('0');
        }
    }
    return out;
}

bool Application::PrecedesVersion(std::string_view version, std::string_view versionToCompare) {
    const std::vector<std::string_view> mine = SplitParts(version);
    const std::vector<std::string_view> theirs = SplitParts(versionToCompare);
    // 1.3 against 1.3.7 ties on 1 and 3, then 0 against 7 gives true; 1.3.7 against 1.3 ties on
    // both parts and gives false.
    for (size_t i = 0; i < theirs.size(); ++i) {
        const int64_t left = i < mine.size() ? PartValue(mine[i]) : 0;
        const int64_t right = PartValue(theirs[i]);
        if (left != right) return right > left;
    }
    return false;
}

} // namespace ZVCore

// Readers for what the Linux host reports (locale, /proc/meminfo, machine id), kept apart from the
// files so they can be checked on fixed text.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace eng {

struct LocaleParts {
    std::optional<std::string> language; // lower case
    std::optional<std::string> country;  // upper case
};

// "en_US.UTF-8@euro" -> en, US; "de" -> de; "C", "POSIX" and malformed names give nothing.
[[nodiscard]] LocaleParts ParseLocale(std::string_view name);

// The first non-empty of LC_ALL, LC_MESSAGES and LANG.
[[nodiscard]] std::string LocaleFromEnvironment();

struct MemoryInfo {
    std::optional<int> totalMB;
    std::optional<int> freeMB;
    std::optional<int> cachedMB;
};

// /proc/meminfo text: MemTotal, MemFree and Cached, in kB.
[[nodiscard]] MemoryInfo ParseMeminfo(std::string_view text);

// A stable id derived from the machine id; the raw id never leaves this function. 32 hex digits,
// or "n/a" for an empty id.
[[nodiscard]] std::string HashDeviceId(std::string_view machineId);

} // namespace eng

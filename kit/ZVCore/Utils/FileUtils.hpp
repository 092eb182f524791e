// Whole-text-file reads and replacements for the kit (localisation, caches, exported data).
// std::filesystem and the engine log (eng_core); nothing here throws.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace ZVCore {

class FileUtils {
public:
    FileUtils() = delete;

    // The file's text, or that of sFileName + ".txt" when the first is missing; none when neither
    // exists or reading fails. A leading byte-order mark is honoured.
    [[nodiscard]] static std::optional<std::string> ReadTextFile(std::string_view sFileName);

    // Creates sFilePath (with parents) when missing and replaces sFilePath/sFileName with the text
    // (UTF-8, no byte-order mark). The new file is written aside and renamed into place, so a crash
    // leaves the old content or the new one. A failure goes to the engine log and is returned.
    [[nodiscard]] static std::error_code CreateWriteTextFile(std::string_view sFilePath,
                                                             std::string_view sFileName,
                                                             std::string_view sTextContents);
};

} // namespace ZVCore

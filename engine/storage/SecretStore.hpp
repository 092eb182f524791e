// Credential storage: one file per secret in a folder only the user can open (folder 0700, files 0600).
// Names are encoded into file names, so no name can form a path; writes are atomic.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace eng {

class SecretStore {
public:
    static constexpr const char* DEFAULT_FOLDER_NAME = "secrets";
    // Longest name whose encoded file name stays within the file-system limit.
    static constexpr std::size_t MAX_NAME_BYTES = 120;

    // Uses DEFAULT_FOLDER_NAME in the persistent-data folder.
    SecretStore();
    explicit SecretStore(std::string folder);

    [[nodiscard]] std::optional<std::string> Get(std::string_view name) const;
    // False when the name is too long or the write failed; the previous secret then stays.
    [[nodiscard]] bool Set(std::string_view name, std::string_view secret);
    // True when no secret of that name is left.
    bool Delete(std::string_view name);

    [[nodiscard]] const std::string& Folder() const { return m_folder; }

private:
    [[nodiscard]] std::optional<std::string> FilePath(std::string_view name) const;
    [[nodiscard]] bool EnsureFolder() const;

    std::string m_folder;
};

} // namespace eng

#include "engine/storage/SecretStore.hpp"

#include "engine/storage/Folders.hpp"
#include "engine/storage/detail/AtomicFile.hpp"

#include <cerrno>
#include <filesystem>
#include <span>
#include <sys/stat.h>
#include <unistd.h>

namespace eng {
namespace {

namespace fs = std::filesystem;

constexpr unsigned FOLDER_MODE = 0700;
constexpr unsigned FILE_MODE = 0600;
constexpr const char* FILE_PREFIX = "s-";
constexpr const char* FILE_SUFFIX = ".secret";

// Hex keeps every byte of the name, and its alphabet has no separator or dot to build a path from.
std::string EncodeName(std::string_view name) {
    static constexpr char DIGITS[] = "0123456789abcdef";
    std::string out = FILE_PREFIX;
    out.reserve(out.size() + name.size() * 2 + 8);
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        out += DIGITS[byte >> 4];
        out += DIGITS[byte & 0x0f];
    }
    out += FILE_SUFFIX;
    return out;
}

} // namespace

SecretStore::SecretStore()
    : SecretStore((fs::path(Folders::PersistentDataPath()) / DEFAULT_FOLDER_NAME).string()) {}

SecretStore::SecretStore(std::string folder) : m_folder(std::move(folder)) {}

std::optional<std::string> SecretStore::FilePath(std::string_view name) const {
    if (name.size() > MAX_NAME_BYTES || m_folder.empty()) return std::nullopt;
    return (fs::path(m_folder) / EncodeName(name)).string();
}

bool SecretStore::EnsureFolder() const {
    if (!detail::CreateDirectoriesWithMode(m_folder, FOLDER_MODE)) return false;
    // An existing folder may have been made with wider bits; tighten it if it is ours.
    struct stat info {};
    if (::lstat(m_folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return false;
    if (info.st_uid != ::getuid()) return false;
    if ((info.st_mode & 07777) != FOLDER_MODE) return ::chmod(m_folder.c_str(), FOLDER_MODE) == 0;
    return true;
}

std::optional<std::string> SecretStore::Get(std::string_view name) const {
    const auto path = FilePath(name);
    if (!path) return std::nullopt;
    // A planted link must not redirect the read.
    return detail::ReadFileText(*path, detail::ReadOptions{.noFollow = true});
}

bool SecretStore::Set(std::string_view name, std::string_view secret) {
    const auto path = FilePath(name);
    if (!path || !EnsureFolder()) return false;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(secret.data());
    return detail::WriteFileAtomic(*path, std::span<const std::uint8_t>(bytes, secret.size()),
                                   detail::WriteOptions{.mode = FILE_MODE});
}

bool SecretStore::Delete(std::string_view name) {
    const auto path = FilePath(name);
    if (!path) return true; // such a name can never have been stored
    if (::unlink(path->c_str()) == 0 || errno == ENOENT) return true;
    return false;
}

} // namespace eng

#include "engine/storage/detail/AtomicFile.hpp"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace eng::detail {
namespace {

namespace fs = std::filesystem;

// Room left for the temporary suffix within the usual 255-byte name limit.
constexpr std::size_t MAX_TEMP_STEM = 200;
constexpr int TEMP_NAME_ATTEMPTS = 16;

std::atomic<unsigned> s_tempCounter{0};

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor() {
        if (m_fd >= 0) ::close(m_fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    [[nodiscard]] int Get() const { return m_fd; }
    [[nodiscard]] bool IsValid() const { return m_fd >= 0; }
    // Closes now and reports whether the close itself succeeded (it can surface write errors).
    [[nodiscard]] bool Close() {
        const int fd = m_fd;
        m_fd = -1;
        return fd < 0 || ::close(fd) == 0;
    }

private:
    int m_fd;
};

int OpenForRead(const fs::path& path, ReadOptions options) {
    int flags = O_RDONLY | O_CLOEXEC;
    if (options.noFollow) flags |= O_NOFOLLOW;
    int fd;
    do {
        fd = ::open(path.c_str(), flags);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// Reads into `out` at `used`, up to its size. Returns the bytes read, or -1 on error.
template <class Buffer> ssize_t ReadSome(int fd, Buffer& out, std::size_t used) {
    for (;;) {
        const ssize_t got = ::read(fd, out.data() + used, out.size() - used);
        if (got >= 0 || errno != EINTR) return got;
    }
}

template <class Buffer> bool ReadAll(const fs::path& path, ReadOptions options, Buffer& out) {
    FileDescriptor fd(OpenForRead(path, options));
    if (!fd.IsValid()) return false;
    struct stat info {};
    if (::fstat(fd.Get(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    // The size is a hint: the file may change while being read, and some report no size at all.
    // One spare byte lets the read that finds the end go without growing the buffer.
    out.resize(static_cast<std::size_t>(info.st_size) + 1);
    std::size_t used = 0;
    for (;;) {
        const ssize_t got = ReadSome(fd.Get(), out, used);
        if (got < 0) return false;
        if (got == 0) break;
        used += static_cast<std::size_t>(got);
        if (used == out.size()) out.resize(out.size() * 2);
    }
    out.resize(used);
    return true;
}

bool WriteAll(int fd, std::span<const std::uint8_t> data) {
    while (!data.empty()) {
        const ssize_t put = ::write(fd, data.data(), data.size());
        if (put < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data = data.subspan(static_cast<std::size_t>(put));
    }
    return true;
}

bool SyncDirectory(const fs::path& dir) {
    FileDescriptor fd(::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.IsValid()) return false;
    return ::fsync(fd.Get()) == 0;
}

fs::path TempNameFor(const fs::path& path, unsigned pid, unsigned counter) {
    std::string stem = path.filename().string().substr(0, MAX_TEMP_STEM);
    // A leading dot keeps it out of plain listings; the pid and counter keep concurrent writers apart.
    std::string name = "." + stem + ".tmp-" + std::to_string(pid) + "-" + std::to_string(counter);
    return path.parent_path() / name;
}

} // namespace

std::optional<std::vector<std::uint8_t>> ReadFileBytes(const fs::path& path, ReadOptions options) {
    std::vector<std::uint8_t> out;
    if (!ReadAll(path, options, out)) return std::nullopt;
    return out;
}

std::optional<std::string> ReadFileText(const fs::path& path, ReadOptions options) {
    std::string out;
    if (!ReadAll(path, options, out)) return std::nullopt;
    return out;
}

bool WriteFileAtomic(const fs::path& path, std::span<const std::uint8_t> data, WriteOptions options) {
    if (path.empty() || !path.has_filename()) return false;

    mode_t mode = 0666;
    if (options.mode) {
        mode = static_cast<mode_t>(*options.mode & 07777);
    } else {
        struct stat info {};
        if (::stat(path.c_str(), &info) == 0) {
            if (!S_ISREG(info.st_mode)) return false;
            mode = info.st_mode & 07777;
        }
    }

    const auto pid = static_cast<unsigned>(::getpid());
    fs::path temp;
    int rawFd = -1;
    for (int attempt = 0; attempt < TEMP_NAME_ATTEMPTS && rawFd < 0; ++attempt) {
        temp = TempNameFor(path, pid, s_tempCounter.fetch_add(1, std::memory_order_relaxed));
        rawFd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (rawFd < 0 && errno != EEXIST && errno != EINTR) return false;
    }
    FileDescriptor fd(rawFd);
    if (!fd.IsValid()) return false;

    // An explicit mode must hold exactly, whatever the umask.
    bool ok = !options.mode || ::fchmod(fd.Get(), mode) == 0;
    ok = ok && WriteAll(fd.Get(), data);
    ok = ok && ::fsync(fd.Get()) == 0;
    ok = fd.Close() && ok;
    ok = ok && ::rename(temp.c_str(), path.c_str()) == 0;
    if (!ok) {
        ::unlink(temp.c_str());
        return false;
    }
    // The rename itself must reach the disk too, or a power cut could bring the old name back.
    SyncDirectory(path.parent_path());
    return true;
}

bool CreateDirectoriesWithMode(const fs::path& path, unsigned mode) {
    if (path.empty()) return false;
    std::error_code ec;
    if (fs::is_directory(path, ec)) return true;

    fs::path current;
    for (const fs::path& part : path.lexically_normal()) {
        if (part.empty()) continue;
        current /= part;
        if (fs::is_directory(current, ec)) continue;
        if (::mkdir(current.c_str(), static_cast<mode_t>(mode)) != 0 && errno != EEXIST) return false;
        // Lost a race with another creator: fine as long as it is a folder.
        if (!fs::is_directory(current, ec)) return false;
    }
    return true;
}

} // namespace eng::detail

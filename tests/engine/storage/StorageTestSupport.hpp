// Test helpers for the storage tests: a scratch folder per test and a child process that reports
// progress through a pipe until it is killed.
#pragma once

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace eng::test {

class ScopedTempDir {
public:
    ScopedTempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "eng-storage-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr) m_path = pattern;
    }
    ~ScopedTempDir() {
        std::error_code ec;
        // Tests may leave read-only folders behind; make them removable first.
        for (auto it = std::filesystem::recursive_directory_iterator(m_path, ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
            if (it->is_directory(ec))
                std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                             std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(m_path, ec);
    }
    ScopedTempDir(const ScopedTempDir&) = delete;
    ScopedTempDir& operator=(const ScopedTempDir&) = delete;

    [[nodiscard]] const std::filesystem::path& Path() const { return m_path; }
    [[nodiscard]] std::string operator/(std::string_view name) const { return (m_path / name).string(); }

private:
    std::filesystem::path m_path;
};

// Runs `body` in a forked child. The child calls the given report function after each step it has
// finished; the parent waits for reports and kills the child wherever it happens to be.
class ReportingChild {
public:
    using Report = std::function<void(std::int64_t)>;

    explicit ReportingChild(const std::function<void(const Report&)>& body) {
        int fds[2];
        if (::pipe(fds) != 0) return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(fds[0]);
            const int out = fds[1];
            body([out](std::int64_t value) {
                // 8 bytes are below PIPE_BUF, so each report arrives whole.
                while (::write(out, &value, sizeof value) < 0 && errno == EINTR) {
                }
            });
            ::_exit(0);
        }
        ::close(fds[1]);
        m_readFd = fds[0];
    }
    ~ReportingChild() {
        (void)Kill();
        if (m_readFd >= 0) ::close(m_readFd);
    }
    ReportingChild(const ReportingChild&) = delete;
    ReportingChild& operator=(const ReportingChild&) = delete;

    [[nodiscard]] bool Started() const { return m_pid > 0 && m_readFd >= 0; }

    // Blocks until `count` more reports have arrived; false if the child went away first.
    [[nodiscard]] bool WaitForReports(int count) {
        for (int i = 0; i < count; ++i)
            if (!ReadOne(GUARD_TIMEOUT_MS)) return false;
        return true;
    }

    // SIGKILLs the child, reaps it and returns the last value it managed to report.
    std::optional<std::int64_t> Kill() {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            int status = 0;
            while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
            }
            m_pid = -1;
            while (ReadOne(0)) {
            }
        }
        return m_last;
    }

private:
    // Only guards against a hung child; a healthy one reports within milliseconds.
    static constexpr int GUARD_TIMEOUT_MS = 30000;

    bool ReadOne(int timeoutMs) {
        if (m_readFd < 0) return false;
        pollfd pfd{m_readFd, POLLIN, 0};
        if (::poll(&pfd, 1, timeoutMs) <= 0) return false;
        std::int64_t value = 0;
        std::size_t got = 0;
        while (got < sizeof value) {
            const ssize_t n = ::read(m_readFd, reinterpret_cast<char*>(&value) + got, sizeof value - got);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            got += static_cast<std::size_t>(n);
        }
        m_last = value;
        return true;
    }

    pid_t m_pid = -1;
    int m_readFd = -1;
    std::optional<std::int64_t> m_last;
};

} // namespace eng::test

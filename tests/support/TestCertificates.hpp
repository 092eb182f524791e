// A throw-away certificate authority and a server certificate for 127.0.0.1 and localhost, made at test time
// and written as PEM files to a fresh temporary folder (removed again on destruction). Needs OpenSSL 3.
#pragma once

#include <filesystem>
#include <optional>

namespace eng::test {

class TestCertificates {
public:
    // nullopt when OpenSSL or the file system fails.
    [[nodiscard]] static std::optional<TestCertificates> Create();

    TestCertificates(TestCertificates&& other) noexcept;
    TestCertificates& operator=(TestCertificates&& other) noexcept;
    TestCertificates(const TestCertificates&) = delete;
    TestCertificates& operator=(const TestCertificates&) = delete;
    ~TestCertificates();

    // The file a client trusts.
    [[nodiscard]] const std::filesystem::path& CaFile() const { return m_caFile; }
    [[nodiscard]] const std::filesystem::path& ServerCertFile() const { return m_serverCertFile; }
    [[nodiscard]] const std::filesystem::path& ServerKeyFile() const { return m_serverKeyFile; }

private:
    explicit TestCertificates(std::filesystem::path folder);

    std::filesystem::path m_folder;
    std::filesystem::path m_caFile;
    std::filesystem::path m_serverCertFile;
    std::filesystem::path m_serverKeyFile;
};

} // namespace eng::test

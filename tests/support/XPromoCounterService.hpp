// A stand-in for the cross-promotion counter service: HTTPS on its own throw-away certificates, with the
// "read", "write" and "creative-read" paths. Keeps every body it received and answers each path with the
// reply the test set (an empty JSON object by default).
#pragma once

#include "tests/support/TestCertificates.hpp"
#include "tests/support/TestHttpServer.hpp"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace eng::test {

class XPromoCounterService {
public:
    // nullptr when the server cannot start.
    [[nodiscard]] static std::unique_ptr<XPromoCounterService> Start();

    // Base address, ending in "/".
    [[nodiscard]] std::string BaseUrl() const;
    [[nodiscard]] std::string CaFile() const;
    void SetReply(const std::string& path, TestHttpReply reply);
    // Bodies received on a path ("read", "write", "creative-read"), oldest first.
    [[nodiscard]] std::vector<std::string> Bodies(const std::string& path) const;

private:
    XPromoCounterService() = default;
    void Route(const std::string& path);

    std::optional<TestCertificates> m_certs;
    std::unique_ptr<TestHttpServer> m_server;
    mutable std::mutex m_mutex;
    std::vector<std::pair<std::string, std::string>> m_bodies;
    std::vector<std::pair<std::string, TestHttpReply>> m_replies;
};

} // namespace eng::test

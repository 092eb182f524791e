// A real HTTP or HTTPS server on 127.0.0.1 with a system-chosen port, for tests of code that talks HTTP.
// Routes answer with scripted replies; a reply can come late, never (until Stop) or break off after its head.
// Needs cpp-httplib (kept in the source) and, for HTTPS, a TestCertificates.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace eng::test {

class TestCertificates;

using TestHttpFields = std::vector<std::pair<std::string, std::string>>;

// What the server received.
struct TestHttpSeen {
    std::string method;
    std::string path; // without the query
    std::string body;
    TestHttpFields headers;
    TestHttpFields query; // decoded

    // Case-insensitive; first value.
    [[nodiscard]] std::optional<std::string> Header(std::string_view name) const;
    [[nodiscard]] std::vector<std::string> Headers(std::string_view name) const;
    [[nodiscard]] std::optional<std::string> Query(std::string_view name) const;
};

struct TestHttpReply {
    int status = 200;
    std::string body;
    std::string contentType = "text/plain";
    TestHttpFields headers;                // names may repeat
    std::chrono::milliseconds delay{0};    // answer this late (cut short by Stop)
    bool hang = false;                     // answer only once the server stops
    bool dropAfterHead = false;            // send status line and headers, then close the connection
    std::optional<std::size_t> stallAfter; // send this many body bytes, then hang until the server stops

    [[nodiscard]] static TestHttpReply Text(std::string body, int status = 200);
    [[nodiscard]] static TestHttpReply Hang();
    [[nodiscard]] static TestHttpReply Stall(std::string body, std::size_t after);
    [[nodiscard]] static TestHttpReply DropAfterHead(std::string promisedBody);
    TestHttpReply& Header(std::string name, std::string value);
    TestHttpReply& Delay(std::chrono::milliseconds by);
};

using TestHttpHandler = std::function<TestHttpReply(const TestHttpSeen&)>;

class TestHttpServer {
public:
    // nullptr when the server cannot start.
    [[nodiscard]] static std::unique_ptr<TestHttpServer> StartPlain();
    [[nodiscard]] static std::unique_ptr<TestHttpServer> StartTls(const TestCertificates& certs);

    ~TestHttpServer();
    TestHttpServer(const TestHttpServer&) = delete;
    TestHttpServer& operator=(const TestHttpServer&) = delete;

    // Exact path match; method "*" takes any. HEAD falls back to the GET route. Later routes win.
    // Unrouted requests get 404.
    void Route(std::string method, std::string path, TestHttpHandler handler);
    void Reply(std::string method, std::string path, TestHttpReply reply);

    [[nodiscard]] std::uint16_t Port() const;
    [[nodiscard]] bool IsTls() const;
    // "http(s)://127.0.0.1:<port>" + path; host "localhost" when asked, to exercise name checks.
    [[nodiscard]] std::string Url(std::string_view path, bool byName = false) const;

    [[nodiscard]] std::vector<TestHttpSeen> Received() const;

    // Releases hanging replies and joins the server threads. Also done by the destructor.
    void Stop();
    // Stops, then serves again on the same port with the same routes, as a server back from an outage.
    // False when the port cannot be taken again.
    [[nodiscard]] bool Restart();

private:
    struct Impl;
    explicit TestHttpServer(std::unique_ptr<Impl> impl);
    static std::unique_ptr<TestHttpServer> Start(std::unique_ptr<Impl> impl);
    // Port 0: one the system picks.
    static bool Listen(Impl& impl, int port);

    std::unique_ptr<Impl> m_impl;
};

// A loopback TCP port that nothing listens on (bound once by the system, then released).
[[nodiscard]] std::uint16_t UnusedTcpPort();

} // namespace eng::test

/*
 * Wraps cpp-httplib so that tests can script replies and inspect the requests that came in. Listen
 * sends the registered HTTP methods to Impl::Handle, which records the request, picks a route,
 * runs its handler and then plays out any delay, hang or broken body. Routes, recorded requests
 * and the stopping flag share one mutex, while handlers run outside it. Stop sets that flag and
 * wakes every waiting reply before joining the listener. Routes, port and recorded requests live
 * in Impl rather than in the library's server object, so they survive Restart.
 */
#include "tests/support/TestHttpServer.hpp"

#include "tests/support/TestCertificates.hpp"

#include <httplib.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <condition_variable>
#include <csignal>
#include <mutex>
#include <thread>

namespace eng::test {

namespace {

constexpr auto START_LIMIT = std::chrono::seconds(5);

// The four-iterator form of equal also compares lengths, so "Host" does not match "Hostname". The
// casts matter because tolower is undefined for negative char values.
bool SameName(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

} // namespace

std::optional<std::string> TestHttpSeen::Header(std::string_view name) const {
    for (const auto& [key, value] : headers) {
        if (SameName(key, name)) return value;
    }
    return std::nullopt;
}

std::vector<std::string> TestHttpSeen::Headers(std::string_view name) const {
    std::vector<std::string> values;
    for (const auto& [key, value] : headers) {
        if (SameName(key, name)) values.push_back(value);
    }
    return values;
}

// Unlike header names, query names are compared with case; the first match wins.
std::optional<std::string> TestHttpSeen::Query(std::string_view name) const {
    for (const auto& [key, value] : query) {
        if (key == name) return value;
    }
    return std::nullopt;
}

TestHttpReply TestHttpReply::Text(std::string body, int status) {
    TestHttpReply reply;
    reply.status = status;
    reply.body = std::move(body);
    return reply;
}

TestHttpReply TestHttpReply::Hang() {
    TestHttpReply reply;
    reply.hang = true;
    return reply;
}

TestHttpReply TestHttpReply::Stall(std::string body, std::size_t after) {
    TestHttpReply reply = Text(std::move(body));
    reply.stallAfter = after;
    return reply;
}

TestHttpReply TestHttpReply::DropAfterHead(std::string promisedBody) {
    TestHttpReply reply = Text(std::move(promisedBody));
    reply.dropAfterHead = true;
    return reply;
}

TestHttpReply& TestHttpReply::Header(std::string name, std::string value) {
    headers.emplace_back(std::move(name), std::move(value));
    return *this;
}

TestHttpReply& TestHttpReply::Delay(std::chrono::milliseconds by) {
    delay = by;
    return *this;
}

struct TestHttpServer::Impl {
    struct RouteEntry {
        std::string method;
        std::string path;
        TestHttpHandler handler;
    };

    std::unique_ptr<httplib::Server> server;
    bool tls = false;
    std::string certFile;
    std::string keyFile;
    std::thread listener;
    int port = 0;

    mutable std::mutex mutex;
    std::condition_variable wake;
    bool stopping = false;
    std::vector<RouteEntry> routes;
    std::vector<TestHttpSeen> seen;

    // Call with the mutex held. The search runs backwards so that a later route shadows an earlier
    // one, which also means a later GET route beats an earlier HEAD route. The handler is returned
    // as a copy, so it can run after unlocking even if routes grows; an empty one means no match.
    TestHttpHandler FindHandler(const std::string& method, const std::string& path) const {
        for (auto it = routes.rbegin(); it != routes.rend(); ++it) {
            const bool methodFits =
                it->method == "*" || it->method == method || (method == "HEAD" && it->method == "GET");
            if (methodFits && it->path == path) return it->handler;
        }
        return nullptr;
    }

    void Handle(const httplib::Request& req, httplib::Response& res) {
        TestHttpSeen seenNow{req.method, req.path, req.body, {}, {}};
        // Both lists follow the order of the library's multimaps, which need not be the order
        // sent.
        for (const auto& [key, value] : req.headers)
            seenNow.headers.emplace_back(key, value);
        for (const auto& [key, value] : req.params)
            seenNow.query.emplace_back(key, value);

        TestHttpHandler handler;
        {
            std::lock_guard lock(mutex);
            // Recorded before the handler runs, so Received already shows a request whose reply is
            // still hanging.
            seen.push_back(seenNow);
            handler = FindHandler(req.method, req.path);
        }
        // Runs without the mutex, so a slow handler does not block other requests, Route or
        // Received. It must not call Stop, which would wait for the very thread it runs on.
        TestHttpReply reply = handler ? handler(seenNow) : TestHttpReply::Text("not found", 404);

        // A hang takes precedence over a delay. Once Stop ends either wait, the code below still
        // prepares the reply.
        if (reply.hang || reply.delay.count() > 0) {
            std::unique_lock lock(mutex);
            if (reply.hang) {
                wake.wait(lock, [&] { return stopping; });
            } else {
                wake.wait_for(lock, reply.delay, [&] { return stopping; });
            }
        }

        res.status = reply.status;
        for (const auto& [key, value] : reply.headers)
            res.set_header(key, value);
        // At least 1 byte is promised even for an empty body, because a length of 0 would make the
        // reply complete with nothing left to break off.
        if (reply.dropAfterHead) {
            // The head goes out with a length promise, then the provider gives up and the connection closes.
            const std::size_t promised = std::max<std::size_t>(reply.body.size(), 1);
            res.set_content_provider(promised, reply.contentType,
                                     [](std::size_t, std::size_t, httplib::DataSink&) { return false; });
            return;
        }
        if (reply.stallAfter) {
            // With a 10-byte body and stallAfter 4, the first call writes 4 bytes and the next, at
            // offset 4, waits for Stop and then fails, leaving 6 bytes unsent. A value of 20 is
            // cut to 10, so the whole body goes out.
            const std::size_t stall = std::min(*reply.stallAfter, reply.body.size());
            // The provider runs after this method has returned and its reply is gone, so it shares
            // ownership of the text.
            auto body = std::make_shared<std::string>(std::move(reply.body));
            res.set_content_provider(
                body->size(), reply.contentType,
                [this, body, stall](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                    if (offset < stall) {
                        return sink.write(body->data() + offset, std::min(length, stall - offset));
                    }
                    std::unique_lock lock(mutex);
                    wake.wait(lock, [&] { return stopping; });
                    return false;
                });
            return;
        }
        res.set_content(reply.body, reply.contentType);
    }
};

TestHttpServer::TestHttpServer(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}

TestHttpServer::~TestHttpServer() {
    Stop();
}

std::unique_ptr<TestHttpServer> TestHttpServer::StartPlain() {
    auto impl = std::make_unique<Impl>();
    impl->server = std::make_unique<httplib::Server>();
    return Start(std::move(impl));
}

std::unique_ptr<TestHttpServer> TestHttpServer::StartTls(const TestCertificates& certs) {
    auto impl = std::make_unique<Impl>();
    impl->certFile = certs.ServerCertFile().string();
    impl->keyFile = certs.ServerKeyFile().string();
    // The library reads both files here, and Restart reads them again, so the TestCertificates
    // object must still exist for a restart.
    impl->server = std::make_unique<httplib::SSLServer>(impl->certFile.c_str(), impl->keyFile.c_str());
    impl->tls = true;
    return Start(std::move(impl));
}

std::unique_ptr<TestHttpServer> TestHttpServer::Start(std::unique_ptr<Impl> impl) {
    // On failure Listen leaves no running thread behind, so impl can simply be destroyed.
    if (!Listen(*impl, 0)) return nullptr;
    return std::unique_ptr<TestHttpServer>(new TestHttpServer(std::move(impl)));
}

// Stop keeps impl.port, which lets clients reconnect to the URL they already have.
bool TestHttpServer::Restart() {
    Stop();
    Impl& impl = *m_impl;
    if (impl.tls) {
        impl.server = std::make_unique<httplib::SSLServer>(impl.certFile.c_str(), impl.keyFile.c_str());
    } else {
        impl.server = std::make_unique<httplib::Server>();
    }
    {
        std::lock_guard lock(impl.mutex);
        // Cleared after Stop has joined the old threads and before listening again. Left set, it
        // would end new hangs at once and make the next Stop return without joining.
        impl.stopping = false;
    }
    return Listen(impl, impl.port);
}

bool TestHttpServer::Listen(Impl& impl, int port) {
    // A client that went away must not kill the test process when the server writes to it.
    std::signal(SIGPIPE, SIG_IGN);
    httplib::Server& server = *impl.server;
    // An SSLServer is invalid when its certificate or key could not be loaded.
    if (!server.is_valid()) return false;
    // One request per connection, so stopping never waits on an idle keep-alive connection.
    server.set_keep_alive_max_count(1);
    // These limits, in seconds, keep a silent or stuck client from holding up the join in Stop for
    // long.
    server.set_read_timeout(2);
    server.set_write_timeout(2);
    Impl* raw = &impl;
    const auto handler = [raw](const httplib::Request& req, httplib::Response& res) {
        raw->Handle(req, res);
    };
    // HEAD needs no registration of its own, since the library passes it to the Get handlers.
    server.Get(".*", handler);
    server.Post(".*", handler);
    server.Put(".*", handler);
    server.Patch(".*", handler);
    server.Delete(".*", handler);
    server.Options(".*", handler);

    // Binding happens before the thread starts, so the port is known and a bind failure can be
    // reported directly.
    if (port == 0) {
        impl.port = server.bind_to_any_port("127.0.0.1");
        if (impl.port <= 0) return false;
    } else if (!server.bind_to_port("127.0.0.1", port)) {
        return false;
    }
    impl.listener = std::thread([&server] { server.listen_after_bind(); });
    const auto limit = std::chrono::steady_clock::now() + START_LIMIT;
    // Stopping a server that is not yet running could be lost, so wait until it runs, up to
    // START_LIMIT.
    while (!server.is_running() && std::chrono::steady_clock::now() < limit) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (!server.is_running()) {
        server.stop();
        // Destroying a joinable std::thread ends the process, so it is joined on this path too.
        impl.listener.join();
        return false;
    }
    return true;
}

// May be called while the server is running; the route applies to requests looked up afterwards.
void TestHttpServer::Route(std::string method, std::string path, TestHttpHandler handler) {
    std::lock_guard lock(m_impl->mutex);
    m_impl->routes.push_back({std::move(method), std::move(path), std::move(handler)});
}

void TestHttpServer::Reply(std::string method, std::string path, TestHttpReply reply) {
    // Each request gets its own copy of the reply, so moving the body out in Handle does not empty
    // the stored one.
    Route(std::move(method), std::move(path),
          [reply = std::move(reply)](const TestHttpSeen&) { return reply; });
}

std::uint16_t TestHttpServer::Port() const {
    return static_cast<std::uint16_t>(m_impl->port);
}

bool TestHttpServer::IsTls() const {
    return m_impl->tls;
}

// The path is appended as given, so it should start with a slash. Over TLS, byName works only if
// the certificate also names localhost.
std::string TestHttpServer::Url(std::string_view path, bool byName) const {
    return std::string(m_impl->tls ? "https://" : "http://") + (byName ? "localhost" : "127.0.0.1") + ":" +
           std::to_string(m_impl->port) + std::string(path);
}

std::vector<TestHttpSeen> TestHttpServer::Received() const {
    std::lock_guard lock(m_impl->mutex);
    return m_impl->seen;
}

void TestHttpServer::Stop() {
    {
        std::lock_guard lock(m_impl->mutex);
        // Makes repeated calls harmless, such as an explicit Stop followed by the destructor.
        if (m_impl->stopping) return;
        m_impl->stopping = true;
    }
    // Comes before the join because hanging replies occupy threads that the listener waits for as
    // it shuts down.
    m_impl->wake.notify_all();
    m_impl->server->stop();
    if (m_impl->listener.joinable()) m_impl->listener.join();
}

// Returns 0 on failure. The port field starts at 0, which asks the system to choose, and
// getsockname then reads the choice back in network byte order.
std::uint16_t UnusedTcpPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return 0;
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof sa;
    std::uint16_t port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len) == 0)
        port = ntohs(sa.sin_port);
    ::close(fd);
    return port;
}

} // namespace eng::test

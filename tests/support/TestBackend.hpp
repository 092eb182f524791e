// A stand-in game backend for tests of the backend client: HTTPS on 127.0.0.1 with a certificate authority
// made at test time. It reads each request's authentication payload, checks its signature with the named
// player's creation key (a request that names a player without that player's valid signature gets a 401
// answer), creates and returns players on "users", and answers other endpoints as scripted: an answer
// envelope with resources, a bare HTTP status (the special statuses, 500), a garbage or truncated body, a
// hang, or a connection dropped without an answer. Needs TestHttpServer and TestCertificates; OpenSSL and
// nlohmann_json stay in the source.
#pragma once

#include "tests/support/TestHttpServer.hpp"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace eng::test {

class TestCertificates;

struct TestBackendReply {
    enum class Kind { Envelope, Status, Raw, Hang, NoAnswer };

    Kind kind = Kind::Envelope;
    // Envelope: the answer's status code; Status and Raw: the HTTP status.
    int code = 200;
    std::string message = "OK";
    // Envelope: JSON text of "resources".
    std::string resources = "{}";
    // Envelope: the backend clock ("time"), epoch ms.
    std::optional<std::int64_t> time;
    // Raw: the body as it is sent.
    std::string body;
    std::chrono::milliseconds delay{0};

    [[nodiscard]] static TestBackendReply Resources(std::string resourcesJson, int code = 200);
    // An empty body with that HTTP status (202, 421, 423, 426, 428, 503, 500...).
    [[nodiscard]] static TestBackendReply Status(int httpStatus);
    [[nodiscard]] static TestBackendReply Raw(std::string body, int httpStatus = 200);
    // Answers only once the backend stops.
    [[nodiscard]] static TestBackendReply Hang();
    // The head goes out, then the connection closes: no answer arrives.
    [[nodiscard]] static TestBackendReply NoAnswer();
    TestBackendReply& Time(std::int64_t backendEpochMs);
    TestBackendReply& Message(std::string text);
    TestBackendReply& Delay(std::chrono::milliseconds by);
};

struct TestBackendPlayer {
    std::string id;
    std::string creationKey;
};

// One request as the backend read it.
struct TestBackendCall {
    std::string method;
    // Below the base URL, without query ("users", "users/p1").
    std::string endpoint;
    // From the query, else from the payload; "" when the request names no player.
    std::string playerId;
    // Payload members as text (strings as they are, other JSON values as JSON text).
    TestHttpFields payload;
    std::optional<std::string> requestData;
    std::optional<std::string> requestDataHash;
    // The payload carries a signature that the named player's creation key reproduces.
    bool signatureValid = false;
    TestHttpSeen http;

    [[nodiscard]] std::optional<std::string> Payload(std::string_view name) const;
};

class TestBackend {
public:
    // Null when the certificates or the server cannot be made.
    [[nodiscard]] static std::unique_ptr<TestBackend> Start();
    ~TestBackend();
    TestBackend(const TestBackend&) = delete;
    TestBackend& operator=(const TestBackend&) = delete;

    // "https://127.0.0.1:<port>/".
    [[nodiscard]] std::string BaseUrl() const;
    // The PEM file a client must trust to reach the backend.
    [[nodiscard]] std::string CaFile() const;

    // Answers every call of method and endpoint (no leading "/"; method "*" takes any) with the replies in
    // turn, the last one repeating. A later script of the same route replaces it. Scripts win over the
    // built-in "users" answers.
    void Script(std::string method, std::string endpoint, std::vector<TestBackendReply> replies);
    void Script(std::string method, std::string endpoint, TestBackendReply reply) {
        Script(std::move(method), std::move(endpoint), std::vector<TestBackendReply>{std::move(reply)});
    }

    // Answers every call of method and endpoint with what `handler` makes of it (on the server's thread,
    // under the backend's lock, after the signature check). Scripts of the same route win over it; it
    // wins over the built-in "users" answers.
    using Handler = std::function<TestBackendReply(const TestBackendCall&)>;
    void Serve(std::string method, std::string endpoint, Handler handler);

    // A player the backend knows (as if created earlier), with a fresh creation key.
    TestBackendPlayer AddPlayer(std::string id);
    [[nodiscard]] std::optional<TestBackendPlayer> FindPlayer(std::string_view id) const;
    [[nodiscard]] std::vector<TestBackendPlayer> Players() const;

    [[nodiscard]] std::vector<TestBackendCall> Calls() const;
    [[nodiscard]] std::vector<TestBackendCall> Calls(std::string_view method,
                                                     std::string_view endpoint) const;

    // Releases hanging answers; also done by the destructor. Until Restart, connections are refused.
    void Stop();
    // Back from an outage: the same address, certificate, players and scripts. False when the port
    // cannot be taken again.
    [[nodiscard]] bool Restart();

    // The envelope text of an answer: {"response": "<{"status": {...}, "resources": ..., "time": ...}>"}.
    [[nodiscard]] static std::string Envelope(const TestBackendReply& reply);
    // Base64 HMAC-SHA256, computed apart from the client's own code.
    [[nodiscard]] static std::string Sign(std::string_view key, std::string_view message);

private:
    struct Impl;
    explicit TestBackend(std::unique_ptr<Impl> impl);

    std::unique_ptr<Impl> m_impl;
};

} // namespace eng::test

/*
 * Runs an HTTPS server, turns each request into a TestBackendCall and picks its answer. Handle is
 * the centre: it reads the payload, checks the signature, records the call, then tries scripts,
 * handlers and the built-in players answers in that order. Script, Serve and AddPlayer fill the
 * tables that Handle reads and register the path with the server. One mutex guards scripts,
 * handlers, players and calls, which the server and the test share; methods ending in Locked
 * expect it to be held.
 */
#include "tests/support/TestBackend.hpp"

#include "tests/support/TestCertificates.hpp"

#include <nlohmann/json.hpp>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <mutex>
#include <utility>

namespace eng::test {

namespace {

constexpr std::string_view USERS = "users";

std::string Base64(const unsigned char* bytes, size_t size) {
    // EVP_EncodeBlock writes 4 characters for each started group of 3 bytes plus a closing NUL,
    // hence the extra 1. For 32 bytes that is 4 * 11 + 1 = 45; the resize below cuts the text to
    // the 44 characters written.
    std::string out(4 * ((size + 2) / 3) + 1, '\0');
    const int written =
        EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), bytes, static_cast<int>(size));
    out.resize(written > 0 ? static_cast<size_t>(written) : 0);
    return out;
}

// The text itself is the key: Sign uses its characters without decoding them, so a client has to
// do the same.
std::string NewCreationKey() {
    unsigned char bytes[32];
    if (RAND_bytes(bytes, sizeof bytes) != 1) return "fallback-creation-key";
    return Base64(bytes, sizeof bytes);
}

std::int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

nlohmann::json PlayerRecord(const std::string& id) {
    const std::int64_t now = NowMs();
    return {{"object_id", id}, {"object_type", "player"}, {"created_on", now}, {"updated_on", now}};
}

std::string PlayerResources(const TestBackendPlayer& player, bool withKey) {
    nlohmann::json resources = {{"hits", {{player.id, PlayerRecord(player.id)}}},
                                {"order", nlohmann::json::array({player.id})}};
    // Only the answer that creates a player carries the key; later reads leave it out.
    if (withKey) resources["creation_key"] = player.creationKey;
    return resources.dump();
}

TestHttpReply ToHttp(const TestBackendReply& reply) {
    TestHttpReply http;
    switch (reply.kind) {
    // The HTTP status is 200 whatever the reply's code, which travels inside the envelope:
    // Resources with 404 arrives as HTTP 200 with status code 404 in its body.
    case TestBackendReply::Kind::Envelope:
        http = TestHttpReply::Text(TestBackend::Envelope(reply), 200);
        http.contentType = "application/json";
        break;
    case TestBackendReply::Kind::Status:
        http = TestHttpReply::Text("", reply.code);
        break;
    case TestBackendReply::Kind::Raw:
        http = TestHttpReply::Text(reply.body, reply.code);
        break;
    case TestBackendReply::Kind::Hang:
        http = TestHttpReply::Hang();
        break;
    case TestBackendReply::Kind::NoAnswer:
        http = TestHttpReply::DropAfterHead("{\"response\": \"\"}");
        break;
    }
    // Set after the switch, since each case replaces the whole http object.
    http.delay = reply.delay;
    return http;
}

// The authentication payload: the query of a GET, else the JSON body.
void ReadPayload(const TestHttpSeen& seen, TestBackendCall& call) {
    if (seen.method == "GET" || seen.method == "HEAD") {
        call.payload = seen.query;
    } else {
        // A body that is not a JSON object leaves the payload empty and raises no exception.
        const nlohmann::json body = nlohmann::json::parse(seen.body, nullptr, false);
        if (body.is_object()) {
            // Strings are taken as they are, because dump would add quotes and the signature check
            // needs the exact text. The number 5 becomes the text 5.
            for (const auto& [name, value] : body.items())
                call.payload.emplace_back(name, value.is_string() ? value.get<std::string>() : value.dump());
        }
    }
    call.requestData = call.Payload("request_data");
    call.requestDataHash = call.Payload("request_data_hash");
    // The query wins over the payload. A request that names a player in neither keeps an empty
    // playerId, and Handle then asks for no signature.
    if (std::optional<std::string> id = seen.Query("auth_player_id")) {
        call.playerId = *id;
    } else if (std::optional<std::string> named = call.Payload("auth_player_id")) {
        call.playerId = *named;
    }
}

} // namespace

TestBackendReply TestBackendReply::Resources(std::string resourcesJson, int code) {
    TestBackendReply reply;
    reply.kind = Kind::Envelope;
    reply.code = code;
    reply.resources = std::move(resourcesJson);
    return reply;
}

TestBackendReply TestBackendReply::Status(int httpStatus) {
    TestBackendReply reply;
    reply.kind = Kind::Status;
    reply.code = httpStatus;
    return reply;
}

TestBackendReply TestBackendReply::Raw(std::string body, int httpStatus) {
    TestBackendReply reply;
    reply.kind = Kind::Raw;
    reply.code = httpStatus;
    reply.body = std::move(body);
    return reply;
}

TestBackendReply TestBackendReply::Hang() {
    TestBackendReply reply;
    reply.kind = Kind::Hang;
    return reply;
}

TestBackendReply TestBackendReply::NoAnswer() {
    TestBackendReply reply;
    reply.kind = Kind::NoAnswer;
    return reply;
}

// Returns the object itself so that calls can be chained. On a temporary, as in
// Resources(...).Message(...), the result must be copied before the statement ends, which a return
// by value does.
TestBackendReply& TestBackendReply::Time(std::int64_t backendEpochMs) {
    time = backendEpochMs;
    return *this;
}

TestBackendReply& TestBackendReply::Message(std::string text) {
    message = std::move(text);
    return *this;
}

TestBackendReply& TestBackendReply::Delay(std::chrono::milliseconds by) {
    delay = by;
    return *this;
}

std::optional<std::string> TestBackendCall::Payload(std::string_view name) const {
    // With a repeated name, the first value is returned.
    for (const auto& [key, value] : payload)
        if (key == name) return value;
    return std::nullopt;
}

// The server's route callbacks hold a pointer to this object. It lives on the heap, so the pointer
// stays good when Start moves the unique_ptr into the TestBackend.
struct TestBackend::Impl {
    struct Scripted {
        std::vector<TestBackendReply> replies;
        // Counts the calls answered so far and may run past the end of replies.
        size_t next = 0;
    };

    std::optional<TestCertificates> certs;
    std::unique_ptr<TestHttpServer> server;

    mutable std::mutex mutex;
    // Keyed by method + " " + endpoint.
    std::map<std::string, Scripted> scripts;
    // Keyed by method + " " + endpoint.
    std::map<std::string, TestBackend::Handler> handlers;
    std::vector<TestBackendPlayer> players;
    std::vector<TestBackendCall> calls;
    int nextPlayer = 1;

    void RoutePath(const std::string& endpoint) {
        // The route takes any method, because Handle tells methods apart itself and also records
        // calls that no script or handler covers.
        server->Route("*", "/" + endpoint, [this](const TestHttpSeen& seen) { return Handle(seen); });
    }

    // The result points into players and is good only until that vector changes, so use it under
    // the lock and copy what is to be kept.
    const TestBackendPlayer* FindPlayerLocked(std::string_view id) const {
        for (const TestBackendPlayer& player : players)
            if (player.id == id) return &player;
        return nullptr;
    }

    std::optional<TestBackendReply> ScriptedLocked(const std::string& method, const std::string& endpoint) {
        // The exact method is tried before "*". A script with no replies counts as none, and the
        // search goes on.
        for (const std::string& key : {method + " " + endpoint, "* " + endpoint}) {
            auto found = scripts.find(key);
            if (found == scripts.end() || found->second.replies.empty()) continue;
            Scripted& scripted = found->second;
            // With replies A and B, three calls get A, B, B: next is 0, 1, 2 and is held at the
            // last position, 1.
            const TestBackendReply reply =
                scripted.replies[std::min(scripted.next, scripted.replies.size() - 1)];
            ++scripted.next;
            return reply;
        }
        return std::nullopt;
    }

    // Built-in answers of the players service.
    TestBackendReply UsersLocked(const TestBackendCall& call) {
        if (call.method == "POST" && call.endpoint == USERS) {
            TestBackendPlayer player{"player-" + std::to_string(nextPlayer++), NewCreationKey()};
            players.push_back(player);
            // Gives the new player a path of its own, so that a later read of users/player-1
            // reaches Handle.
            server->Route("*", "/" + std::string(USERS) + "/" + player.id,
                          [this](const TestHttpSeen& seen) { return Handle(seen); });
            return TestBackendReply::Resources(PlayerResources(player, true), 201);
        }
        const std::string prefix = std::string(USERS) + "/";
        // Tests for the prefix at position 0 only; users/player-1 then yields the id player-1
        // after 6 characters. The method plays no part here.
        if (call.endpoint.rfind(prefix, 0) == 0) {
            if (const TestBackendPlayer* player = FindPlayerLocked(call.endpoint.substr(prefix.size())))
                return TestBackendReply::Resources(PlayerResources(*player, false), 200);
        }
        return TestBackendReply::Resources("{}", 404).Message("Not found");
    }

    TestHttpReply Handle(const TestHttpSeen& seen) {
        TestBackendCall call;
        call.method = seen.method;
        // Drops the leading slash to match the keys of Script and Serve: /users/p1 becomes
        // users/p1.
        call.endpoint = seen.path.empty() ? seen.path : seen.path.substr(1);
        call.http = seen;
        ReadPayload(seen, call);

        std::lock_guard lock(mutex);
        if (!call.playerId.empty()) {
            const TestBackendPlayer* player = FindPlayerLocked(call.playerId);
            // An unknown player, missing data or a missing hash gives false; && stops before a
            // null player or an empty optional is read.
            call.signatureValid = player && call.requestData && call.requestDataHash &&
                                  Sign(player->creationKey, *call.requestData) == *call.requestDataHash;
        }
        // Recorded before the rejection below, so Calls also shows refused requests, with
        // signatureValid false.
        calls.push_back(call);
        if (!call.playerId.empty() && !call.signatureValid)
            return ToHttp(TestBackendReply::Resources("{}", 401).Message("Invalid signature"));
        if (std::optional<TestBackendReply> scripted = ScriptedLocked(call.method, call.endpoint))
            return ToHttp(*scripted);
        // The handler runs with the mutex held, and the mutex is not recursive: a handler must not
        // call Script, Serve, Calls or another locking method of this backend.
        for (const std::string& key : {call.method + " " + call.endpoint, "* " + call.endpoint})
            if (const auto served = handlers.find(key); served != handlers.end())
                return ToHttp(served->second(call));
        return ToHttp(UsersLocked(call));
    }
};

TestBackend::TestBackend(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}

TestBackend::~TestBackend() {
    // The server has to stop while Impl is whole. The mutex and the tables are declared after
    // server, so they are destroyed before it, and a request handled in between would use them.
    Stop();
}

std::unique_ptr<TestBackend> TestBackend::Start() {
    auto impl = std::make_unique<Impl>();
    impl->certs = TestCertificates::Create();
    // Other methods use certs and server without a check, so no TestBackend is made unless both
    // exist.
    if (!impl->certs) return nullptr;
    impl->server = TestHttpServer::StartTls(*impl->certs);
    if (!impl->server) return nullptr;
    impl->RoutePath(std::string(USERS));
    return std::unique_ptr<TestBackend>(new TestBackend(std::move(impl)));
}

std::string TestBackend::BaseUrl() const {
    return m_impl->server->Url("/");
}

std::string TestBackend::CaFile() const {
    return m_impl->certs->CaFile().string();
}

void TestBackend::Script(std::string method, std::string endpoint, std::vector<TestBackendReply> replies) {
    {
        std::lock_guard lock(m_impl->mutex);
        // A new script starts at its first reply, even if the one it replaces was part-way
        // through.
        m_impl->scripts[method + " " + endpoint] = Impl::Scripted{std::move(replies), 0};
    }
    // Registered after the entry is stored, so the first request on a new path already finds it.
    m_impl->RoutePath(endpoint);
}

void TestBackend::Serve(std::string method, std::string endpoint, Handler handler) {
    {
        std::lock_guard lock(m_impl->mutex);
        m_impl->handlers[method + " " + endpoint] = std::move(handler);
    }
    m_impl->RoutePath(endpoint);
}

TestBackendPlayer TestBackend::AddPlayer(std::string id) {
    TestBackendPlayer player{std::move(id), NewCreationKey()};
    {
        std::lock_guard lock(m_impl->mutex);
        m_impl->players.push_back(player);
    }
    m_impl->RoutePath(std::string(USERS) + "/" + player.id);
    // The caller gets the key too, which it needs to sign requests as this player.
    return player;
}

std::optional<TestBackendPlayer> TestBackend::FindPlayer(std::string_view id) const {
    std::lock_guard lock(m_impl->mutex);
    const TestBackendPlayer* player = m_impl->FindPlayerLocked(id);
    return player ? std::optional<TestBackendPlayer>(*player) : std::nullopt;
}

std::vector<TestBackendPlayer> TestBackend::Players() const {
    std::lock_guard lock(m_impl->mutex);
    return m_impl->players;
}

std::vector<TestBackendCall> TestBackend::Calls() const {
    std::lock_guard lock(m_impl->mutex);
    return m_impl->calls;
}

std::vector<TestBackendCall> TestBackend::Calls(std::string_view method, std::string_view endpoint) const {
    std::vector<TestBackendCall> matching;
    // Works on a snapshot from Calls(), which does its own locking, so matches can be moved out
    // without touching the recorded list.
    for (TestBackendCall& call : Calls())
        if ((method == "*" || call.method == method) && call.endpoint == endpoint)
            matching.push_back(std::move(call));
    return matching;
}

void TestBackend::Stop() {
    if (m_impl && m_impl->server) m_impl->server->Stop();
}

bool TestBackend::Restart() {
    return m_impl && m_impl->server && m_impl->server->Restart();
}

std::string TestBackend::Envelope(const TestBackendReply& reply) {
    nlohmann::json resources = nlohmann::json::parse(reply.resources, nullptr, false);
    // Text that is not valid JSON becomes an empty object, so the envelope itself stays well
    // formed; Raw is the kind for broken bodies.
    if (resources.is_discarded()) resources = nlohmann::json::object();
    nlohmann::json inner = {{"status", {{"code", reply.code}, {"message", reply.message}}},
                            {"resources", std::move(resources)}};
    if (reply.time) inner["time"] = *reply.time;
    // The inner object is dumped to text and stored as a string, so a client parses twice: the
    // outer body, then the content of response.
    return nlohmann::json{{"response", inner.dump()}}.dump();
}

std::string TestBackend::Sign(std::string_view key, std::string_view message) {
    unsigned char mac[EVP_MAX_MD_SIZE];
    size_t size = 0;
    // Runs over the exact bytes of the message, so one added space changes the result. SHA-256
    // gives 32 bytes, hence 44 characters of Base64; a failure gives an empty string.
    if (!EVP_Q_mac(nullptr, "HMAC", nullptr, "SHA256", nullptr, key.data(), key.size(),
                   reinterpret_cast<const unsigned char*>(message.data()), message.size(), mac, sizeof mac,
                   &size))
        return {};
    return Base64(mac, size);
}

} // namespace eng::test

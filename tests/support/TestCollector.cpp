/*
 * Receives event batches through a TestHttpServer and keeps what arrived for a test to inspect.
 * Posts run through Impl::Handle on server threads, where the scripted fault is applied, the body
 * is split and its objects are stored and counted. The test reads copies of that state, with one
 * mutex guarding both sides. A hanging post waits on a condition variable, so shutdown must wake
 * it before the server's threads are joined.
 */
#include "tests/support/TestCollector.hpp"

#include "tests/support/TestCertificates.hpp"

#include <nlohmann/json.hpp>

#include <condition_variable>
#include <mutex>
#include <optional>

namespace eng::test {

// The route handler keeps a raw pointer to this struct, so it must outlive the server threads.
// Members declared after server are destroyed before it, which is why the collector's destructor
// calls Stop first.
struct TestCollector::Impl {
    std::optional<TestCertificates> certs;
    std::unique_ptr<TestHttpServer> server;
    std::string idKey;
    mutable std::mutex mutex;
    std::condition_variable released;
    std::uint64_t releaseGeneration = 0;
    Fault fault = Fault::None;
    std::vector<std::string> events;
    std::map<std::string, int> counts;
    std::size_t seen = 0;
    std::size_t taken = 0;
    std::size_t malformed = 0;
    bool stopping = false;

    TestHttpReply Handle(const TestHttpSeen& request) {
        std::unique_lock lock(mutex);
        ++seen;
        // Read once, so a SetFault during a hang does not change how this post is answered.
        const Fault now = fault;
        if (now == Fault::Status500) return TestHttpReply::Text("collector failure", 500);
        if (now == Fault::Hang) {
            // Each post waits for a generation other than the one it met. One that arrives at
            // generation 0 leaves when ReleaseHanging makes it 1; one that arrives after that
            // waits for 2.
            const std::uint64_t generation = releaseGeneration;
            released.wait(lock, [&] { return stopping || releaseGeneration != generation; });
            return TestHttpReply::Text("released", 503);
        }
        std::vector<std::string> objects;
        // The objects go to a local vector first, so a body that turns out malformed half way
        // leaves no events behind.
        if (!SplitObjects(request.body, objects)) {
            ++malformed;
            return TestHttpReply::Text("malformed", 400);
        }
        ++taken;
        for (std::string& object : objects) {
            std::string id;
            // The false argument makes a parse failure yield a discarded value instead of an
            // exception.
            const nlohmann::json parsed = nlohmann::json::parse(object, nullptr, false);
            if (parsed.is_object() && parsed.contains(idKey)) {
                const nlohmann::json& value = parsed[idKey];
                // Strings are used without quotes and other values as JSON text, so 42 and "42"
                // share one count.
                id = value.is_string() ? value.get<std::string>() : value.dump();
            }
            ++counts[id];
            events.push_back(std::move(object));
        }
        // The events are already stored here, so a client that resends after this answer raises
        // their counts to 2.
        if (now == Fault::GarbageAnswer) return TestHttpReply::Text("\x01\x02 not json {", 200);
        return TestHttpReply::Text("{}", 200);
    }
};

TestCollector::TestCollector(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}

TestCollector::~TestCollector() {
    Stop();
}

std::unique_ptr<TestCollector> TestCollector::Start(std::string idKey) {
    auto impl = std::make_unique<Impl>();
    impl->idKey = std::move(idKey);
    impl->certs = TestCertificates::Create();
    if (!impl->certs) return nullptr;
    impl->server = TestHttpServer::StartTls(*impl->certs);
    if (!impl->server) return nullptr;
    // Moving impl below leaves the struct at the same address, so the captured pointer stays
    // valid.
    Impl* raw = impl.get();
    impl->server->Route("POST", "/", [raw](const TestHttpSeen& request) { return raw->Handle(request); });
    return std::unique_ptr<TestCollector>(new TestCollector(std::move(impl)));
}

std::string TestCollector::Url() const {
    return m_impl->server->Url("/");
}

std::string TestCollector::CaFile() const {
    return m_impl->certs->CaFile().string();
}

void TestCollector::SetFault(Fault fault) {
    std::lock_guard lock(m_impl->mutex);
    m_impl->fault = fault;
}

void TestCollector::ReleaseHanging() {
    {
        std::lock_guard lock(m_impl->mutex);
        // Changed under the mutex so that a waiter cannot miss it between its check and its sleep.
        // The fault stays as set, so under Hang later posts wait again.
        ++m_impl->releaseGeneration;
    }
    m_impl->released.notify_all();
}

std::vector<std::string> TestCollector::Events() const {
    std::lock_guard lock(m_impl->mutex);
    return m_impl->events;
}

std::map<std::string, int> TestCollector::CountsById() const {
    std::lock_guard lock(m_impl->mutex);
    return m_impl->counts;
}

std::size_t TestCollector::PostsSeen() const {
    std::lock_guard lock(m_impl->mutex);
    return m_impl->seen;
}

std::size_t TestCollector::PostsTaken() const {
    std::lock_guard lock(m_impl->mutex);
    return m_impl->taken;
}

std::size_t TestCollector::MalformedBodies() const {
    std::lock_guard lock(m_impl->mutex);
    return m_impl->malformed;
}

std::vector<std::string> TestCollector::Values(std::string_view key) const {
    std::vector<std::string> values;
    // Events() returns a copy, so parsing runs without the lock. Events lacking the key still get
    // an entry, which keeps positions in step with that copy.
    for (const std::string& event : Events()) {
        const nlohmann::json parsed = nlohmann::json::parse(event, nullptr, false);
        if (!parsed.is_object() || !parsed.contains(key)) {
            values.emplace_back();
            continue;
        }
        const nlohmann::json& value = parsed[std::string(key)];
        values.push_back(value.is_string() ? value.get<std::string>() : value.dump());
    }
    return values;
}

// Tracks brace depth and cuts an object each time it returns to 0: {"a":1}{"b":2} gives indexes 0
// to 6 and 7 to 13. Pass an empty vector, since results are appended and may be partial on
// failure.
bool TestCollector::SplitObjects(std::string_view body, std::vector<std::string>& objects) {
    std::size_t start = 0;
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (std::size_t index = 0; index < body.size(); ++index) {
        const char c = body[index];
        // Braces inside strings must not change the depth, and an escaped quote must not end the
        // string.
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            if (depth == 0) return false;
            inString = true;
        } else if (c == '{') {
            if (depth == 0) start = index;
            ++depth;
        } else if (c == '}') {
            if (--depth < 0) return false;
            if (depth == 0) {
                std::string object(body.substr(start, index - start + 1));
                // Brace counting alone would accept text such as {a}, so each piece must also
                // parse.
                if (!nlohmann::json::parse(object, nullptr, false).is_object()) return false;
                objects.push_back(std::move(object));
            }
        } else if (depth == 0 && c != ' ' && c != '\n' && c != '\r' && c != '\t') {
            return false;
        }
    }
    // An unclosed object or string fails, and so does a body that is empty or only white space.
    return depth == 0 && !inString && !objects.empty();
}

void TestCollector::Stop() {
    if (!m_impl) return;
    {
        std::lock_guard lock(m_impl->mutex);
        m_impl->stopping = true;
    }
    // Waiters must wake before the server stops, because stopping joins the threads they occupy.
    m_impl->released.notify_all();
    if (m_impl->server) m_impl->server->Stop();
}

} // namespace eng::test

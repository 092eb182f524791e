// A stand-in analytics collector for tests: HTTPS on 127.0.0.1 (its own certificate authority) taking
// POSTs of concatenated JSON event objects. It takes a batch only when it answers 200: then every event
// is kept and counted by its id (the value under a chosen key). Faults can be scripted per post: a 500,
// a hang until released (the client times out), or a garbage answer with status 200 that still counts as
// taken. Needs TestHttpServer and TestCertificates; nlohmann_json stays in the source.
#pragma once

#include "tests/support/TestHttpServer.hpp"

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace eng::test {

class TestCollector {
public:
    enum class Fault { None, Status500, Hang, GarbageAnswer };

    // Null when the certificates or the server cannot be made.
    [[nodiscard]] static std::unique_ptr<TestCollector> Start(std::string idKey = "app_action_id");
    ~TestCollector();
    TestCollector(const TestCollector&) = delete;
    TestCollector& operator=(const TestCollector&) = delete;

    // "https://127.0.0.1:<port>/".
    [[nodiscard]] std::string Url() const;
    [[nodiscard]] std::string CaFile() const;

    // How posts are answered from now on.
    void SetFault(Fault fault);
    // Lets hanging posts go (they are answered 503 and not taken).
    void ReleaseHanging();

    // The events of every taken batch, in arrival order, as JSON objects' texts.
    [[nodiscard]] std::vector<std::string> Events() const;
    // Taken events by id; events without the id key count under "".
    [[nodiscard]] std::map<std::string, int> CountsById() const;
    // Posts seen (taken or not) and posts taken.
    [[nodiscard]] std::size_t PostsSeen() const;
    [[nodiscard]] std::size_t PostsTaken() const;
    // Bodies that did not split into JSON objects.
    [[nodiscard]] std::size_t MalformedBodies() const;
    // The value of `key` in each taken event, as text ("" where missing).
    [[nodiscard]] std::vector<std::string> Values(std::string_view key) const;

    // Splits a body of concatenated JSON objects; false when it is not one.
    [[nodiscard]] static bool SplitObjects(std::string_view body, std::vector<std::string>& objects);

    void Stop();

private:
    struct Impl;
    explicit TestCollector(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_impl;
};

} // namespace eng::test

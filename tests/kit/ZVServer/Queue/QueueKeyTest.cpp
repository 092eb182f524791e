// Request URLs and queue keys against fixed values; keys are checked with the test backend's own HMAC.
#include "kit/ZVServer/Server/Server.hpp"

#include "kit/ZVServer/Server/Request.hpp"
#include "tests/support/TestBackend.hpp"

#include <gtest/gtest.h>

#include <string>

namespace ZVServer::Server {
namespace {

using eng::test::TestBackend;
using ZVCore::Hashtable;
using ZVCore::Value;

// The trailing slash is part of the base, so the expected URLs show the endpoint joined straight
// onto it.
constexpr std::string_view BASE = "https://live.backend.invalid:743/";

// An empty object or action drops out together with its slash: gdpr with no object gives
// gdpr/consent, not gdpr//consent. The slash inside an object becomes %2F, so an id cannot add a
// path segment, while the slash in an endpoint stays as it is.
TEST(QueueKeyTest, AuthUrlJoinsTheSegmentsAndEscapesObjectAndAction) {
    const struct {
        const char* endpoint;
        const char* object;
        const char* action;
        const char* url;
    } cases[] = {
        {"games-settings", "", "", "https://live.backend.invalid:743/games-settings"},
        {"users", "p1", "", "https://live.backend.invalid:743/users/p1"},
        {"gdpr", "", "consent", "https://live.backend.invalid:743/gdpr/consent"},
        {"products", "code 7/x", "purchase",
         "https://live.backend.invalid:743/products/code%207%2Fx/purchase"},
        // Endpoints are paths of their own.
        {"dravolk/levels", "", "", "https://live.backend.invalid:743/dravolk/levels"},
    };
    for (const auto& c : cases) {
        Request request;
        request.endpoint = c.endpoint;
        request.uriObject = c.object;
        request.action = c.action;
        EXPECT_EQ(Server::BuildAuthURL(BASE, request), c.url) << c.endpoint;
    }
}

// The signed text is compared byte for byte, including the space after each comma and none after
// the colon, so a change in how arguments are written changes the keys. Missing arguments sign as
// {}, not as an empty text.
TEST(QueueKeyTest, KeyIsTheUrlKeyedHmacOfTheRawBodyOrTheArguments) {
    const std::string url = "https://live.backend.invalid:743/users";
    const struct {
        const char* name;
        Hashtable args;
        std::string argsString;
        const char* signedText;
    } cases[] = {
        {"no arguments", {}, "", "{}"},
        {"arguments", Hashtable{{"limit", 1000}, {"sort_by", "new"}}, "",
         R"({"limit":1000, "sort_by":"new"})"},
        {"a raw body wins", Hashtable{{"limit", 1000}}, "[events]", "[events]"},
    };
    for (const auto& c : cases) {
        RequestData data;
        data.args = c.args;
        data.argsString = c.argsString;
        const std::optional<std::string> key = Server::MakeQueueKey(url, data);
        ASSERT_TRUE(key) << c.name;
        EXPECT_EQ(*key, TestBackend::Sign(url, c.signedText)) << c.name;
        // The length does not depend on the signed text: two characters and a whole table both
        // give 44.
        EXPECT_EQ(key->size(), 44u) << c.name;
    }
}

// Two separately built tables with equal content must meet under one key, while the same table
// under another URL must not.
TEST(QueueKeyTest, EqualArgumentsShareAKeyAndUnwritableOnesHaveNone) {
    RequestData first;
    first.args = Hashtable{{"a", 1}, {"b", "x"}};
    RequestData second;
    second.args = Hashtable{{"a", 1}, {"b", "x"}};
    EXPECT_EQ(Server::MakeQueueKey("u", first), Server::MakeQueueKey("u", second));
    EXPECT_NE(Server::MakeQueueKey("u", first), Server::MakeQueueKey("v", first));

    // A value that cannot be written yields an empty optional, not a key, so callers have to test
    // the result before using it.
    RequestData bad;
    bad.args = Hashtable{{"widget", Value::Unsupported("Widget")}};
    EXPECT_FALSE(Server::MakeQueueKey("u", bad));
}

} // namespace
} // namespace ZVServer::Server

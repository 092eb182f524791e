/*
 * Checks how a request normalises its headers, which body and content type its constructors leave,
 * and how both reach the web request spec. The cases build a request, read it back through the
 * header getters and the raw body, and compare the spec made from it. The response test at the end
 * covers header lookups on an object that has no web request behind it.
 */
#include "kit/ZVServer/HTTP/Request.hpp"

#include "engine/core/Log.hpp"
#include "kit/ZVServer/HTTP/Response.hpp"
#include "kit/ZVServer/JSON/JSON.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace HTTP {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

std::string BodyText(const Request& request) {
    // The marker keeps a missing body distinct from a body of zero bytes, which would also read as
    // "".
    if (!request.BodyRaw()) return "<none>";
    return std::string(request.BodyRaw()->begin(), request.BodyRaw()->end());
}

TEST(HTTPRequest, HeaderNamesAreLowerCasedAndTrimmedAndMayCarrySeveralValues) {
    Request request("GET", "https://api.test/users");
    request.AddHeader(" X-Trace\t", "  a ");
    request.AddHeader("x-trace", "b");
    request.AddHeader("Accept", "text/plain");
    // Both spellings fold to one name, so this replaces text/plain instead of adding a second
    // value.
    request.SetHeader("ACCEPT", " application/json ");

    // With several values under one name a request gives the first; a response, tested below,
    // gives the last.
    EXPECT_EQ(request.GetHeader("X-TRACE"), "a");
    EXPECT_THAT(request.GetHeaders("x-trace"), ElementsAre("a", "b"));
    EXPECT_THAT(request.GetHeaders(), ElementsAre("x-trace: a", "x-trace: b", "accept: application/json"));

    // An absent name reads "" and, asked for its list, gets an empty one that stays.
    EXPECT_EQ(request.GetHeader("cookie"), "");
    // The list comes back by reference, so the push lands in the request itself and reaches the
    // spec built below.
    request.GetHeaders("Cookie").push_back("c=1");
    EXPECT_EQ(request.GetHeader("cookie"), "c=1");

    const eng::net::HttpRequestSpec spec = request.MakeWebRequestSpec();
    EXPECT_EQ(spec.method, "GET");
    EXPECT_EQ(spec.url, "https://api.test/users");
    EXPECT_THAT(spec.headers.FindAll("x-trace"), ElementsAre("a", "b"));
    EXPECT_EQ(spec.headers.Find("cookie"), "c=1");
    EXPECT_TRUE(spec.body.empty());
}

TEST(HTTPRequest, BodiesOfEachConstructor) {
    const ZVCore::Hashtable table{{"name", "x"}, {"n", 5}};
    // In the last row a string literal converts to bool more readily than to std::string under C++
    // overload rules, so it would select the cache flag unless a closer constructor takes it.
    const struct {
        const char* name;
        Request request;
        const char* body;
        bool json;
    } cases[] = {
        {"no body", Request("GET", "u"), "<none>", false},
        {"use cache", Request("GET", "u", true), "<none>", false},
        {"table", Request("POST", "u", table), R"({"name":"x", "n":5})", true},
        {"text", Request("PUT", "u", std::string("{\"a\":1}")), R"({"a":1})", true},
        {"text literal is not the cache flag", Request("PUT", "u", "null"), "null", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BodyText(c.request), c.body) << c.name;
        if (c.json) {
            EXPECT_THAT(c.request.GetHeaders(), ElementsAre("content-type: application/json")) << c.name;
        } else {
            EXPECT_THAT(c.request.GetHeaders(), IsEmpty()) << c.name;
        }
    }
    // These two checks find their rows by position, so a row inserted above them shifts the
    // indexes.
    EXPECT_TRUE(cases[1].request.useCache);
    EXPECT_EQ(cases[2].request.MakeWebRequestSpec().body, R"({"name":"x", "n":5})");
}

TEST(HTTPRequest, ATableTheWriterCannotExpressGivesNoBody) {
    eng::LogCapture log;
    const Request request("POST", "u", ZVCore::Hashtable{{"colour", ZVCore::Value::Unsupported("Colour")}});
    EXPECT_FALSE(request.BodyRaw().has_value());
    // The content type is set even though no body was produced, so the header alone does not prove
    // that there is one.
    EXPECT_EQ(request.GetHeader("content-type"), "application/json");
    EXPECT_TRUE(log.Contains("cannot be written as JSON", eng::LogLevel::Error));
}

TEST(HTTPResponse, HeaderLookupsGiveTheLastValueAndNothingBeforeAnAnswer) {
    Response response{std::weak_ptr<Request>()};
    EXPECT_EQ(response.GetHeader("etag"), "");
    response.AddHeader("ETag", "1");
    response.AddHeader("etag ", "2");
    EXPECT_EQ(response.GetHeader("ETAG"), "2");
    EXPECT_THAT(response.GetHeaders(), ElementsAre("etag: 1", "etag: 2"));
    // Without a web request there is no answer to read.
    EXPECT_EQ(response.status(), 0);
    EXPECT_EQ(response.Text(), "");
}

} // namespace
} // namespace HTTP

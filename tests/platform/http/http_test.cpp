// The blocking web request over libcurl, against a server of the test on
// 127.0.0.1: the body whatever the status, POST's form body, and the schemes
// it refuses before anything is sent.

#include "platform/http/http.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/local_http_server.h"

namespace zyn::platform {

namespace {

TEST(HttpRequest, AGetReturnsTheBodyAndSendsTheUserAgent)
{
    // The server answers its requests with this fixed body and records what it was sent, so the
    // test can check both directions of the exchange.
    test_support::LocalHttpServer server("12|abc");
    HttpRequestArguments request;
    request.url = server.url("scores?id=4");
    request.user_agent = "Zyn test agent";
    // The reply starts non-empty, so a request that cleared or replaced the string would fail the
    // comparison below.
    std::string reply = "kept:";
    EXPECT_EQ(http_request(request, reply), kHttpOk);
    EXPECT_EQ(reply, "kept:12|abc") << "the body is appended to the reply";
    ASSERT_EQ(server.requests().size(), 1u);
    const std::string sent = server.requests()[0];
    // A reverse search from position 0 can match only at the very start, so a result of 0 means
    // the request begins with this line, not merely that it contains it.
    EXPECT_EQ(sent.rfind("GET /scores?id=4 HTTP/1.1\r\n", 0), 0u) << sent;
    EXPECT_NE(sent.find("User-Agent: Zyn test agent\r\n"), std::string::npos) << sent;
}

TEST(HttpRequest, APostSendsItsDataAsAFormBody)
{
    test_support::LocalHttpServer server("ok");
    HttpRequestArguments request;
    request.url = server.address("submit");  // no scheme: plain HTTP
    request.post = true;
    request.post_data = "name=Aldric&kills=3";
    std::string reply;
    EXPECT_EQ(http_request(request, reply), kHttpOk);
    EXPECT_EQ(reply, "ok");
    const std::string sent = server.requests().at(0);
    EXPECT_EQ(sent.rfind("POST /submit HTTP/1.1\r\n", 0), 0u) << sent;
    EXPECT_NE(sent.find("Content-Type: application/x-www-form-urlencoded\r\n"), std::string::npos) << sent;
    // The form text is 19 characters long (5 for "name=", 6 for the value, 1 for "&", 6 for
    // "kills=", 1 for "3"). Comparing the tail also shows that nothing follows the body.
    EXPECT_EQ(sent.substr(sent.size() - 19), "name=Aldric&kills=3");
}

TEST(HttpRequest, AnErrorPageIsAnAnswerLikeAnyOther)
{
    test_support::LocalHttpServer server("no such page", "404 Not Found");
    HttpRequestArguments request;
    request.url = server.url("missing");
    std::string reply;
    // The 404 does not show in the result: a completed exchange gives kHttpOk, so a caller has to
    // judge an error page by its text.
    EXPECT_EQ(http_request(request, reply), kHttpOk);
    EXPECT_EQ(reply, "no such page");
}

TEST(HttpRequest, NoServerIsAFailure)
{
    int32_t port = 0;
    {
        // The server lives only inside this block. Its port is read before it is destroyed, which
        // leaves a loopback port that this test no longer serves.
        test_support::LocalHttpServer gone("");
        port = gone.port();
    }
    HttpRequestArguments request;
    request.url = "http://127.0.0.1:" + std::to_string(port) + "/";
    request.timeouts = {1000, 1000, 1000, 1000};
    std::string reply;
    // A failure to connect is a positive result. The exact number is left open, since the cause
    // may differ between systems.
    EXPECT_GT(http_request(request, reply), 0);
}

TEST(HttpRequest, OtherSchemesAreRefusedUnsent)
{
    test_support::LocalHttpServer server("secret");
    const std::string port = std::to_string(server.port());
    // The ftp and dict URLs carry the live server's port, so a connection made for them could show
    // up in the server's records. The file URL would instead betray itself by a non-empty reply.
    const std::vector<std::string> urls = {"file:///etc/passwd", "ftp://127.0.0.1:" + port + "/", "gopher://127.0.0.1/",
                                           "dict://127.0.0.1:" + port + "/x"};
    for (const std::string& url : urls) {
        HttpRequestArguments request;
        request.url = url;
        std::string reply;
        EXPECT_EQ(http_request(request, reply), kHttpSchemeRefused) << url;
        EXPECT_EQ(reply, "") << url;
    }
    EXPECT_TRUE(server.requests().empty());
}

TEST(HttpRequest, TheUrlGetsAnHttpSchemeOnlyWhenItHasNone)
{
    struct Case {
        const char* url;
        bool secure;
        const char* sent;
    };
    const Case cases[] = {
        {"example.org", false, "http://example.org"},  // the whole text is the host
        {"example.org/a/b", true, "https://example.org/a/b"},
        {"//example.org/x", false, "http://example.org/x"},
        {"localhost:8080/x?next=http://a", false, "http://localhost:8080/x?next=http://a"},
        {"http://example.org/", true, "http://example.org/"},
        {"https://example.org/", false, "https://example.org/"},
        {"FILE://x", false, ""},
        {"ts3server://voice", false, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(http_request_url(c.url, c.secure), c.sent) << c.url;
}

}  // namespace

}  // namespace zyn::platform

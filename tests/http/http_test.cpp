/*
 * Tests the HTTP client: check_url accepts https and plain http only to loopback hosts, one Client
 * sends successive posts over a single connection, and a per-request timeout and a refused
 * connection raise different errors.
 */
#include "http/http.hpp"
#include "standin.hpp"

#include <gtest/gtest.h>

TEST(CheckUrl, AllowsHttpsAndLoopbackHttpOnly) {
    struct Case {
        const char* url;
        bool allowed;
    };
    // Each row gives a URL and whether check_url must accept it; any rejection must be an
    // AddressError. The 127.0.0.1.evil.example row checks that a loopback-looking start of a
    // longer host name is not taken as loopback.
    const Case cases[] = {
        {"https://generativelanguage.googleapis.com/v1beta", true},
        {"http://127.0.0.1:8080/x", true},
        {"http://127.5.6.7/x", true},
        {"http://localhost:9/x", true},
        {"http://[::1]:9/x", true},
        {"http://www.google.com/speech-api/v2/recognize", false},
        {"http://127.0.0.1.evil.example/x", false},
        {"http://10.0.0.1/x", false},
        {"ftp://127.0.0.1/x", false},
        {"not a url", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        if (c.allowed)
            EXPECT_NO_THROW(http::check_url(c.url));
        else
            EXPECT_THROW(http::check_url(c.url), http::AddressError);
    }
}

TEST(Client, PostsAndReusesOneConnection) {
    standin::Server server;
    // The first request to /echo gets 200 "first" and the second gets 404 "second", so the two
    // responses show which post was which.
    server.script("/echo", {{200, "first"}, {404, "second"}});
    http::Client client;
    // The fields are URL, header lines, body and timeout; the timeout is left empty here and is
    // set in the next test.
    const http::Request request{server.base_url() + "/echo?a=1", {"X-Test: yes"}, "body", {}};
    const auto one = client.post(request);
    const auto two = client.post(request);
    EXPECT_EQ(one.status, 200);
    EXPECT_EQ(one.body, "first");
    EXPECT_EQ(two.status, 404);
    EXPECT_EQ(two.reason, "Not Found");
    const auto seen = server.requests("/echo");
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].body, "body");
    // The header is looked up as "x-test" although it was sent as "X-Test".
    EXPECT_EQ(seen[0].headers.at("x-test"), "yes");
    EXPECT_EQ(seen[0].params.at("a"), "1");
    // Both requests came from the same client port, so the second post reused the first
    // connection.
    EXPECT_EQ(seen[0].remote_port, seen[1].remote_port);
}

TEST(Client, TimeoutAndRefusedConnectionAreConnectionErrors) {
    standin::Server server;
    // The reply is held back 500 ms, ten times the 50 ms timeout below.
    server.script("/slow", {{200, "late", "text/plain", std::chrono::milliseconds(500)}});
    http::Client client;
    EXPECT_THROW(client.post({server.base_url() + "/slow", {}, "", std::chrono::milliseconds(50)}),
                 http::TimeoutError);
    // The test expects nothing to listen on loopback port 1, so the connect is refused and fails
    // as a ConnectionError rather than a TimeoutError.
    EXPECT_THROW(client.post({"http://127.0.0.1:1/x", {}, "", {}}), http::ConnectionError);
}

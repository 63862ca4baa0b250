// HttpClient against the loopback server: plain and chunked answers, error statuses,
// redirects (followed, looping, to file://), schemes refused before connecting, a refused
// connection, no answer (a time-out while frames run), a slow drip, a short body, an endless
// body stopped at the cap, an announced size over the cap, and a request released mid-transfer.
#include "engine/platform/services/HttpClient.h"

#include "tests/engine/platform/PlatformTestSupport.h"
#include "tests/support/LoopbackHttpServer.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

namespace platform_tests {
namespace {

using engine::HttpClient;
using engine::HttpOptions;
using engine::HttpResponse;
using Answer = testing_support::LoopbackHttpServer::Answer;

// Short limits, so that no case can hang.
HttpOptions shortOptions() { return {.connectTimeoutMs = 1000, .totalTimeoutMs = 3000, .maxBodyBytes = 64 * 1024, .maxRedirects = 3}; }

// The server is a member, so each test gets a fresh one with no routes and an empty request log,
// and has to add its routes before it fetches.
class HttpClientTest : public PlatformTest {
protected:
    // Gets `url` and runs frames until the callback; none when it never came.
    std::optional<HttpResponse> fetch(const std::string& url, const HttpOptions& options = shortOptions()) {
        std::optional<HttpResponse> got;
        int calls = 0;
        // The handle has to stay alive while the frames run: releasing it cancels the transfer,
        // and the callback would then never come.
        engine::HttpRequest request = HttpClient::instance().get(url, options, [&](const HttpResponse& r) {
            got = r;
            ++calls;
        });
        EXPECT_FALSE(got) << "never called back inside get()";
        runUntil([&] { return got.has_value(); }, 8000);
        // The extra frames give a wrong second callback time to show up. Zero calls pass the check
        // below, because callers assert on the empty optional themselves.
        frames(3);
        EXPECT_LE(calls, 1);
        return got;
    }

    testing_support::LoopbackHttpServer m_server;
};

// One scripted answer and what the client must make of it. The status is checked on failures too:
// 404 when the server said so, 200 when the body broke off after good headers, and 0 when no
// answer came at all.
struct HttpCase {
    const char* name;
    Answer answer;
    HttpOptions options;
    bool success;
    int status;
    std::string body;         // expected on success
    std::string errorPart;    // a piece of the error on failure
    bool overCap = false;
};

// Cycles through the alphabet, so that a lost or swapped piece of a body changes the text. For
// example, letters(28) ends in "zab", and letters(100) ends in 'v' because 99 % 26 is 21.
std::string letters(size_t n) {
    std::string s;
    for (size_t i = 0; i < n; ++i) s += static_cast<char>('a' + i % 26);
    return s;
}

class HttpCaseTest : public HttpClientTest, public ::testing::WithParamInterface<HttpCase> {};

// Every row gets the same three routes, so the redirect rows have somewhere to go: "/ok" ends a
// redirect well, and "/loop" points at itself until the limit of 3 redirects is passed.
TEST_P(HttpCaseTest, AnswersAsScripted) {
    const HttpCase& c = GetParam();
    m_server.route("/case", c.answer);
    m_server.route("/ok", {.body = "landed"});
    m_server.route("/loop", {.status = 302, .headers = {{"Location", "/loop"}}});
    const std::optional<HttpResponse> r = fetch(m_server.url("/case"), c.options);
    ASSERT_TRUE(r) << c.name << ": no callback";
    EXPECT_EQ(r->ok(), c.success) << c.name << ": " << r->error;
    EXPECT_EQ(r->status, c.status) << c.name;
    EXPECT_EQ(r->overCap, c.overCap) << c.name;
    if (c.success) {
        EXPECT_EQ(r->text(), c.body) << c.name;
        EXPECT_TRUE(r->error.empty());
    } else {
        EXPECT_TRUE(r->body.empty()) << c.name << ": a failure carries no body";
        // Only a piece of the message has to match, so "imed out" fits whether the message begins
        // with a capital or not.
        EXPECT_NE(r->error.find(c.errorPart), std::string::npos) << c.name << ": " << r->error;
    }
}

// Sizes and times are picked to fall clearly on one side of a limit. The slow drip sends 2000
// bytes as 8 pieces of 250, 20 ms apart, so about 160 ms against a total of 3000. The two rows
// over the cap reach it differently: one announces 300 bytes against a cap of 100, the other sends
// chunks of 50 and passes the cap with the third.
INSTANTIATE_TEST_SUITE_P(
    Cases, HttpCaseTest,
    ::testing::Values(
        HttpCase{"plain 200", {.body = "hello"}, shortOptions(), true, 200, "hello", ""},
        HttpCase{"chunked 200", {.body = letters(100), .chunked = true}, shortOptions(), true, 200, letters(100), ""},
        HttpCase{"404", {.status = 404, .body = "missing"}, shortOptions(), false, 404, "", "HTTP status 404"},
        HttpCase{"500", {.status = 500, .body = "broken"}, shortOptions(), false, 500, "", "HTTP status 500"},
        HttpCase{"redirect", {.status = 302, .headers = {{"Location", "/ok"}}}, shortOptions(), true, 200, "landed", ""},
        HttpCase{"redirect loop", {.status = 302, .headers = {{"Location", "/loop"}}}, shortOptions(), false, 302, "", "redirect"},
        HttpCase{"redirect to file://", {.status = 302, .headers = {{"Location", "file:///etc/hostname"}}}, shortOptions(), false, 302, "",
                 "file"},
        HttpCase{"slow drip", {.body = letters(2000), .dripBytes = 250, .dripIntervalMs = 20}, shortOptions(), true, 200, letters(2000), ""},
        HttpCase{"short body", {.body = "cut", .shortBody = true}, shortOptions(), false, 200, "", "transfer closed"},
        HttpCase{"announced over the cap", {.body = letters(300)}, {.connectTimeoutMs = 1000, .totalTimeoutMs = 3000, .maxBodyBytes = 100},
                 false, 200, "", "larger than 100 bytes", true},
        HttpCase{"chunked over the cap", {.body = letters(300), .chunked = true, .chunkBytes = 50},
                 {.connectTimeoutMs = 1000, .totalTimeoutMs = 3000, .maxBodyBytes = 100}, false, 200, "", "larger than 100 bytes", true},
        HttpCase{"no answer", {.noAnswer = true}, {.connectTimeoutMs = 1000, .totalTimeoutMs = 300}, false, 0, "", "imed out"},
        HttpCase{"delay within the time-out", {.body = "late", .delayMs = 100}, shortOptions(), true, 200, "late", ""}),
    [](const ::testing::TestParamInfo<HttpCase>& info) {
        std::string name;
        for (const char* p = info.param.name; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
    });

TEST_F(HttpClientTest, AnEndlessBodyStopsAtTheCapWithBoundedMemory) {
    m_server.route("/endless", {.endless = true});
    HttpOptions options = shortOptions();
    options.maxBodyBytes = 256 * 1024;
    const std::optional<HttpResponse> r = fetch(m_server.url("/endless"), options);
    ASSERT_TRUE(r);
    EXPECT_FALSE(r->ok());
    EXPECT_TRUE(r->overCap);
    EXPECT_TRUE(r->body.empty());
    // Twice the cap leaves room for a buffer that grows by doubling: with a cap of 262144 bytes,
    // the capacity may reach 524288.
    EXPECT_LE(r->body.capacity(), options.maxBodyBytes * 2) << "the kept buffer stays near the cap";
    // Socket buffers hold a few MiB at most: the server was stopped long before its 1 GiB.
    EXPECT_LT(m_server.endlessBytesSent(), uint64_t{64} << 20);
}

TEST_F(HttpClientTest, OtherSchemesAreRefusedBeforeConnectingAndAnsweredOnALaterFrame) {
    // The ftp address carries the live server's port, so a client that did try to connect would
    // reach it; the request log checked at the end covers that.
    for (const std::string& url : std::vector<std::string>{"file:///etc/hostname", "ftp://127.0.0.1:" + std::to_string(m_server.port()) + "/x", "no scheme"}) {
        const std::optional<HttpResponse> r = fetch(url);
        ASSERT_TRUE(r) << url;
        EXPECT_FALSE(r->ok()) << url;
        EXPECT_EQ(r->status, 0) << url;
        EXPECT_NE(r->error.find("only http and https"), std::string::npos) << r->error;
    }
    EXPECT_TRUE(m_server.requests().empty()) << "nothing reached the server";
}

TEST_F(HttpClientTest, ARefusedConnectionFails) {
    // A port that was just free: bound, then closed without listening.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // Zero initialisation leaves the port at 0, which asks the system to pick a free one;
    // getsockname then tells which port it was.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)), 0);
    socklen_t len = sizeof(addr);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    const int port = ntohs(addr.sin_port);
    ::close(fd);
    const std::optional<HttpResponse> r = fetch("http://127.0.0.1:" + std::to_string(port) + "/");
    ASSERT_TRUE(r);
    EXPECT_FALSE(r->ok());
    EXPECT_EQ(r->status, 0);
    EXPECT_FALSE(r->error.empty());
}

TEST_F(HttpClientTest, ARequestReleasedMidTransferCallsNothingBack) {
    // 4000 bytes in pieces of 100, 10 ms apart, take about 400 ms, so the transfer is still under
    // way when the request is released.
    m_server.route("/drip", {.body = letters(4000), .dripBytes = 100, .dripIntervalMs = 10});
    int calls = 0;
    {
        engine::HttpRequest request = HttpClient::instance().get(m_server.url("/drip"), shortOptions(), [&](const HttpResponse&) { ++calls; });
        // Waits until the server has seen the request, so that the release hits a running transfer
        // and not one that has yet to connect.
        runUntil([&] { return !m_server.requests().empty(); });
        frames(5);
        EXPECT_TRUE(request.isPending());
    }
    // The handle went out of scope just above and no frame has run since, so the transfer must be
    // gone at once and not on some later frame.
    EXPECT_EQ(HttpClient::instance().activeCount(), 0u);
    // 600 ms of real time outlasts the 400 ms the full body would need, so a transfer that had
    // secretly gone on would finish and be counted here.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(600);
    while (std::chrono::steady_clock::now() < until) {
        frame(0.016f);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(calls, 0);
}

TEST_F(HttpClientTest, AResetCancelsEveryTransferWithoutACallback) {
    // A route that never answers keeps the request pending, so it is the reset that ends it and
    // not a completed transfer.
    m_server.route("/hold", {.noAnswer = true});
    int calls = 0;
    engine::HttpRequest request = HttpClient::instance().get(m_server.url("/hold"), shortOptions(), [&](const HttpResponse&) { ++calls; });
    runUntil([&] { return !m_server.requests().empty(); });
    engine::Runtime::instance().reset();
    // The handle is still held here, unlike in the release test, so it has to learn from the
    // client that its transfer is gone.
    EXPECT_FALSE(request.isPending());
    frames(5);
    EXPECT_EQ(calls, 0);
    // The client hooks itself in again for the next request.
    m_server.route("/ok", {.body = "again"});
    const std::optional<HttpResponse> r = fetch(m_server.url("/ok"));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->text(), "again");
}

}  // namespace
}  // namespace platform_tests

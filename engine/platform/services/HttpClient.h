#pragma once
// HTTP GET on libcurl's multi interface, pumped once a frame on the main thread (the input
// phase, after the main thread's queue): no call blocks on the network.
//
//   m_request = engine::HttpClient::instance().get(url, {.maxBodyBytes = 4 << 20},
//       [](const engine::HttpResponse& r) { if (r.ok()) use(r.body); else log(r.error); });
//
// Only http and https, also for redirects (at most maxRedirects); connect and total time-outs;
// TLS peers and host names verified; no signals. The body is capped in the write callback (the
// announced size is refused up front too), so an endless answer stops at the cap. A status of
// 400 or more fails. The callback runs once, on the main thread in a later pump, never inside
// get(). Releasing the request (or the object or routine that holds it) cancels the transfer:
// nothing is called back. Runtime::reset() cancels every transfer the same way.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

struct HttpOptions {
    int32_t connectTimeoutMs = 10'000;
    int32_t totalTimeoutMs = 30'000;
    size_t maxBodyBytes = 1 << 20;
    int32_t maxRedirects = 3;
};

struct HttpResponse {
    bool success = false;
    int32_t status = 0;      // the last answer's HTTP status; 0 when none came
    std::vector<uint8_t> body;
    std::string error;       // why it failed; empty on success
    bool overCap = false;    // the body passed maxBodyBytes

    bool ok() const { return success; }
    std::string text() const { return std::string(body.begin(), body.end()); }
};

class HttpClient;

// A transfer in flight; releasing it cancels the transfer without a callback.
class HttpRequest {
public:
    HttpRequest() = default;
    ~HttpRequest();
    HttpRequest(HttpRequest&& other) noexcept;
    HttpRequest& operator=(HttpRequest&& other) noexcept;
    HttpRequest(const HttpRequest&) = delete;
    HttpRequest& operator=(const HttpRequest&) = delete;

    // Whether the transfer is still running (its callback not yet called).
    bool isPending() const;
    void cancel();

private:
    friend class HttpClient;
    explicit HttpRequest(uint64_t id) : m_id(id) {}
    uint64_t m_id = 0;
};

class HttpClient {
public:
    using Callback = std::function<void(const HttpResponse&)>;

    static HttpClient& instance();
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Starts a GET. A URL that is not http or https fails without connecting (called back on
    // the next pump). Main thread only.
    [[nodiscard]] HttpRequest get(const std::string& url, const HttpOptions& options, Callback callback);
    // Moves every transfer on and calls back the finished ones. Run by the frame hook.
    void pump();
    // Transfers not yet called back.
    size_t activeCount() const;

    // Whether the URL names http or https (case-insensitive scheme).
    static bool isAllowedUrl(const std::string& url);

private:
    friend class HttpRequest;
    HttpClient();
    void cancel(uint64_t id);
    bool isPending(uint64_t id) const;
    void ensureHooked();
    void cancelAll();

    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace engine

#pragma once
// A scripted HTTP/1.1 server on 127.0.0.1 with a port the system picks, for tests of HTTP
// clients. Each path answers as scripted: status, headers, body, a delay, a slow drip, a
// chunked body, a short body, an endless body or no answer at all. Unknown paths answer 404.
// Every connection has its own thread; stop() (or the destructor) ends them all.
//
//   testing_support::LoopbackHttpServer server;
//   server.route("/ok", {.body = "hello"});
//   client.get(server.url("/ok"), ...);

// Scripts name only the fields they set ({.status = 404}); the others keep their defaults.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace testing_support {

class LoopbackHttpServer {
public:
    struct Answer {
        int status = 200;
        std::vector<std::pair<std::string, std::string>> headers;
        std::string body;
        int delayMs = 0;          // before anything is sent
        bool chunked = false;     // the body in chunks of chunkBytes
        size_t chunkBytes = 7;
        size_t dripBytes = 0;     // when set, the body goes out this many bytes at a time...
        int dripIntervalMs = 0;   // ...with this pause before each piece
        bool shortBody = false;   // announces more bytes than it sends, then closes
        bool endless = false;     // a 200 without a length whose body never ends
        bool noAnswer = false;    // reads the request and sends nothing until stopped
    };

    LoopbackHttpServer();
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    void route(const std::string& path, Answer answer);
    int port() const { return m_port; }
    std::string url(const std::string& path) const;
    // The paths requested so far, in order.
    std::vector<std::string> requests() const;
    // Body bytes sent on endless answers (the client's cap stops them).
    uint64_t endlessBytesSent() const { return m_endlessBytes.load(); }
    void stop();

private:
    void acceptLoop();
    void serve(int fd);
    bool sendAll(int fd, const std::string& data);
    bool pause(int ms);

    int m_listen = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<uint64_t> m_endlessBytes{0};
    mutable std::mutex m_mutex;
    std::map<std::string, Answer> m_routes;
    std::vector<std::string> m_requests;
    std::vector<std::thread> m_connections;
    std::thread m_acceptThread;
};

}  // namespace testing_support

/*
 * Accepts connections on one thread and gives each its own thread, which reads a request head,
 * looks up the scripted answer and sends it. The mutex covers the routes, the request list and the
 * connection threads; the stop flag and the endless byte count are atomic. Waits are cut into
 * short polls or sleeps so that threads can notice the stop flag. A connection serves one request
 * and is then closed.
 */
#include "tests/support/LoopbackHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

namespace testing_support {

LoopbackHttpServer::LoopbackHttpServer() {
    m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    // m_port stays 0 unless the socket is listening. Listening starts before the accept thread, so
    // a client may connect as soon as the constructor returns.
    if (m_listen >= 0 && ::bind(m_listen, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0 && ::listen(m_listen, 16) == 0) {
        socklen_t len = sizeof(addr);
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&addr), &len);
        m_port = ntohs(addr.sin_port);
    }
    m_acceptThread = std::thread([this] { acceptLoop(); });
}

LoopbackHttpServer::~LoopbackHttpServer() { stop(); }

void LoopbackHttpServer::route(const std::string& path, Answer answer) {
    std::lock_guard lock(m_mutex);
    m_routes[path] = std::move(answer);
}

std::string LoopbackHttpServer::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(m_port) + path;
}

std::vector<std::string> LoopbackHttpServer::requests() const {
    std::lock_guard lock(m_mutex);
    return m_requests;
}

// The accept thread is joined first, so no connection can be added afterwards. The list is then
// swapped out and joined without the lock, because serve() needs the mutex to finish. A repeated
// call returns at once.
void LoopbackHttpServer::stop() {
    if (m_stop.exchange(true)) return;
    if (m_acceptThread.joinable()) m_acceptThread.join();
    std::vector<std::thread> connections;
    {
        std::lock_guard lock(m_mutex);
        connections.swap(m_connections);
    }
    for (auto& t : connections) t.join();
    if (m_listen >= 0) ::close(m_listen);
    m_listen = -1;
}

// False means the server was stopped, which callers take as the sign to give up the connection.
bool LoopbackHttpServer::pause(int ms) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < until) {
        if (m_stop) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return !m_stop;
}

void LoopbackHttpServer::acceptLoop() {
    if (m_listen < 0) return;
    while (!m_stop) {
        pollfd p{m_listen, POLLIN, 0};
        // The 20 ms limit lets the loop look at m_stop even when no client comes.
        if (::poll(&p, 1, 20) <= 0) continue;
        const int fd = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        std::lock_guard lock(m_mutex);
        m_connections.emplace_back([this, fd] {
            serve(fd);
            ::close(fd);
        });
    }
}

bool LoopbackHttpServer::sendAll(int fd, const std::string& data) {
    size_t sent = 0;
    while (sent < data.size()) {
        if (m_stop) return false;
        pollfd p{fd, POLLOUT, 0};
        if (::poll(&p, 1, 20) <= 0) continue;
        const ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

void LoopbackHttpServer::serve(int fd) {
    // Reads one request's head.
    std::string head;
    char buffer[4096];
    // The head may arrive in several pieces, so the search covers all that has been gathered. A
    // head that passes 64 KiB without ending closes the connection unanswered.
    while (head.find("\r\n\r\n") == std::string::npos) {
        if (m_stop || head.size() > 65536) return;
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 20) <= 0) continue;
        const ssize_t n = ::recv(fd, buffer, sizeof(buffer), 0);
        if (n <= 0) return;
        head.append(buffer, static_cast<size_t>(n));
    }
    const size_t start = head.find(' ');
    const size_t end = start == std::string::npos ? std::string::npos : head.find(' ', start + 1);
    // For "GET /ok HTTP/1.1" the spaces are at 3 and 7, giving "/ok". A query string stays part of
    // the path and so of the route key.
    const std::string path = end == std::string::npos ? std::string("/") : head.substr(start + 1, end - start - 1);

    Answer answer;
    {
        std::lock_guard lock(m_mutex);
        m_requests.push_back(path);
        const auto it = m_routes.find(path);
        if (it != m_routes.end()) {
            // Copied under the lock, so the slow sending below holds no lock and a later route()
            // cannot change an answer under way.
            answer = it->second;
        } else {
            answer.status = 404;
            answer.body = "not found";
        }
    }
    if (answer.noAnswer) {
        while (pause(20)) {
        }
        return;
    }
    if (answer.delayMs > 0 && !pause(answer.delayMs)) return;

    std::string out = "HTTP/1.1 " + std::to_string(answer.status) + " Scripted\r\nConnection: close\r\n";
    for (const auto& [name, value] : answer.headers) out += name + ": " + value + "\r\n";
    // The kinds of answer are tried in order: endless wins over chunked, and both ignore the short
    // body and drip settings.
    if (answer.endless) {
        out += "\r\n";
        if (!sendAll(fd, out)) return;
        const std::string piece(16384, 'x');
        // Stops at 1 GiB, or 65536 pieces, counted across all endless answers of this server. A
        // piece counts only once it is fully sent.
        while (!m_stop && m_endlessBytes.load() < (uint64_t{1} << 30)) {
            if (!sendAll(fd, piece)) return;
            m_endlessBytes += piece.size();
        }
        return;
    }
    if (answer.chunked) {
        out += "Transfer-Encoding: chunked\r\n\r\n";
        // Eleven bytes "hello world" in chunks of 7 go out as sizes 7 and 4, in hexadecimal,
        // before the closing zero chunk. chunkBytes is the stride, so it must be above zero.
        for (size_t at = 0; at < answer.body.size(); at += answer.chunkBytes) {
            const std::string chunk = answer.body.substr(at, answer.chunkBytes);
            char size[32];
            std::snprintf(size, sizeof(size), "%zx\r\n", chunk.size());
            out += size + chunk + "\r\n";
        }
        out += "0\r\n\r\n";
        sendAll(fd, out);
        return;
    }
    // A short body of 5 bytes announces 105, so the client sees the connection close early.
    const size_t announced = answer.shortBody ? answer.body.size() + 100 : answer.body.size();
    out += "Content-Length: " + std::to_string(announced) + "\r\n\r\n";
    if (answer.dripBytes == 0) {
        sendAll(fd, out + answer.body);
        return;
    }
    if (!sendAll(fd, out)) return;
    // The head is already out. Ten bytes with dripBytes 4 go as 4, 4 and 2, with a pause before
    // the first too.
    for (size_t at = 0; at < answer.body.size(); at += answer.dripBytes) {
        if (!pause(answer.dripIntervalMs)) return;
        if (!sendAll(fd, answer.body.substr(at, answer.dripBytes))) return;
    }
}

}  // namespace testing_support

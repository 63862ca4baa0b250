/*
 * Serves rooms over WebSocket: it accepts TCP connections, does the handshake, and passes each
 * client's binary frames within its rate limits to RoomCore, whose replies it encodes and queues
 * per connection. A session runs from accept through handshake and hello to the exchange of
 * frames, and leaves either by a polite close after its last queued message or by dropping the
 * socket. A 100 ms tick enforces the time limits. Sessions, the core and the outgoing list are
 * shared by the handlers without locks, so the handlers and the public calls must not run at the
 * same time.
 */
#include "tools/roomserver/RoomServer.h"

#include "engine/core/Log.h"
#include "tools/roomserver/RoomToken.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include <chrono>
#include <ctime>
#include <deque>
#include <map>
#include <unordered_map>

namespace roomserver {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using engine::Log;
using engine::RoomCore;

namespace {

// The steady clock keeps timeouts and rate limits right when the system time is changed.
double steadySeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

struct RoomServer::Impl : std::enable_shared_from_this<RoomServer::Impl> {
    struct Session : std::enable_shared_from_this<Session> {
        Session(tcp::socket socket, Impl* server) : ws(std::move(socket)), server(server) {}

        websocket::stream<beast::tcp_stream> ws;
        Impl* server;
        uint64_t number = 0;                // for logs and the session table
        // Goes back to 0 once the connection has left the core, which keeps the core from being
        // told twice.
        RoomCore::ConnectionId id = 0;      // 0 until the WebSocket handshake is done
        bool welcomed = false;
        bool closing = false;               // the server said its last word: close once written
        // Set when the closing handshake starts or the socket is dropped. Handlers that complete
        // later see it and return without acting.
        bool closed = false;
        std::string closeCause;
        double openedAt = 0.0;
        // Moved only by a complete message. WebSocket pings are handled inside the stream's read
        // and do not count, so a client that only pings still goes idle.
        double lastHeard = 0.0;
        double messageTokens = 0.0, byteTokens = 0.0, refilledAt = 0.0;
        double overSince = -1.0;  // dropping since (a second without drops ends it)
        double lastDrop = -1.0;
        // The front element is the frame being sent and must stay until its write completes.
        // Appending to a deque does not move it.
        std::deque<std::vector<uint8_t>> writes;
        bool writing = false;
        beast::flat_buffer buffer;
        std::map<std::string, double> refusalLogged;
    };

    asio::io_context& io;
    ServerConfig config;
    RoomCore core;
    tcp::acceptor acceptor;
    asio::steady_timer ticker;
    double startedAt = steadySeconds();
    uint64_t nextSession = 1;
    std::unordered_map<uint64_t, std::shared_ptr<Session>> sessions;
    // Holds only connections the core knows, so its size is what the connection limit is compared
    // with. Sessions still in the handshake or saying goodbye are not counted.
    std::unordered_map<RoomCore::ConnectionId, uint64_t> byConnection;
    // One list reused for each call into the core: cleared before the call and emptied by route()
    // after it.
    std::vector<RoomCore::Outgoing> out;
    bool stopped = false;

    // Members are initialised in the order they are declared, so config must stay above core,
    // which reads its seed and limits from it.
    Impl(asio::io_context& io, ServerConfig cfg)
        : io(io), config(std::move(cfg)), core(RoomCore::Options{config.seed, config.limits}), acceptor(io), ticker(io) {
        core.setHelloCheck([this](const engine::cmsg::Hello& hello) {
            // Token checks use wall-clock seconds, unlike the session timing, which counts from
            // the server's start.
            const TokenCheck check = checkToken(hello.token, config.secret, static_cast<int64_t>(std::time(nullptr)));
            return check.ok ? std::string() : check.reason;
        });
    }

    double now() const { return steadySeconds() - startedAt; }

    // Only logs; the caller decides whether the connection ends. Each kind is logged at most once
    // in 60 seconds per session: refusals at 5 s and 50 s give one line, and another at 66 s gives
    // a second.
    void refusal(Session& s, const std::string& kind, const std::string& detail) {
        auto it = s.refusalLogged.find(kind);
        const double t = now();
        if (it != s.refusalLogged.end() && t - it->second < 60.0) return;
        s.refusalLogged[kind] = t;
        Log::warning("roomserver: connection " + std::to_string(s.number) + " refused: " + kind +
                     (detail.empty() ? "" : " (" + detail + ")"));
    }

    void accept() {
        acceptor.async_accept([self = shared_from_this()](beast::error_code ec, tcp::socket socket) {
            if (self->stopped) return;
            if (!ec) self->opened(std::move(socket));
            self->accept();
        });
    }

    void opened(tcp::socket socket) {
        beast::error_code ignored;
        socket.set_option(tcp::no_delay(true), ignored);
        auto s = std::make_shared<Session>(std::move(socket), this);
        s->number = nextSession++;
        s->openedAt = s->lastHeard = s->refilledAt = now();
        s->messageTokens = config.limits.messageBurst;
        s->byteTokens = config.limits.bytesPerSecond;
        s->ws.binary(true);
        s->ws.read_message_max(config.limits.messageBytes);
        // Registered before the handshake so that check() can also time out a client that connects
        // and then never completes it.
        sessions[s->number] = s;
        s->ws.async_accept([this, s](beast::error_code ec) {
            if (stopped || s->closed) return;
            if (ec) {
                refusal(*s, "bad handshake", ec.message());
                drop(*s, "bad handshake");
                return;
            }
            // Tested after the handshake because the client can be sent a Disconnect message only
            // then. This session keeps id 0 and no read is started; it closes once the message is
            // written.
            if (byConnection.size() >= config.limits.connections) {
                refusal(*s, "server full", "");
                s->closing = true;
                s->closeCause = "server full";
                queue(*s, engine::RoomWire::encode(engine::RoomServerMessage(engine::smsg::Disconnect{"server full"})));
                return;
            }
            s->id = core.open();
            byConnection[s->id] = s->number;
            read(s);
        });
    }

    void read(const std::shared_ptr<Session>& s) {
        s->ws.async_read(s->buffer, [this, s](beast::error_code ec, size_t bytes) {
            if (stopped || s->closed) return;
            if (ec) {
                std::string cause = ec == websocket::error::message_too_big ? "message too large"
                                    : ec == websocket::error::closed        ? "closed by the client"
                                                                            : ec.message();
                if (ec == websocket::error::message_too_big) refusal(*s, "message too large", "");
                drop(*s, cause);
                return;
            }
            received(*s, bytes);
            // The next read starts only after this frame is handled, so a session has one read
            // pending at a time and the buffer is not shared between two.
            if (!s->closed && !s->closing) read(s);
        });
    }

    void received(Session& s, size_t bytes) {
        const double t = now();
        s.lastHeard = t;
        const engine::RoomLimits& limits = config.limits;
        // Token buckets: what is over the rates is dropped; five seconds over ends the connection.
        const double dt = t - s.refilledAt;
        s.refilledAt = t;
        // For instance, with a burst of 40 and 20 messages per second, half a second adds 10
        // tokens, but never beyond 40. The byte bucket holds one second's worth, so a frame larger
        // than bytesPerSecond is dropped however long the client waited.
        s.messageTokens = std::min(limits.messageBurst, s.messageTokens + dt * limits.messagesPerSecond);
        s.byteTokens = std::min(limits.bytesPerSecond, s.byteTokens + dt * limits.bytesPerSecond);
        const auto data = s.buffer.cdata();
        std::span<const uint8_t> frame(static_cast<const uint8_t*>(data.data()), data.size());
        const bool over = s.messageTokens < 1.0 || s.byteTokens < static_cast<double>(bytes);
        if (over) {
            // Drops no more than a second apart belong to one run. With overLimitSeconds at 5, a
            // run begun at 10.0 s ends the connection at its first drop from 15.0 s on; a gap of
            // over a second starts a new run. Dropped frames cost no tokens.
            if (s.overSince < 0.0 || t - s.lastDrop > 1.0) s.overSince = t;
            s.lastDrop = t;
            refusal(s, "rate limit", "");
            s.buffer.consume(s.buffer.size());
            if (t - s.overSince >= limits.overLimitSeconds) end(s, "rate limit exceeded");
            return;
        }
        s.messageTokens -= 1.0;
        s.byteTokens -= static_cast<double>(bytes);
        out.clear();
        core.setTime(t);
        core.receiveFrame(s.id, frame, out);
        // The frame is a view into this buffer, so it is released only after the core has read it.
        // Without this the next message would be appended to the old one.
        s.buffer.consume(s.buffer.size());
        route();
    }

    // Queues the messages first and handles ended connections second, so that a connection's last
    // message is ahead of its close. Ids no longer in byConnection are skipped.
    void route() {
        for (auto& o : out) {
            auto it = byConnection.find(o.to);
            if (it == byConnection.end()) continue;
            auto s = sessions.find(it->second);
            if (s == sessions.end()) continue;
            if (std::holds_alternative<engine::smsg::Welcome>(o.message)) s->second->welcomed = true;
            // A refused request is logged and passed on to the client; it does not by itself end
            // the connection.
            if (auto* r = std::get_if<engine::smsg::Refused>(&o.message))
                refusal(*s->second, engine::RoomWire::clientKindName(r->op), r->message);
            queue(*s->second, engine::RoomWire::encode(o.message));
        }
        out.clear();
        for (const auto& [id, cause] : core.takeEnded()) {
            auto it = byConnection.find(id);
            if (it == byConnection.end()) continue;
            auto s = sessions.find(it->second);
            byConnection.erase(it);
            if (s == sessions.end()) continue;
            refusal(*s->second, cause, "");
            s->second->id = 0;
            s->second->closing = true;
            s->second->closeCause = cause;
            // Closes at once if nothing is waiting; otherwise the completion of the last write
            // does it.
            flushOrClose(s->second);
        }
    }

    // The connection leaves the rooms' logic (its room hears of it at once).
    void leaveCore(Session& s, const std::string& cause) {
        if (!s.id) return;
        out.clear();
        core.setTime(now());
        core.close(s.id, cause, out);
        // Must come before route(), which then discards messages to the leaver and still delivers
        // those to the others.
        byConnection.erase(s.id);
        s.id = 0;
        route();
    }

    // Ends a connection from the server side: the client hears the cause, then the link closes.
    void end(Session& s, const std::string& cause) {
        if (s.closing || s.closed) return;
        leaveCore(s, cause);
        s.closing = true;
        s.closeCause = cause;
        // Waits its turn behind frames already queued. The close follows when the queue is empty.
        queue(s, engine::RoomWire::encode(engine::RoomServerMessage(engine::smsg::Disconnect{cause})));
    }

    void queue(Session& s, std::vector<uint8_t> frame) {
        if (s.closed) return;
        s.writes.push_back(std::move(frame));
        write(s.shared_from_this());
    }

    void write(const std::shared_ptr<Session>& s) {
        // The stream allows one write at a time, so a frame queued meanwhile is picked up by the
        // completion handler.
        if (s->writing || s->closed) return;
        if (s->writes.empty()) {
            flushOrClose(s);
            return;
        }
        s->writing = true;
        s->ws.async_write(asio::buffer(s->writes.front()), [this, s](beast::error_code ec, size_t) {
            s->writing = false;
            if (stopped || s->closed) return;
            if (ec) {
                drop(*s, "write failed: " + ec.message());
                return;
            }
            s->writes.pop_front();
            write(s);
        });
    }

    void flushOrClose(const std::shared_ptr<Session>& s) {
        if (!s->closing || s->writing || !s->writes.empty() || s->closed) return;
        s->closed = true;
        // WebSocket limits a close reason to 123 bytes, so a longer cause is cut.
        websocket::close_reason reason(websocket::close_code::policy_error, s->closeCause.substr(0, 120));
        s->ws.async_close(reason, [this, s](beast::error_code) { forget(*s); });
    }

    // The link is gone: the room hears of it at once.
    void drop(Session& s, const std::string& cause) {
        leaveCore(s, cause);
        // Set before the socket closes, so that the pending read or write, which then fails, does
        // not drop the session again.
        s.closed = true;
        beast::error_code ignored;
        beast::get_lowest_layer(s.ws).socket().close(ignored);
        forget(s);
    }

    // Removes the table's reference, which may be the last one besides the caller's. Callers must
    // hold their own shared_ptr while they use the session.
    void forget(Session& s) {
        beast::error_code ignored;
        beast::get_lowest_layer(s.ws).socket().close(ignored);
        sessions.erase(s.number);
    }

    void tick() {
        ticker.expires_after(std::chrono::milliseconds(100));
        ticker.async_wait([self = shared_from_this()](beast::error_code ec) {
            if (ec || self->stopped) return;
            self->check();
            self->tick();
        });
    }

    void check() {
        const double t = now();
        // Works on a copy because drop() erases from sessions during the loop; the copy also keeps
        // each session alive until its turn is over.
        std::vector<std::shared_ptr<Session>> all;
        for (auto& [n, s] : sessions) all.push_back(s);
        for (auto& s : all) {
            if (s->closed || s->closing) continue;
            if (!s->welcomed && t - s->openedAt > config.limits.helloSeconds) {
                refusal(*s, "no hello in time", "");
                // An id of 0 here means the handshake is not finished, so no message can be sent
                // and the socket is just dropped.
                if (s->id)
                    end(*s, "no hello in time");
                else
                    drop(*s, "no hello in time");
            } else if (t - s->lastHeard > config.limits.idleSeconds) {
                refusal(*s, "idle", "");
                end(*s, "idle");
            } else if (s->overSince >= 0.0 && t - s->lastDrop > 1.0) {
                s->overSince = -1.0;  // back within the rates
            }
        }
    }
};

RoomServer::RoomServer(asio::io_context& io, ServerConfig config) : m_impl(std::make_shared<Impl>(io, std::move(config))) {}

RoomServer::~RoomServer() { stop(); }

bool RoomServer::start(std::string& error) {
    Impl& d = *m_impl;
    beast::error_code ec;
    const auto address = asio::ip::make_address(d.config.host, ec);
    if (ec) {
        error = "bad listen address " + d.config.host;
        return false;
    }
    const tcp::endpoint endpoint(address, d.config.port);
    d.acceptor.open(endpoint.protocol(), ec);
    // Each step runs only if the one before succeeded, so ec keeps the first failure for the error
    // text.
    if (!ec) d.acceptor.set_option(asio::socket_base::reuse_address(true), ec);
    if (!ec) d.acceptor.bind(endpoint, ec);
    if (!ec) d.acceptor.listen(asio::socket_base::max_listen_connections, ec);
    if (ec) {
        error = "cannot listen on " + d.config.host + ":" + std::to_string(d.config.port) + ": " + ec.message();
        return false;
    }
    // Started here and not in Impl's constructor because both loops call shared_from_this(), which
    // needs a shared_ptr that already owns the object.
    d.accept();
    d.tick();
    return true;
}

// Asks the socket and not the config, so with a configured port of 0 it gives the one the system
// chose. Returns 0 if the acceptor is not open.
uint16_t RoomServer::port() const {
    beast::error_code ec;
    const auto endpoint = m_impl->acceptor.local_endpoint(ec);
    return ec ? 0 : endpoint.port();
}

void RoomServer::stop() {
    Impl& d = *m_impl;
    if (d.stopped) return;
    // Set before anything is closed, so that handlers completing because of it return early. It
    // also makes a second call, such as the destructor's, do nothing.
    d.stopped = true;
    beast::error_code ignored;
    d.acceptor.close(ignored);
    d.ticker.cancel();
    for (auto& [n, s] : d.sessions) beast::get_lowest_layer(s->ws).socket().close(ignored);
    d.sessions.clear();
}

size_t RoomServer::connectionCount() const { return m_impl->core.connectionCount(); }
size_t RoomServer::roomCount() const { return m_impl->core.roomCount(); }

}  // namespace roomserver

/*
 * Runs one WebSocket connection to a room server without a thread of its own: network handlers
 * execute only inside poll() and the destructor. Opening chains resolve, connect and handshake,
 * after which a read loop and a write queue keep going until failure or close(). Incoming frames
 * and state changes collect in an event list that poll() hands to the caller, while pongs are
 * consumed here to estimate the server's clock. Nothing is locked, so calls on one client must not
 * overlap.
 */
#include "engine/platform/room/NetRoomClient.h"

#include "engine/platform/room/RoomWire.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include <chrono>
#include <deque>
#include <optional>

namespace engine {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

namespace {

// Monotonic seconds, so changes to the wall clock cannot disturb ping times or the clock offset.
// The epoch is arbitrary; only differences mean anything.
double steadySeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

// Handlers capture a raw pointer to this object, so it must outlive every pending operation. Each
// also carries the generation it was started under and returns at once if that has moved on.
struct NetRoomClient::Impl {
    Endpoint endpoint;
    double pingSeconds = 1.0;
    asio::io_context io;
    tcp::resolver resolver{io};
    std::optional<websocket::stream<beast::tcp_stream>> ws;
    beast::flat_buffer readBuffer;
    std::deque<std::vector<uint8_t>> writes;
    bool writing = false;
    enum class State { Idle, Connecting, Open, Closed } state = State::Idle;
    uint64_t generation = 0;  // callbacks of an earlier connection are ignored
    std::vector<RoomTransportEvent> events;
    // Server clock minus local steady clock, in seconds; meaningful only while synced is true.
    double offset = 0.0;
    bool synced = false;
    double rtt = 0.0;
    double nextPing = 0.0;
    std::vector<uint8_t> pingFrame;

    // Ends the connection with one Closed event. The state test and the generation bump make later
    // failures of the same connection do nothing.
    void fail(uint64_t gen, const std::string& cause) {
        if (gen != generation || state == State::Closed || state == State::Idle) return;
        state = State::Closed;
        ++generation;
        if (ws) {
            beast::error_code ignored;
            beast::get_lowest_layer(*ws).socket().close(ignored);
        }
        writes.clear();
        writing = false;
        events.push_back({RoomTransportEvent::Type::Closed, {}, cause});
    }

    // Takes a fresh generation and a fresh stream, since a WebSocket stream that has been closed
    // cannot be reused for another connection.
    void start() {
        const uint64_t gen = ++generation;
        state = State::Connecting;
        ws.emplace(io);
        ws->binary(true);
        ws->read_message_max(RoomLimits{}.messageBytes);
        resolver.async_resolve(endpoint.host, std::to_string(endpoint.port),
                               [this, gen](beast::error_code ec, tcp::resolver::results_type results) {
                                   if (gen != generation) return;
                                   if (ec) return fail(gen, "cannot resolve " + endpoint.host + ": " + ec.message());
                                   beast::get_lowest_layer(*ws).async_connect(
                                       results, [this, gen](beast::error_code ec, const tcp::endpoint&) {
                                           if (gen != generation) return;
                                           if (ec) return fail(gen, "cannot connect: " + ec.message());
                                           // Turns off Nagle's algorithm, which could otherwise
                                           // hold small frames back while earlier data is
                                           // unacknowledged.
                                           beast::get_lowest_layer(*ws).socket().set_option(tcp::no_delay(true));
                                           handshake(gen);
                                       });
                               });
    }

    void handshake(uint64_t gen) {
        ws->async_handshake(endpoint.host + ":" + std::to_string(endpoint.port), endpoint.path,
                            [this, gen](beast::error_code ec) {
                                if (gen != generation) return;
                                if (ec) return fail(gen, "handshake failed: " + ec.message());
                                state = State::Open;
                                events.push_back({RoomTransportEvent::Type::Opened, {}, {}});
                                nextPing = 1e300;  // the first ping follows the hello
                                read(gen);
                                write(gen);
                            });
    }

    // Keeps exactly one read outstanding, starting the next after each message. Undecodable pongs
    // are dropped; all other kinds, and empty frames, go to the caller as Frame events.
    void read(uint64_t gen) {
        ws->async_read(readBuffer, [this, gen](beast::error_code ec, size_t) {
            if (gen != generation) return;
            if (ec) {
                std::string cause = ec == websocket::error::closed ? "closed by the server" : ec.message();
                if (ws->reason().code != websocket::close_code::none || !ws->reason().reason.empty())
                    cause = "closed by the server (" + std::to_string(static_cast<int>(ws->reason().code)) +
                            (ws->reason().reason.empty() ? "" : ": " + std::string(ws->reason().reason.c_str())) + ")";
                return fail(gen, cause);
            }
            const auto data = readBuffer.cdata();
            const auto* bytes = static_cast<const uint8_t*>(data.data());
            std::vector<uint8_t> frame(bytes, bytes + data.size());
            // async_read appends to the buffer, so without this the next frame would begin with
            // the bytes of this one.
            readBuffer.consume(readBuffer.size());
            if (!frame.empty() && frame[0] == roomKindOf<smsg::Pong, RoomServerMessage>()) {
                RoomServerMessage m;
                if (RoomWire::decode(frame, m)) {
                    const auto& pong = std::get<smsg::Pong>(m);
                    const double now = steadySeconds();
                    rtt = now - pong.clientTime;
                    // Assumes the pong took half the round trip. A ping sent at 100.0 and answered
                    // at 100.2 with server time 500.0 gives rtt 0.2 and offset 399.9, so
                    // serverTime() reads 500.1 at that moment.
                    offset = pong.serverTime + rtt / 2.0 - now;
                    synced = true;
                }
            } else {
                events.push_back({RoomTransportEvent::Type::Frame, std::move(frame), {}});
            }
            read(gen);
        });
    }

    // Beast allows one write at a time, so the completion handler starts the next. The frame stays
    // at the front until written because the operation refers to its bytes; push_back on a deque
    // doesn't move existing elements.
    void write(uint64_t gen) {
        if (writing || writes.empty() || state != State::Open) return;
        writing = true;
        ws->async_write(asio::buffer(writes.front()), [this, gen](beast::error_code ec, size_t) {
            if (gen != generation) return;
            writing = false;
            if (ec) return fail(gen, "write failed: " + ec.message());
            writes.pop_front();
            write(gen);
        });
    }
};

NetRoomClient::NetRoomClient(Endpoint endpoint, double pingSeconds) : m_impl(std::make_unique<Impl>()) {
    m_impl->endpoint = std::move(endpoint);
    m_impl->pingSeconds = pingSeconds;
}

NetRoomClient::~NetRoomClient() {
    close();
    // Let the aborted operations finish while everything they touch still exists.
    m_impl->io.restart();
    m_impl->io.poll();
}

bool NetRoomClient::parseUrl(const std::string& url, Endpoint& out) {
    const std::string scheme = "ws://";
    if (url.rfind(scheme, 0) != 0) return false;
    const std::string rest = url.substr(scheme.size());
    const size_t slash = rest.find('/');
    const std::string hostPort = rest.substr(0, slash);
    const size_t colon = hostPort.rfind(':');
    if (colon == std::string::npos || colon == 0) return false;
    const std::string port = hostPort.substr(colon + 1);
    // At most five digits keeps stoul from throwing; values such as 99999 are caught by the range
    // test below.
    if (port.empty() || port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos) return false;
    const unsigned long p = std::stoul(port);
    if (p == 0 || p > 65535) return false;
    out.host = hostPort.substr(0, colon);
    out.port = static_cast<uint16_t>(p);
    out.path = slash == std::string::npos ? "/" : rest.substr(slash);
    return true;
}

void NetRoomClient::open() {
    if (m_impl->state == Impl::State::Connecting || m_impl->state == Impl::State::Open) return;
    m_impl->events.clear();
    m_impl->writes.clear();
    m_impl->writing = false;
    m_impl->synced = false;
    m_impl->start();
}

// Unlike a failure, this reports no Closed event and discards events not yet collected.
void NetRoomClient::close() {
    Impl& d = *m_impl;
    if (d.state != Impl::State::Connecting && d.state != Impl::State::Open) return;
    d.state = Impl::State::Closed;
    ++d.generation;
    d.resolver.cancel();
    if (d.ws) {
        beast::error_code ignored;
        beast::get_lowest_layer(*d.ws).socket().shutdown(tcp::socket::shutdown_both, ignored);
        beast::get_lowest_layer(*d.ws).socket().close(ignored);
    }
    d.writes.clear();
    d.writing = false;
    d.events.clear();
}

// Frames are dropped unless the connection is open. The unnamed flag has no effect.
void NetRoomClient::send(std::vector<uint8_t> frame, bool) {
    Impl& d = *m_impl;
    if (d.state != Impl::State::Open) return;
    // The first frame sent releases the pings: the next poll() finds one due and queues it behind
    // this frame.
    if (d.nextPing == 1e300) d.nextPing = 0.0;
    d.writes.push_back(std::move(frame));
    d.write(d.generation);
}

void NetRoomClient::poll(std::vector<RoomTransportEvent>& out) {
    Impl& d = *m_impl;
    // An io_context that ran out of work stays stopped, and poll() would then run no handlers.
    if (d.io.stopped()) d.io.restart();
    d.io.poll();
    if (d.state == Impl::State::Open) {
        const double now = steadySeconds();
        if (now >= d.nextPing) {
            d.nextPing = now + d.pingSeconds;
            d.pingFrame.clear();
            RoomWire::encode(RoomClientMessage(cmsg::Ping{now}), d.pingFrame);
            d.writes.push_back(d.pingFrame);
            d.write(d.generation);
            d.io.poll();
        }
    }
    for (auto& e : d.events) out.push_back(std::move(e));
    d.events.clear();
}

double NetRoomClient::serverTime() const { return m_impl->synced ? steadySeconds() + m_impl->offset : 0.0; }

double NetRoomClient::roundTrip() const { return m_impl->rtt; }

}  // namespace engine

#pragma once
// The room client's link to a room server over WebSocket (Boost.Beast on Boost.Asio). There is no
// thread: the socket's work runs inside poll(), which the room service calls from dispatch() on
// the main thread, so every callback stays on the main thread. The server clock is estimated by
// pings: offset = server time + half the round trip - local time at the answer.

#include "engine/platform/room/RoomTransport.h"

#include <cstdint>
#include <memory>
#include <string>

namespace engine {

class NetRoomClient final : public RoomTransport {
public:
    struct Endpoint {
        std::string host = "127.0.0.1";
        uint16_t port = 0;
        std::string path = "/";
    };

    explicit NetRoomClient(Endpoint endpoint, double pingSeconds = 1.0);
    ~NetRoomClient() override;

    // "ws://HOST:PORT[/path]"; false for anything else.
    static bool parseUrl(const std::string& url, Endpoint& out);

    void open() override;
    void close() override;
    void send(std::vector<uint8_t> frame, bool reliable) override;
    void poll(std::vector<RoomTransportEvent>& out) override;
    double serverTime() const override;

    // The last round trip of a ping, in seconds (0 before the first answer).
    double roundTrip() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace engine

#pragma once
// The room server: WebSocket connections on one thread, each a RoomCore connection. It checks the
// hello's token, keeps the limits of RoomLimits (message size, hello time, idleness, rates,
// connections) and closes a connection with its cause when it breaks one. Each kind of refusal is
// logged at most once a minute per connection.

#include "engine/platform/room/RoomCore.h"

#include <boost/asio/io_context.hpp>

#include <cstdint>
#include <memory>
#include <string>

namespace roomserver {

struct ServerConfig {
    std::string host = "127.0.0.1";
    uint16_t port = 0;  // 0: any free port
    std::string secret;
    engine::RoomLimits limits;
    uint64_t seed = 1;
};

class RoomServer {
public:
    RoomServer(boost::asio::io_context& io, ServerConfig config);
    ~RoomServer();

    // Binds and listens; false with the reason in `error`.
    bool start(std::string& error);
    uint16_t port() const;
    // Closes the listener and every connection.
    void stop();

    size_t connectionCount() const;
    size_t roomCount() const;

private:
    struct Impl;
    std::shared_ptr<Impl> m_impl;
};

}  // namespace roomserver

#pragma once
// The link under a room client: the hub's simulated link or a socket. It moves whole frames and
// reports the link's opening and closing in order with them.

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

struct RoomTransportEvent {
    enum class Type { Opened, Frame, Closed } type = Type::Frame;
    std::vector<uint8_t> frame;  // Frame
    std::string cause;           // Closed
};

class RoomTransport {
public:
    virtual ~RoomTransport() = default;
    // Starts opening the link; Opened (or Closed with a cause) follows through poll().
    virtual void open() = 0;
    // Closes the link from this side; nothing more arrives.
    virtual void close() = 0;
    // Sends one frame. Reliable frames arrive once and in order; unreliable ones may be lost.
    virtual void send(std::vector<uint8_t> frame, bool reliable) = 0;
    // Moves what arrived since the last call to the end of `out`.
    virtual void poll(std::vector<RoomTransportEvent>& out) = 0;
    // The server clock in seconds as this side knows it.
    virtual double serverTime() const = 0;
};

}  // namespace engine

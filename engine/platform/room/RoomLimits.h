#pragma once
// The room service's limits, one table for the codec, the rooms' logic and the server. A request
// over a limit is refused with its reason; nothing is truncated.

#include <cstddef>
#include <cstdint>

namespace engine {

struct RoomLimits {
    size_t messageBytes = 64 * 1024;        // one frame on the wire (read_message_max)
    size_t propertyBytes = 16 * 1024;       // one property's key and encoded value
    size_t properties = 32;                 // properties of one room or one player
    size_t nameBytes = 64;                  // room names, property keys, template paths, call names
    size_t nickCodePoints = 32;             // nick names: clean UTF-8, no control characters
    size_t callArguments = 8;               // arguments of one remote call
    size_t objectsPerActor = 64;            // live network objects of one actor
    size_t cacheEntries = 2048;             // cached events, buffered calls and instantiations of a room
    size_t cacheBytes = 1024 * 1024;        // their encoded size
    size_t players = 16;                    // the largest room capacity
    size_t rooms = 1000;                    // rooms on one server
    size_t connections = 2000;              // connections of one server
    double helloSeconds = 5.0;              // a connection must say hello this soon
    double idleSeconds = 15.0;              // silence (pings included) before a disconnect
    double messagesPerSecond = 100.0;       // per connection, with a burst of
    double messageBurst = 500.0;
    double bytesPerSecond = 256.0 * 1024.0; // per connection
    double overLimitSeconds = 5.0;          // over the rates this long: disconnect
    size_t dispatchQueue = 4096;            // messages a client holds while its dispatch is paused
};

// The largest value a view id's local part may take: a view id is actor * kViewIdsPerActor + n.
inline constexpr int32_t kViewIdsPerActor = 1000;

}  // namespace engine

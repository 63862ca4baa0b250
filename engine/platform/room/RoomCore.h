#pragma once
// The rooms' logic without any I/O, shared by every server-side driver (the in-process hub and the
// room server): connections say hello, enter the lobby, match, create, join and leave rooms, and
// relay events, calls, objects and states inside their room.
//
// Rules kept here:
// - Matchmaking takes rooms of the caller's app and version that are open, visible and have a free
//   seat, whose capacity equals the asked one (when one is asked) and whose lobby-listed properties
//   equal every expected property; one of them is picked uniformly by the core's seeded generator.
// - Actor numbers start at 1 in each room and are never reused; the master is the lowest actor left.
// - The room cache (cached events, buffered calls, instantiations) is replayed in order to joiners;
//   a leaver's objects are destroyed for everyone and its cache entries dropped; empty rooms go.
// - Every relayed message carries the sender's actor as the core knows it.

#include "engine/platform/room/RoomLimits.h"
#include "engine/platform/room/RoomWire.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

class RoomCore {
public:
    using ConnectionId = uint32_t;

    struct Outgoing {
        ConnectionId to = 0;
        RoomServerMessage message;
        bool reliable = true;
    };

    struct Options {
        uint64_t seed = 1;
        RoomLimits limits;
    };

    // Decides a hello: an empty answer accepts it, any other text is the refusal's cause.
    using HelloCheck = std::function<std::string(const cmsg::Hello&)>;

    RoomCore();
    explicit RoomCore(Options options);
    ~RoomCore();
    RoomCore(RoomCore&&) = default;
    RoomCore& operator=(RoomCore&&) = default;

    void setHelloCheck(HelloCheck check) { m_helloCheck = std::move(check); }
    // The server clock in seconds, set by the driver before it hands messages in.
    void setTime(double seconds) { m_time = seconds; }
    double time() const { return m_time; }
    const RoomLimits& limits() const { return m_options.limits; }

    // A new connection; it must say hello before anything else.
    ConnectionId open();
    // One message of a connection; the answers and relays are appended to `out`.
    void receive(ConnectionId from, const RoomClientMessage& message, std::vector<Outgoing>& out);
    // One frame of a connection: decoded and handled; a malformed frame ends the connection.
    void receiveFrame(ConnectionId from, std::span<const uint8_t> frame, std::vector<Outgoing>& out);
    // The cause a driver gives when the client itself closed its connection.
    static const char* const kClientDisconnected;
    // The connection is gone (dropped link, closed socket): it leaves its room.
    void close(ConnectionId id, const std::string& cause, std::vector<Outgoing>& out);
    // Connections the core ended while handling messages, with their causes; each was sent a
    // Disconnect as its last message. The driver closes them once that is delivered.
    std::vector<std::pair<ConnectionId, std::string>> takeEnded();

    bool isOpen(ConnectionId id) const { return m_connections.count(id) != 0; }
    size_t connectionCount() const { return m_connections.size(); }
    size_t roomCount() const { return m_rooms.size(); }
    // The cache entries of a room (0 when there is no such room).
    size_t cacheEntries(const std::string& appId, const std::string& version, const std::string& room) const;

private:
    struct Member {
        ConnectionId connection = 0;
        std::string nick;
        RoomProperties properties;
    };
    struct CacheEntry {
        enum class Kind { Event, Call, Object } kind = Kind::Event;
        int32_t sender = 0;
        int32_t viewId = 0;
        uint8_t code = 0;
        RoomServerMessage message;
        size_t bytes = 0;
    };
    struct Room {
        std::string key;
        std::string name;
        RoomOptions state;
        int32_t nextActor = 1;
        int32_t master = 0;
        std::map<int32_t, Member> members;  // ascending actor numbers
        std::map<int32_t, int32_t> views;   // view id → owner actor
        std::vector<CacheEntry> cache;
        size_t cacheBytes = 0;
    };
    struct Connection {
        bool hello = false;
        std::string app;  // app id and version: rooms of other apps are never seen
        std::string nick;
        bool inLobby = false;
        Room* room = nullptr;
        int32_t actor = 0;
    };

    using Out = std::vector<Outgoing>;

    template <class M>
    void handle(ConnectionId id, Connection& c, const M& m, Out& out);
    void refuse(ConnectionId id, uint8_t op, int32_t code, const std::string& why, Out& out);
    void end(ConnectionId id, const std::string& cause, Out& out);
    void joinFailed(ConnectionId id, uint8_t op, int32_t code, const std::string& why, Out& out);
    void enter(ConnectionId id, Connection& c, Room& room, bool created, Out& out);
    void leave(ConnectionId id, Connection& c, Out& out);
    void toRoom(const Room& room, const RoomServerMessage& message, int32_t except, bool reliable, Out& out);
    bool addToCache(Room& room, CacheEntry entry);
    void dropFromCache(Room& room, const std::function<bool(const CacheEntry&)>& drop);
    std::string checkProperties(const RoomProperties& current, const RoomProperties& changes) const;

    Options m_options;
    HelloCheck m_helloCheck;
    double m_time = 0.0;
    ConnectionId m_nextConnection = 1;
    uint64_t m_nextRoomName = 1;
    std::mt19937_64 m_random;
    std::unordered_map<ConnectionId, Connection> m_connections;
    std::map<std::string, std::unique_ptr<Room>> m_rooms;  // by app and name, in a fixed order
    std::vector<std::pair<ConnectionId, std::string>> m_ended;
};

// True when the text is clean UTF-8 (shortest forms, no surrogates, no control characters) of at
// most `maxCodePoints` code points.
bool isCleanRoomText(std::string_view text, size_t maxCodePoints);

}  // namespace engine

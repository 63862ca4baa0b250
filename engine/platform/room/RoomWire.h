#pragma once
// The room service's messages and their one binary codec, used by both ends.
//
// A frame is one message: its kind (one byte, by direction), then its fields in order. Integers
// and floats are little endian; texts, lists and maps carry a 32-bit length first. Every read is
// bounds-checked; a frame with trailing bytes, an unknown kind, a value nested deeper than
// kMaxRoomValueDepth or more bytes than the message limit is refused. A message's sender is never
// one of its fields on the way in: the server stamps it on the way out.

#include "engine/core/Types.h"
#include "engine/platform/room/RoomLimits.h"
#include "engine/platform/room/RoomValue.h"

#include <cmath>
#include <cstdint>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace engine {

// The protocol a hello announces; a server refuses any other.
inline constexpr uint32_t kRoomProtocolVersion = 1;

enum class RoomReceivers : uint8_t { Others = 0, All = 1, Master = 2 };
enum class RoomCache : uint8_t { None = 0, Add = 1, Remove = 2 };
// A room property change of open or visible: keep, or set false or true.
enum class RoomFlag : uint8_t { Keep = 0, False = 1, True = 2 };

// Failure codes of joins and other refused operations.
namespace RoomError {
inline constexpr int32_t NoMatchFound = 32760;  // join random: no open, visible room matches
inline constexpr int32_t RoomExists = 1;
inline constexpr int32_t RoomMissing = 2;
inline constexpr int32_t RoomFull = 3;
inline constexpr int32_t RoomClosed = 4;
inline constexpr int32_t NotAllowed = 5;        // not a member, not the master, not the owner
inline constexpr int32_t InvalidRequest = 6;    // a request the client's state does not admit
inline constexpr int32_t LimitExceeded = 7;
inline constexpr int32_t ServerFull = 8;
}  // namespace RoomError

struct RoomPlayerInfo {
    int32_t actor = 0;
    std::string nick;
    RoomProperties properties;
    template <class A> void fields(A& a) { a(actor, nick, properties); }
    bool operator==(const RoomPlayerInfo&) const = default;
};

struct RoomOptions {
    uint8_t capacity = 4;  // 0: the server's largest
    bool open = true;
    bool visible = true;
    RoomProperties properties;            // in the order given
    std::vector<std::string> lobbyKeys;   // the properties matchmaking may filter on
    std::vector<int32_t> masterOnlyEvents;
    bool allowCloseConnection = false;
    template <class A> void fields(A& a) {
        a(capacity, open, visible, properties, lobbyKeys, masterOnlyEvents, allowCloseConnection);
    }
    bool operator==(const RoomOptions&) const = default;
};

struct RoomSyncEntry {
    int32_t viewId = 0;
    Vector3 position{0.0f};
    Quaternion rotation{1.0f, 0.0f, 0.0f, 0.0f};
    Vector3 velocity{0.0f};
    template <class A> void fields(A& a) { a(viewId, position, rotation, velocity); }
    bool operator==(const RoomSyncEntry&) const = default;
};

// ---- client to server ----
namespace cmsg {
struct Hello {
    uint32_t protocol = kRoomProtocolVersion;
    std::string appId, gameVersion, nick, token;
    template <class A> void fields(A& a) { a(protocol, appId, gameVersion, nick, token); }
};
struct Ping {
    double clientTime = 0.0;
    template <class A> void fields(A& a) { a(clientTime); }
};
struct JoinLobby {
    template <class A> void fields(A&) {}
};
struct LeaveLobby {
    template <class A> void fields(A&) {}
};
struct JoinRandom {
    RoomProperties expected;
    uint8_t capacity = 0;  // 0: any
    template <class A> void fields(A& a) { a(expected, capacity); }
};
struct CreateRoom {
    std::string name;
    RoomOptions options;
    template <class A> void fields(A& a) { a(name, options); }
};
struct JoinRoom {
    std::string name;
    template <class A> void fields(A& a) { a(name); }
};
struct LeaveRoom {
    template <class A> void fields(A&) {}
};
struct SetRoomProperties {
    RoomProperties changes;
    RoomFlag open = RoomFlag::Keep;
    RoomFlag visible = RoomFlag::Keep;
    template <class A> void fields(A& a) { a(changes, open, visible); }
};
struct SetPlayerProperties {
    RoomProperties changes;
    template <class A> void fields(A& a) { a(changes); }
};
struct RaiseEvent {
    uint8_t code = 0;
    RoomValue content;
    RoomReceivers receivers = RoomReceivers::Others;
    RoomCache cache = RoomCache::None;
    bool reliable = true;
    template <class A> void fields(A& a) { a(code, content, receivers, cache, reliable); }
};
struct Instantiate {
    int32_t viewId = 0;
    std::string path;
    Vector3 position{0.0f};
    Quaternion rotation{1.0f, 0.0f, 0.0f, 0.0f};
    template <class A> void fields(A& a) { a(viewId, path, position, rotation); }
};
struct Rpc {
    int32_t viewId = 0;
    std::string method;
    RoomReceivers target = RoomReceivers::All;
    bool buffered = false;
    std::vector<RoomValue> args;
    template <class A> void fields(A& a) { a(viewId, method, target, buffered, args); }
};
struct Destroy {
    int32_t viewId = 0;
    template <class A> void fields(A& a) { a(viewId); }
};
struct CloseConnection {
    int32_t actor = 0;
    template <class A> void fields(A& a) { a(actor); }
};
struct Sync {
    double ownerTime = 0.0;
    std::vector<RoomSyncEntry> states;
    template <class A> void fields(A& a) { a(ownerTime, states); }
};
}  // namespace cmsg

using RoomClientMessage =
    std::variant<cmsg::Hello, cmsg::Ping, cmsg::JoinLobby, cmsg::LeaveLobby, cmsg::JoinRandom, cmsg::CreateRoom,
                 cmsg::JoinRoom, cmsg::LeaveRoom, cmsg::SetRoomProperties, cmsg::SetPlayerProperties,
                 cmsg::RaiseEvent, cmsg::Instantiate, cmsg::Rpc, cmsg::Destroy, cmsg::CloseConnection, cmsg::Sync>;

// ---- server to client ----
namespace smsg {
struct Welcome {
    double serverTime = 0.0;
    template <class A> void fields(A& a) { a(serverTime); }
};
struct Pong {
    double clientTime = 0.0, serverTime = 0.0;
    template <class A> void fields(A& a) { a(clientTime, serverTime); }
};
// An operation refused (op: the client message's kind).
struct Refused {
    uint8_t op = 0;
    int32_t code = 0;
    std::string message;
    template <class A> void fields(A& a) { a(op, code, message); }
};
struct JoinedLobby {
    template <class A> void fields(A&) {}
};
struct LeftLobby {
    template <class A> void fields(A&) {}
};
struct JoinFailed {
    uint8_t op = 0;  // the kind of JoinRandom, CreateRoom or JoinRoom
    int32_t code = 0;
    std::string message;
    template <class A> void fields(A& a) { a(op, code, message); }
};
struct Joined {
    bool created = false;
    std::string name;
    RoomOptions room;  // the room's current state
    std::vector<RoomPlayerInfo> players;  // ascending actor numbers
    int32_t localActor = 0;
    int32_t master = 0;
    template <class A> void fields(A& a) { a(created, name, room, players, localActor, master); }
};
struct Left {
    template <class A> void fields(A&) {}
};
struct PlayerEntered {
    RoomPlayerInfo player;
    template <class A> void fields(A& a) { a(player); }
};
struct PlayerLeft {
    int32_t actor = 0;
    template <class A> void fields(A& a) { a(actor); }
};
struct MasterSwitched {
    int32_t actor = 0;
    template <class A> void fields(A& a) { a(actor); }
};
struct RoomPropertiesChanged {
    int32_t sender = 0;
    RoomProperties changes;
    RoomFlag open = RoomFlag::Keep;
    RoomFlag visible = RoomFlag::Keep;
    template <class A> void fields(A& a) { a(sender, changes, open, visible); }
};
struct PlayerPropertiesChanged {
    int32_t actor = 0;
    RoomProperties changes;
    template <class A> void fields(A& a) { a(actor, changes); }
};
struct Event {
    int32_t sender = 0;
    uint8_t code = 0;
    RoomValue content;
    double serverTime = 0.0;
    template <class A> void fields(A& a) { a(sender, code, content, serverTime); }
};
struct Instantiated {
    int32_t sender = 0;
    int32_t viewId = 0;
    std::string path;
    Vector3 position{0.0f};
    Quaternion rotation{1.0f, 0.0f, 0.0f, 0.0f};
    double serverTime = 0.0;
    template <class A> void fields(A& a) { a(sender, viewId, path, position, rotation, serverTime); }
};
struct RpcCall {
    int32_t sender = 0;
    int32_t viewId = 0;
    std::string method;
    std::vector<RoomValue> args;
    double serverTime = 0.0;
    template <class A> void fields(A& a) { a(sender, viewId, method, args, serverTime); }
};
struct Destroyed {
    int32_t viewId = 0;
    template <class A> void fields(A& a) { a(viewId); }
};
struct SyncRelay {
    int32_t sender = 0;
    double ownerTime = 0.0;
    double serverTime = 0.0;  // when the server received it
    std::vector<RoomSyncEntry> states;
    template <class A> void fields(A& a) { a(sender, ownerTime, serverTime, states); }
};
struct Disconnect {
    std::string cause;
    template <class A> void fields(A& a) { a(cause); }
};
}  // namespace smsg

using RoomServerMessage =
    std::variant<smsg::Welcome, smsg::Pong, smsg::Refused, smsg::JoinedLobby, smsg::LeftLobby, smsg::JoinFailed,
                 smsg::Joined, smsg::Left, smsg::PlayerEntered, smsg::PlayerLeft, smsg::MasterSwitched,
                 smsg::RoomPropertiesChanged, smsg::PlayerPropertiesChanged, smsg::Event, smsg::Instantiated,
                 smsg::RpcCall, smsg::Destroyed, smsg::SyncRelay, smsg::Disconnect>;

// The kind byte of a client message type, e.g. roomKindOf<cmsg::JoinRandom>().
template <class T, class V = RoomClientMessage>
constexpr uint8_t roomKindOf() {
    return []<size_t... I>(std::index_sequence<I...>) {
        uint8_t k = 0;
        ((std::is_same_v<T, std::variant_alternative_t<I, V>> ? (k = static_cast<uint8_t>(I), true) : false) || ...);
        return k;
    }(std::make_index_sequence<std::variant_size_v<V>>{});
}

// True when every coordinate of a pose is a finite number.
inline bool isFinitePose(const Vector3& p, const Quaternion& q) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z) && std::isfinite(q.x) && std::isfinite(q.y) &&
           std::isfinite(q.z) && std::isfinite(q.w);
}

class RoomWire {
public:
    // Appends the frame of a message to `out`.
    static void encode(const RoomClientMessage& message, std::vector<uint8_t>& out);
    static void encode(const RoomServerMessage& message, std::vector<uint8_t>& out);
    static std::vector<uint8_t> encode(const RoomClientMessage& message);
    static std::vector<uint8_t> encode(const RoomServerMessage& message);

    // One whole frame; false (and the reason in `error`) when it is malformed or over `maxBytes`.
    static bool decode(std::span<const uint8_t> frame, RoomClientMessage& out, std::string* error = nullptr,
                       size_t maxBytes = RoomLimits{}.messageBytes);
    static bool decode(std::span<const uint8_t> frame, RoomServerMessage& out, std::string* error = nullptr,
                       size_t maxBytes = RoomLimits{}.messageBytes);

    // The encoded size of one value (its kind byte included).
    static size_t encodedSize(const RoomValue& value);

    // A message's name for logs.
    static const char* name(const RoomClientMessage& message);
    static const char* name(const RoomServerMessage& message);
    // The name of a kind byte ("unknown" beyond the kinds).
    static const char* clientKindName(uint8_t kind);
    static const char* serverKindName(uint8_t kind);
};

}  // namespace engine

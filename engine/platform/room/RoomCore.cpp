/*
 * Takes client messages one at a time and turns them into changes of room state and a list of
 * outgoing messages, sending nothing itself. A frame is decoded, its connection looked up and the
 * handler for its message type chosen; the handler checks the request before it changes state and
 * appends answers and relays. A connection points to its room and the room's member entry names
 * the connection, and enter() and leave() keep the two sides in step. The driver sets the clock
 * beforehand, then delivers the output and collects the connections that were ended.
 */
#include "engine/platform/room/RoomCore.h"

#include "engine/core/Log.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// The separator keeps different pairs apart: "ab" with "c" and "a" with "bc" would otherwise give
// the same key.
std::string appKey(const std::string& appId, const std::string& version) { return appId + '\n' + version; }
std::string roomKey(const std::string& app, const std::string& name) { return app + '\0' + name; }

// The kind byte put into a refusal, so that the client can tell which request failed.
template <class M>
constexpr uint8_t op() {
    return roomKindOf<M>();
}

// Encodes into a temporary buffer just to measure it, so the cache limit counts wire bytes rather
// than memory.
size_t encodedSize(const RoomServerMessage& m) {
    std::vector<uint8_t> bytes;
    RoomWire::encode(m, bytes);
    return bytes.size();
}

}  // namespace

// close() compares the cause with this text and stays silent in the log for an ordinary departure.
const char* const RoomCore::kClientDisconnected = "client disconnected";

// Decodes one code point per pass: the lead byte gives the length and the top bits, and each
// continuation byte adds six more. C3 A9 gives 3, then (3 << 6) | 0x29 = 0xE9. An empty text
// passes.
bool isCleanRoomText(std::string_view text, size_t maxCodePoints) {
    size_t points = 0;
    for (size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        uint32_t cp = 0;
        size_t len = 0;
        if (b < 0x80) {
            cp = b;
            len = 1;
        } else if ((b & 0xE0) == 0xC0) {
            cp = b & 0x1F;
            len = 2;
        } else if ((b & 0xF0) == 0xE0) {
            cp = b & 0x0F;
            len = 3;
        } else if ((b & 0xF8) == 0xF0) {
            cp = b & 0x07;
            len = 4;
        } else {
            return false;
        }
        // A sequence cut off by the end of the text is refused before its missing bytes are read.
        if (i + len > text.size()) return false;
        for (size_t k = 1; k < len; ++k) {
            const auto c = static_cast<unsigned char>(text[i + k]);
            if ((c & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (c & 0x3F);
        }
        // The smallest code point that needs each length, indexed by length. C1 81 decodes to
        // 0x41, which is below 0x80 and fits in one byte, so this longer form is refused.
        static constexpr uint32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        // Control characters are refused in both ranges, below 0x20 and from 0x7F to 0x9F.
        if (cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp < 0xA0)) return false;
        i += len;
        if (++points > maxCodePoints) return false;
    }
    return true;
}

RoomCore::RoomCore() : RoomCore(Options{}) {}
// The same seed and the same sequence of messages lead to the same random matches.
RoomCore::RoomCore(Options options) : m_options(options), m_random(options.seed) {}
RoomCore::~RoomCore() = default;

RoomCore::ConnectionId RoomCore::open() {
    const ConnectionId id = m_nextConnection++;
    m_connections[id] = Connection{};
    return id;
}

std::vector<std::pair<RoomCore::ConnectionId, std::string>> RoomCore::takeEnded() {
    // The moved-from vector is cleared explicitly so that the next ended connection starts from an
    // empty list.
    auto ended = std::move(m_ended);
    m_ended.clear();
    return ended;
}

size_t RoomCore::cacheEntries(const std::string& appId, const std::string& version, const std::string& room) const {
    auto it = m_rooms.find(roomKey(appKey(appId, version), room));
    return it == m_rooms.end() ? 0 : it->second->cache.size();
}

void RoomCore::close(ConnectionId id, const std::string& cause, Out& out) {
    auto it = m_connections.find(id);
    // An unknown id is ignored, so a driver may still report the loss of a connection that end()
    // has already removed.
    if (it == m_connections.end()) return;
    if (it->second.room) {
        if (cause != kClientDisconnected)
            Log::info("Room service: connection " + std::to_string(id) + " closed (" + cause + ")");
        // leave() works on the connection's entry, so it has to run before the entry is erased.
        leave(id, it->second, out);
    }
    m_connections.erase(it);
}

// The Disconnect is queued before close(), whose messages go only to the members left in the room,
// so it stays the last one for this connection. The entry is gone on return, so a handler that
// ends its own connection must not touch its Connection afterwards.
void RoomCore::end(ConnectionId id, const std::string& cause, Out& out) {
    out.push_back({id, smsg::Disconnect{cause}, true});
    m_ended.emplace_back(id, cause);
    close(id, cause, out);
}

void RoomCore::refuse(ConnectionId id, uint8_t kind, int32_t code, const std::string& why, Out& out) {
    out.push_back({id, smsg::Refused{kind, code, why}, true});
}

void RoomCore::joinFailed(ConnectionId id, uint8_t kind, int32_t code, const std::string& why, Out& out) {
    out.push_back({id, smsg::JoinFailed{kind, code, why}, true});
}

// Queues one copy for each member in ascending actor order. Actor numbers start at 1, so passing 0
// as the exception reaches everyone.
void RoomCore::toRoom(const Room& room, const RoomServerMessage& message, int32_t except, bool reliable, Out& out) {
    for (const auto& [actor, member] : room.members)
        if (actor != except) out.push_back({member.connection, message, reliable});
}

std::string RoomCore::checkProperties(const RoomProperties& current, const RoomProperties& changes) const {
    const RoomLimits& l = m_options.limits;
    // The changes are tried on a copy, so a refusal leaves the current properties untouched and
    // the count limit applies to the result, not to the change alone.
    RoomProperties merged = current;
    for (const auto& [key, value] : changes.entries()) {
        if (key.empty() || key.size() > l.nameBytes) return "property name too long or empty";
        // The limit covers the key and its encoded value together and holds for each property, not
        // for the whole set.
        if (key.size() + RoomWire::encodedSize(value) > l.propertyBytes) return "property too large";
        merged.set(key, value);
    }
    if (merged.size() > l.properties) return "too many properties";
    return {};
}

// ---- hello, lobby, time ----

template <>
void RoomCore::handle(ConnectionId id, Connection& c, const cmsg::Hello& m, Out& out) {
    // A second hello is only refused and the connection lives on, whereas the failures below end
    // it. This also keeps the app and nick fixed once they are accepted.
    if (c.hello) return refuse(id, op<cmsg::Hello>(), RoomError::InvalidRequest, "hello already said", out);
    if (m.protocol != kRoomProtocolVersion) return end(id, "unsupported protocol " + std::to_string(m.protocol), out);
    if (!isCleanRoomText(m.nick, m_options.limits.nickCodePoints)) return end(id, "bad nick name", out);
    // The driver's check runs last, so it sees only hellos with the right protocol and a
    // well-formed nick.
    if (m_helloCheck) {
        std::string cause = m_helloCheck(m);
        if (!cause.empty()) return end(id, cause, out);
    }
    // Set only after every check has passed, since receive() lets other messages through on this
    // flag alone.
    c.hello = true;
    c.app = appKey(m.appId, m.gameVersion);
    c.nick = m.nick;
    out.push_back({id, smsg::Welcome{m_time}, true});
}

template <>
void RoomCore::handle(ConnectionId id, Connection&, const cmsg::Ping& m, Out& out) {
    // The client's own time is echoed beside the server's, which lets the client work out the
    // round trip and the clock offset without remembering each ping.
    out.push_back({id, smsg::Pong{m.clientTime, m_time}, true});
}

template <>
void RoomCore::handle(ConnectionId id, Connection& c, const cmsg::JoinLobby&, Out& out) {
    if (c.room) return refuse(id, op<cmsg::JoinLobby>(), RoomError::InvalidRequest, "in a room", out);
    c.inLobby = true;
    out.push_back({id, smsg::JoinedLobby{}, true});
}

template <>
void RoomCore::handle(ConnectionId id, Connection& c, const cmsg::LeaveLobby&, Out& out) {
    if (!c.inLobby) return refuse(id, op<cmsg::LeaveLobby>(), RoomError::InvalidRequest, "not in the lobby", out);
    c.inLobby = false;
    out.push_back({id, smsg::LeftLobby{}, true});
}

// ---- matchmaking ----

template <>
void RoomCore::handle(ConnectionId id, Connection& c, const cmsg::JoinRandom& m, Out& out) {
    const uint8_t kind = op<cmsg::JoinRandom>();
    if (c.room) return joinFailed(id, kind, RoomError::InvalidRequest, "already in a room", out);
    std::vector<Room*> candidates;
    // The closing zero byte stops one version from matching another that begins with it: without
    // it, the prefix for version "1" would also take in the rooms of version "10". The map is
    // sorted, so the rooms sharing a prefix lie side by side.
    const std::string prefix = c.app + '\0';
    for (auto it = m_rooms.lower_bound(prefix); it != m_rooms.end() && it->first.starts_with(prefix); ++it) {
        Room& r = *it->second;
        if (!r.state.open || !r.state.visible || r.members.size() >= r.state.capacity) continue;
        // A capacity of 0 in the request means that any capacity will do.
        if (m.capacity != 0 && r.state.capacity != m.capacity) continue;
        bool match = true;
        for (const auto& [key, value] : m.expected.entries()) {
            // A property that the room holds but does not list for the lobby counts as a mismatch,
            // even when its value is equal.
            const bool listed = std::find(r.state.lobbyKeys.begin(), r.state.lobbyKeys.end(), key) != r.state.lobbyKeys.end();
            const RoomValue* have = r.state.properties.find(key);
            if (!listed || !have || !(*have == value)) {
                match = false;
                break;
            }
        }
        if (match) candidates.push_back(&r);
    }
    if (candidates.empty()) return joinFailed(id, kind, RoomError::NoMatchFound, "no match found", out);
    // The candidates are in key order, so the pick depends only on the generator and the set of
    // matching rooms.
    Room& chosen = *candidates[m_random() % candidates.size()];
    enter(id, c, chosen, false, out);
}

template <>
void RoomCore::handle(ConnectionId id, Connection& c, const cmsg::CreateRoom& m, Out& out) {
    const uint8_t kind = op<cmsg::CreateRoom>();
    const RoomLimits& l = m_options.limits;
    if (c.room) return joinFailed(id, kind, RoomError::InvalidRequest, "already in a room", out);
    std::string name = m.name;
    if (name.empty()) {
        // The counter is shared by all apps, and the loop skips names that clients have already
        // chosen: if "room-1" is taken, the next try is "room-2".
        do {
            name = "room-" + std::to_string(m_nextRoomName++);
        } while (m_rooms.count(roomKey(c.app, name)));
    }
    if (name.size() > l.nameBytes || !isCleanRoomText(name, l.nameBytes))
        return joinFailed(id, kind, RoomError::LimitExceeded, "bad room name", out);
    if (m_rooms.count(roomKey(c.app, name))) return joinFailed(id, kind, RoomError::RoomExists, "room exists", out);
    // This limit counts the rooms of all apps together.
    if (m_rooms.size() >= l.rooms) return joinFailed(id, kind, RoomError::ServerFull, "too many rooms", out);
    if (m.options.capacity > l.players) return joinFailed(id, kind, RoomError::LimitExceeded, "capacity too large", out);
    if (std::string why = checkProperties({}, m.options.properties); !why.empty())
        return joinFailed(id, kind, RoomError::LimitExceeded, why, out);
    // Event codes are single bytes, so 256 entries are enough to name every code once.
    if (m.options.lobbyKeys.size() > l.properties || m.options.masterOnlyEvents.size() > 256)
        return joinFailed(id, kind, RoomError::LimitExceeded, "too many lobby keys or event codes", out);
    // Nothing has been stored up to this point, so any refusal above leaves no half-made room
    // behind.
    auto room = std::make_unique<Room>();
    room->key = roomKey(c.app, name);
    room->name = name;
    room->state = m.options;
    room->state.properties = RoomProperties();
    room->state.properties.merge(m.options.properties);  // no null entries kept
    // A capacity of 0 asks for the server's player limit.
    if (room->state.capacity == 0) room->state.capacity = static_cast<uint8_t>(l.players);
    // The reference is taken before the pointer moves into the map; the room itself stays where it
    // is on the heap.
    Room& r = *room;
    m_rooms.emplace(room->key, std::move(room));
    enter(id, c, r, true, out);
}

template <>
void RoomCore::handle(ConnectionId id, Connection& c, const cmsg::JoinRoom& m, Out& out) {
    const uint8_t kind = op<cmsg::JoinRoom>();
    if (c.room) return joinFailed(id, kind, RoomError::InvalidRequest, "already in a room", out);
    auto it = m_rooms.find(roomKey(c.app, m.name));
    if (it == m_rooms.end()) return joinFailed(id, kind, RoomError::RoomMissing, "no such room", out);
    Room& r = *it->second;
    // Visibility is not tested here, so a hidden room can still be joined by its name; it is only
    // left out of random matching.
    if (!r.state.open) return joinFailed(id, kind, RoomError::RoomClosed, "room closed", out);
    if (r.members.size() >= r.state.capacity) return joinFailed(id, kind, RoomError::RoomFull, "room full", out);
    enter(id, c, r, false, out);
}

// Callers have already checked that the connection is in no room and that a seat is free. The
// joiner gets the room's snapshot first, then the cached messages that build on it, while the
// others hear only of the new player.
void RoomCore::enter(ConnectionId id, Connection& c, Room& room, bool created, Out& out) {
    const int32_t actor = room.nextActor++;
    room.members[actor] = Member{id, c.nick, {}};
    // Zero means that no master has been chosen yet, so the first actor to enter a new room
    // becomes its master.
    if (room.master == 0) room.master = actor;
    c.room = &room;
    c.actor = actor;
    c.inLobby = false;

    smsg::Joined joined;
    joined.created = created;
    joined.name = room.name;
    joined.room = room.state;
    // The joiner is already a member, so the list it receives includes itself.
    for (const auto& [a, member] : room.members) joined.players.push_back({a, member.nick, member.properties});
    joined.localActor = actor;
    joined.master = room.master;
    out.push_back({id, std::move(joined), true});
    for (const CacheEntry& e : room.cache) out.push_back({id, e.message, true});
    toRoom(room, smsg::PlayerEntered{{actor, c.nick, {}}}, actor, true, out);
}

template <>
void RoomCore::handle(ConnectionId id, Connection& c, const cmsg::LeaveRoom&, Out& out) {
    if (!c.room) return refuse(id, op<cmsg::LeaveRoom>(), RoomError::InvalidRequest, "not in a room", out);
    // The member is gone once leave() returns, so Left goes to the connection directly rather than
    // through the room.
    leave(id, c, out);
    out.push_back({id, smsg::Left{}, true});
}

// The caller makes sure that the connection is in a room. The member is removed first, so that
// none of the messages below go to the leaver.
void RoomCore::leave(ConnectionId, Connection& c, Out& out) {
    Room& room = *c.room;
    const int32_t actor = c.actor;
    c.room = nullptr;
    c.actor = 0;
    room.members.erase(actor);

    // The ids are gathered before erasing, because they are needed again for the cache and for the
    // Destroyed messages.
    std::vector<int32_t> gone;
    for (const auto& [view, owner] : room.views)
        if (owner == actor) gone.push_back(view);
    for (int32_t view : gone) room.views.erase(view);
    // Calls that other actors buffered on the leaver's objects go too, or a later joiner would be
    // sent calls for objects it never receives.
    dropFromCache(room, [&](const CacheEntry& e) {
        return e.sender == actor || std::find(gone.begin(), gone.end(), e.viewId) != gone.end();
    });
    // Erasing the map entry destroys the room, so nothing may use the reference after this.
    if (room.members.empty()) {
        m_rooms.erase(room.key);
        return;
    }
    for (int32_t view : gone) toRoom(room, smsg::Destroyed{view}, 0, true, out);
    toRoom(room, smsg::PlayerLeft{actor}, 0, true, out);
    if (room.master == actor) {
        // The map is ordered by actor number, so its first entry is the lowest: when master 1
        // leaves actors 3 and 4 behind, 3 takes over.
        room.master = room.members.begin()->first;
        toRoom(room, smsg::MasterSwitched{room.master}, 0, true, out);
    }
}

// ---- properties ----

template <>
void RoomCore::handle(ConnectionId id, Connection& c, const cmsg::SetRoomProperties& m, Out& out) {
    const uint8_t kind = op<cmsg::SetRoomProperties>();
    if (!c.room) return refuse(id, kind, RoomError::NotAllowed, "not in a room", out);
    Room& room = *c.room;
    if (std::string why = checkProperties(room.state.properties, m.changes); !why.empty())
        return refuse(id, kind, RoomError::LimitExceeded, why, out);
    room.state.properties.merge(m.changes);
    // Keep leaves the flag as it was; the other values set it outright.
    if (m.open != RoomFlag::Keep) room.state.open = m.open == RoomFlag::True;
    if (m.visible != RoomFlag::Keep) room.state.visible = m.visible == RoomFlag::True;
    // The sender is included, so all members see competing changes in the order in which the
    // server applied them.
    toRoom(room, smsg::RoomPropertiesChanged{c.actor, m.changes, m.open, m.visible}, 0, true, out);
}

template <>
void RoomCore::handle(ConnectionId id, Connection& c, const cmsg::SetPlayerProperties& m, Out& out) {
    const uint8_t kind = op<cmsg::SetPlayerProperties>();
    if (!c.room) return refuse(id, kind, RoomError::NotAllowed, "not in a room", out);
    Room& room = *c.room;
    // The entry exists whenever c.room is set, because enter() and leave() change both together.
    Member& me = room.members[c.actor];
    if (std::string why = checkProperties(me.properties, m.changes); !why.empty())
        return refuse(id, kind, RoomError::LimitExceeded, why, out);
    me.properties.merge(m.changes);
    toRoom(room, smsg::PlayerPropertiesChanged{c.actor, m.changes}, 0, true, out);
}

// ---- events, objects, calls ----

bool RoomCore::addToCache(Room& room, CacheEntry entry) {
    entry.bytes = encodedSize(entry.message);
    if (room.cache.size() >= m_options.limits.cacheEntries || room.cacheBytes + entry.bytes > m_options.limits.cacheBytes)
        return false;
    room.cacheBytes += entry.bytes;
    room.cache.push_back(std::move(entry));
    return true;
}

// The bytes are subtracted inside the predicate, while the entry is still whole, and remove_if
// calls it once per entry. The remaining entries keep their order, which the replay to joiners
// depends on.
void RoomCore::dropFromCache(Room& room, const std::function<bool(const CacheEntry&)>& drop) {
    auto it = std::remove_if(room.cache.begin(), room.cache.end(), [&](const CacheEntry& e) {
        if (!drop(e)) return false;
        room.cacheBytes -= e.bytes;
        return true;
    });
    room.cache.erase(it, room.cache.end());
}

template <>
void RoomCore::handle(ConnectionId id, Connection& c, const cmsg::RaiseEvent& m, Out& out) {
    const uint8_t kind = op<cmsg::RaiseEvent>();
    if (!c.room) return refuse(id, kind, RoomError::NotAllowed, "not in a room", out);
    Room& room = *c.room;
    const auto& masterOnly = room.state.masterOnlyEvents;
    if (c.actor != room.master && std::find(masterOnly.begin(), masterOnly.end(), m.code) != masterOnly.end()) {
        Log::warning("Room service: actor " + std::to_string(c.actor) + " may not raise event " +
                     std::to_string(m.code) + " (master client only)");
        return refuse(id, kind, RoomError::NotAllowed, "event " + std::to_string(m.code) + " is for the master client only", out);
    }
    // Removal takes out only the sender's own cached events with this code, and nothing is
    // relayed.
    if (m.cache == RoomCache::Remove) {
        const int32_t sender = c.actor;
        dropFromCache(room, [&](const CacheEntry& e) {
            return e.kind == CacheEntry::Kind::Event && e.sender == sender && e.code == m.code;
        });
        return;
    }
    smsg::Event event{c.actor, m.code, m.content, m_time};
    // The event is cached before it is relayed, so a full cache refuses it as a whole and no
    // member sees an event that later joiners would miss.
    if (m.cache == RoomCache::Add) {
        if (!addToCache(room, {CacheEntry::Kind::Event, c.actor, 0, m.code, event})) return refuse(id, kind, RoomError::LimitExceeded, "room cache full", out);
    }
    switch (m.receivers) {
    case RoomReceivers::Others: toRoom(room, event, c.actor, m.reliable, out); break;
    case RoomReceivers::All: toRoom(room, event, 0, m.reliable, out); break;
    // The master receives the event even when it raised it itself.
    case RoomReceivers::Master: out.push_back({room.members[room.master].connection, event, m.reliable}); break;
    }
}

template <>
void RoomCore::handle(ConnectionId id, Connection& c, const cmsg::Instantiate& m, Out& out) {
    const uint8_t kind = op<cmsg::Instantiate>();
    const RoomLimits& l = m_options.limits;
    if (!c.room) return refuse(id, kind, RoomError::NotAllowed, "not in a room", out);
    Room& room = *c.room;
    // Each actor owns a block of ids, so clients can number objects without asking the server.
    // With blocks of 1000, actor 2 may use 2001 to 2999; 2000 is refused because its remainder is
    // 0.
    if (m.viewId / kViewIdsPerActor != c.actor || m.viewId % kViewIdsPerActor == 0 || room.views.count(m.viewId))
        return refuse(id, kind, RoomError::NotAllowed, "view id " + std::to_string(m.viewId) + " is not free for this actor", out);
    if (m.path.empty() || m.path.size() > l.nameBytes) return refuse(id, kind, RoomError::LimitExceeded, "bad path", out);
    if (!isFinitePose(m.position, m.rotation)) return refuse(id, kind, RoomError::InvalidRequest, "non-finite pose", out);
    const auto owned = std::count_if(room.views.begin(), room.views.end(), [&](const auto& v) { return v.second == c.actor; });
    if (static_cast<size_t>(owned) >= l.objectsPerActor) return refuse(id, kind, RoomError::LimitExceeded, "too many objects", out);
    smsg::Instantiated made{c.actor, m.viewId, m.path, m.position, m.rotation, m_time};
    // The object must fit into the cache before it is registered, so every live view has an
    // instantiation to replay to joiners.
    if (!addToCache(room, {CacheEntry::Kind::Object, c.actor, m.viewId, 0, made})) return refuse(id, kind, RoomError::LimitExceeded, "room cache full", out);
    room.views[m.viewId] = c.actor;
    toRoom(room, made, c.actor, true, out);
}

template <>
void RoomCore::handle(ConnectionId id, Connection& c, const cmsg::Rpc& m, Out& out) {
    const uint8_t kind = op<cmsg::Rpc>();
    const RoomLimits& l = m_options.limits;
    if (!c.room) return refuse(id, kind, RoomError::NotAllowed, "not in a room", out);
    Room& room = *c.room;
    // The object may have been destroyed while the call was on its way, so the sender gets a
    // refusal but stays connected.
    if (!room.views.count(m.viewId)) return refuse(id, kind, RoomError::InvalidRequest, "no view " + std::to_string(m.viewId), out);
    if (m.method.empty() || m.method.size() > l.nameBytes || m.args.size() > l.callArguments)
        return refuse(id, kind, RoomError::LimitExceeded, "bad call name or too many arguments", out);
    smsg::RpcCall call{c.actor, m.viewId, m.method, m.args, m_time};
    // The sender runs a call to All itself; a buffered call to the master only is not kept.
    if (m.buffered && m.target != RoomReceivers::Master) {
        if (!addToCache(room, {CacheEntry::Kind::Call, c.actor, m.viewId, 0, call})) return refuse(id, kind, RoomError::LimitExceeded, "room cache full", out);
    }
    if (m.target == RoomReceivers::Master) {
        // A master calling itself is sent nothing, and neither is anyone else.
        if (room.master != c.actor) out.push_back({room.members[room.master].connection, call, true});
        return;
    }
    toRoom(room, call, c.actor, true, out);
}

template <>
void RoomCore::handle(ConnectionId id, Connection& c, const cmsg::Destroy& m, Out& out) {
    const uint8_t kind = op<cmsg::Destroy>();
    if (!c.room) return refuse(id, kind, RoomError::NotAllowed, "not in a room", out);
    Room& room = *c.room;
    auto it = room.views.find(m.viewId);
    if (it == room.views.end()) return refuse(id, kind, RoomError::InvalidRequest, "no view " + std::to_string(m.viewId), out);
    // The master may destroy any object in the room, other actors only their own.
    if (it->second != c.actor && room.master != c.actor)
        return refuse(id, kind, RoomError::NotAllowed, "view " + std::to_string(m.viewId) + " is not yours", out);
    room.views.erase(it);
    // The instantiation and its buffered calls go together, so joiners are sent neither.
    dropFromCache(room, [&](const CacheEntry& e) { return e.viewId == m.viewId && e.kind != CacheEntry::Kind::Event; });
    toRoom(room, smsg::Destroyed{m.viewId}, c.actor, true, out);
}

template <>
void RoomCore::handle(ConnectionId id, Connection& c, const cmsg::CloseConnection& m, Out& out) {
    const uint8_t kind = op<cmsg::CloseConnection>();
    if (!c.room) return refuse(id, kind, RoomError::NotAllowed, "not in a room", out);
    Room& room = *c.room;
    // Ruling out the master itself also keeps c valid, since end() erases the target's connection.
    if (room.master != c.actor || !room.state.allowCloseConnection || m.actor == c.actor) {
        Log::warning("Room service: actor " + std::to_string(c.actor) + " may not close the connection of actor " +
                     std::to_string(m.actor) + " in room " + room.name);
        return refuse(id, kind, RoomError::NotAllowed, "only the master client of a room that allows it may close a connection", out);
    }
    auto target = room.members.find(m.actor);
    if (target == room.members.end()) return refuse(id, kind, RoomError::InvalidRequest, "no such actor", out);
    Log::info("Room service: master actor " + std::to_string(c.actor) + " closed the connection of actor " +
              std::to_string(m.actor) + " in room " + room.name);
    // end() makes the target leave the room, which tells the remaining members about it.
    end(target->second.connection, "connection closed by the master client", out);
}

template <>
void RoomCore::handle(ConnectionId, Connection& c, const cmsg::Sync& m, Out& out) {
    if (!c.room) return;  // unreliable: dropped without an answer
    Room& room = *c.room;
    smsg::SyncRelay relay{c.actor, m.ownerTime, m_time, {}};
    relay.states.reserve(m.states.size());
    for (const RoomSyncEntry& s : m.states) {
        auto it = room.views.find(s.viewId);
        // States for views that are missing or belong to someone else are skipped silently, since
        // an object may be destroyed while its states are still on their way.
        if (it != room.views.end() && it->second == c.actor) relay.states.push_back(s);
    }
    // A relay with no states left would carry nothing, so it is not sent.
    if (relay.states.empty()) return;
    toRoom(room, relay, c.actor, false, out);
}

// After the handlers, so that each of them is declared before it is chosen here.
void RoomCore::receive(ConnectionId from, const RoomClientMessage& message, Out& out) {
    auto it = m_connections.find(from);
    if (it == m_connections.end()) return;
    Connection& c = it->second;
    // A first message other than hello ends the connection, so the handlers can rely on the app
    // and nick being set.
    if (!c.hello && !std::holds_alternative<cmsg::Hello>(message)) {
        end(from, "no hello", out);
        return;
    }
    std::visit([&](const auto& m) { handle(from, c, m, out); }, message);
}

void RoomCore::receiveFrame(ConnectionId from, std::span<const uint8_t> frame, Out& out) {
    // Frames may still arrive after end() has removed the connection, and they are dropped before
    // any decoding.
    if (!isOpen(from)) return;
    RoomClientMessage message;
    std::string error;
    if (!RoomWire::decode(frame, message, &error, m_options.limits.messageBytes)) {
        Log::warning("Room service: malformed message from connection " + std::to_string(from) + " (" + error + ")");
        end(from, "malformed message: " + error, out);
        return;
    }
    receive(from, message, out);
}

}  // namespace engine

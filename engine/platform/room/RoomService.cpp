/*
 * Keeps a client's copy of a room in step with the server through a state machine. Requests check
 * the state, move it to a waiting one where an answer is expected, and send an encoded message.
 * dispatch() polls the transport and takes events in order; each decoded frame goes to the on()
 * handler of its type, which checks that the state still allows it, updates m_room or m_views and
 * then tells the listeners. A connection that ends while the service lives goes through
 * handleClosed(), which clears the room first. Views point back to the service, so that pointer is
 * cleared whenever the two part.
 */
#include "engine/platform/room/RoomService.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Transform.h"
#include "engine/platform/room/NetworkTransformSync.h"
#include "engine/scene/Templates.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

}  // namespace

// The pointer goes into the players vector, so it is good only until a player enters or leaves or
// the room is cleared. Handlers copy the player before they call listeners.
const RoomPlayer* RoomState::findPlayer(int32_t actor) const {
    for (const RoomPlayer& p : players)
        if (p.actor == actor) return &p;
    return nullptr;
}

// The test for zero keeps a view without an owner from counting as mine if localActor() is zero
// too.
bool NetworkView::isMine() const { return m_service && m_owner != 0 && m_owner == m_service->localActor(); }

// Covers an object destroyed by something other than destroyView(), which clears m_service first
// and so makes this do nothing. Without it m_views would keep an entry for a dead object.
void NetworkView::onDestroy() {
    if (m_service) m_service->forgetView(this);
}

RoomService::RoomService(std::unique_ptr<RoomTransport> transport, RoomConnectSettings settings)
    : m_transport(std::move(transport)), m_settings(std::move(settings)) {}

RoomService::~RoomService() {
    // The hook captures this, so it must be gone before the service is.
    if (m_frameHook) Runtime::instance().removePhaseHook(m_frameHook);
    // The objects stay in the scene; only their way back is cut, so that a later onDestroy() does
    // not call a destroyed service.
    for (auto& [id, ref] : m_views)
        if (NetworkView* v = ref.get()) v->m_service = nullptr;
    if (m_state != State::Disconnected) m_transport->close();
}

// Calls dispatch() in every frame's input phase. A second call does nothing, as two hooks would
// dispatch twice a frame. Without the hook the owner has to call dispatch() itself.
void RoomService::attachToFrame() {
    if (m_frameHook) return;
    m_frameHook = Runtime::instance().addPhaseHook(FramePhase::Input, [this] { dispatch(); });
}

void RoomService::addListener(RoomListener* listener) {
    if (!listener || std::find(m_listeners.begin(), m_listeners.end(), listener) != m_listeners.end()) return;
    m_listeners.push_back(listener);
}

void RoomService::removeListener(RoomListener* listener) {
    auto it = std::find(m_listeners.begin(), m_listeners.end(), listener);
    if (it == m_listeners.end()) return;
    // Erasing during a walk would shift the later listeners down and make notify() skip one. If
    // the first of three removes the second, its slot becomes null, the third is still called at
    // index 2, and the list shrinks to two afterwards.
    if (m_walking)
        *it = nullptr;  // compacted once the walk ends
    else
        m_listeners.erase(it);
}

// Walks may nest, since a callback can make a request that notifies again. m_walking counts the
// depth, and null slots are erased only when the outermost walk ends.
template <class F>
void RoomService::notify(F&& f) {
    ++m_walking;
    const size_t n = m_listeners.size();  // listeners added during the walk hear the next callback
    for (size_t i = 0; i < n && i < m_listeners.size(); ++i)
        if (RoomListener* l = m_listeners[i]) f(*l);
    if (--m_walking == 0) std::erase(m_listeners, nullptr);
}

// True means the frame was handed to the transport, not that it arrived. The size is checked after
// encoding, because only then is it known, and an oversized message is dropped whole.
bool RoomService::send(const RoomClientMessage& message, bool reliable) {
    if (!isConnected()) return false;
    m_sendBuffer.clear();
    RoomWire::encode(message, m_sendBuffer);
    if (m_sendBuffer.size() > m_limits.messageBytes) {
        Log::error(std::string("Room service: ") + RoomWire::name(message) + " of " + std::to_string(m_sendBuffer.size()) +
                   " bytes is over the message limit; not sent");
        return false;
    }
    m_transport->send(m_sendBuffer, reliable);
    return true;
}

// ---- requests ----

bool RoomService::connect() {
    if (m_state != State::Disconnected) {
        Log::warning("Room service: connect while already connected or connecting");
        return false;
    }
    m_state = State::Connecting;
    // Events left from an earlier connection would otherwise be handled as if they belonged to the
    // new one.
    m_inbox.clear();
    m_transport->open();
    return true;
}

// Does not wait for the transport to report the close. handleClosed() runs at once, and a Closed
// event that still turns up is ignored because the state is already Disconnected.
void RoomService::disconnect() {
    if (m_state == State::Disconnected) return;
    m_transport->close();
    handleClosed("disconnected by the client");
}

// The waiting states fail this test as well, so a second join or create is refused while the first
// is unanswered.
bool RoomService::readyOutsideRoom(const char* what) const {
    if (m_state == State::ConnectedToMaster || m_state == State::InLobby) return true;
    Log::warning(std::string("Room service: ") + what + " needs a connection outside a room with no request pending");
    return false;
}

bool RoomService::requireRoom(const char* what) const {
    if (inRoom()) return true;
    Log::warning(std::string("Room service: ") + what + " needs a room");
    return false;
}

bool RoomService::joinLobby() {
    if (m_state != State::ConnectedToMaster) {
        Log::warning("Room service: join lobby needs a connection outside the lobby and rooms");
        return false;
    }
    m_state = State::JoiningLobby;
    return send(cmsg::JoinLobby{});
}

bool RoomService::leaveLobby() {
    if (m_state != State::InLobby) return false;
    m_state = State::LeavingLobby;
    return send(cmsg::LeaveLobby{});
}

bool RoomService::joinRandomRoom(const RoomProperties& expected, uint8_t capacity) {
    if (!readyOutsideRoom("join random room")) return false;
    // Remembered because the state is about to be overwritten: a failed join returns to the lobby
    // if it came from there, and a successful one reports leaving it.
    m_wasInLobby = m_state == State::InLobby;
    m_state = State::Joining;
    m_pendingOp = roomKindOf<cmsg::JoinRandom>();
    return send(cmsg::JoinRandom{expected, capacity});
}

bool RoomService::createRoom(const std::string& name, const RoomOptions& options) {
    if (!readyOutsideRoom("create room")) return false;
    m_wasInLobby = m_state == State::InLobby;
    m_state = State::Joining;
    m_pendingOp = roomKindOf<cmsg::CreateRoom>();
    return send(cmsg::CreateRoom{name, options});
}

bool RoomService::joinRoom(const std::string& name) {
    if (!readyOutsideRoom("join room")) return false;
    m_wasInLobby = m_state == State::InLobby;
    m_state = State::Joining;
    m_pendingOp = roomKindOf<cmsg::JoinRoom>();
    return send(cmsg::JoinRoom{name});
}

bool RoomService::leaveRoom() {
    // A join that is under way cannot be left yet, so the wish is recorded. The Joined handler
    // then leaves at once, and a failed join clears the flag.
    if (m_state == State::Joining) {
        m_leaveAfterJoin = true;
        return true;
    }
    if (!inRoom()) return false;
    m_state = State::Leaving;
    return send(cmsg::LeaveRoom{});
}

// Sends only the changes; Keep leaves the open and visible flags alone. The local m_room is not
// touched here but when the server reports RoomPropertiesChanged, so reading a property right
// after this call gives the old value.
bool RoomService::setRoomProperties(const RoomProperties& changes) {
    return requireRoom("set room properties") && send(cmsg::SetRoomProperties{changes, RoomFlag::Keep, RoomFlag::Keep});
}

bool RoomService::setRoomOpen(bool open) {
    return requireRoom("set room open") &&
           send(cmsg::SetRoomProperties{{}, open ? RoomFlag::True : RoomFlag::False, RoomFlag::Keep});
}

bool RoomService::setRoomVisible(bool visible) {
    return requireRoom("set room visible") &&
           send(cmsg::SetRoomProperties{{}, RoomFlag::Keep, visible ? RoomFlag::True : RoomFlag::False});
}

bool RoomService::setLocalPlayerProperties(const RoomProperties& changes) {
    return requireRoom("set player properties") && send(cmsg::SetPlayerProperties{changes});
}

bool RoomService::raiseEvent(uint8_t code, const RoomValue& content, const RaiseEventOptions& options) {
    // The reliable flag goes out twice: inside the message for the server, and to the transport
    // for this client's own send.
    return requireRoom("raise event") &&
           send(cmsg::RaiseEvent{code, content, options.receivers, options.cache, options.reliable}, options.reliable);
}

bool RoomService::closeConnection(int32_t actor) {
    if (!requireRoom("close connection")) return false;
    if (!isMasterClient() || !m_room.allowCloseConnection) {
        Log::warning("Room service: only the master client of a room that allows it may close a connection");
        return false;
    }
    Log::info("Room service: closing the connection of actor " + std::to_string(actor));
    return send(cmsg::CloseConnection{actor});
}

// ---- network objects ----

NetworkView* RoomService::findView(int32_t viewId) const {
    auto it = m_views.find(viewId);
    // An entry can outlast its object, so a known id may also give null. Callers treat both cases
    // as no view.
    return it == m_views.end() ? nullptr : it->second.get();
}

NetworkView* RoomService::makeView(const std::string& path, const Vector3& position, const Quaternion& rotation,
                                   int32_t viewId, int32_t owner) {
    // Both local and remote instantiation come through here. The callers check beforehand that the
    // path is registered, the pose finite and the view id free, because the entry in m_views is
    // overwritten without a test.
    GameObject* go = engine::instantiate(path);
    if (!go) return nullptr;
    go->transform()->setPositionAndRotation(position, rotation);
    // A template may bring its own NetworkView; one is added only if it does not.
    NetworkView* view = go->getComponent<NetworkView>();
    if (!view) view = go->addComponent<NetworkView>();
    view->m_viewId = viewId;
    view->m_owner = owner;
    view->m_path = path;
    view->m_service = this;
    if (!view->m_sync) view->m_sync = go->getComponent<NetworkTransformSync>();
    m_views[viewId] = view;
    return view;
}

NetworkView* RoomService::instantiate(const std::string& path, const Vector3& position, const Quaternion& rotation) {
    if (!requireRoom("instantiate")) return nullptr;
    if (!isNetworkTemplate(path)) {
        Log::error("Room service: " + path + " is not a registered network template");
        return nullptr;
    }
    if (!isFinitePose(position, rotation)) {
        Log::error("Room service: instantiate of " + path + " with a non-finite pose");
        return nullptr;
    }
    // Each actor has its own block of ids, so clients can pick ids without asking the server.
    // Actor 3 has base 3000 and uses 3001 to 3999; the local part 0 is never handed out.
    const int32_t base = m_room.localActor * kViewIdsPerActor;
    int32_t viewId = 0;
    for (int tries = 1; tries < kViewIdsPerActor; ++tries) {
        const int32_t candidate = base + m_nextView;
        // Runs from 1 to 999 and wraps: 1 % 999 + 1 is 2, and 999 % 999 + 1 is 1 again. The loop
        // makes 999 tries, so it tests each local id once before giving up, and ids of destroyed
        // objects come back into use only after the wrap.
        m_nextView = m_nextView % (kViewIdsPerActor - 1) + 1;
        if (!m_views.count(candidate)) {
            viewId = candidate;
            break;
        }
    }
    if (viewId == 0) {
        Log::error("Room service: no free view id");
        return nullptr;
    }
    // Made locally before anything is sent, so the caller gets its object at once and a template
    // that fails to load is never announced to the others.
    NetworkView* view = makeView(path, position, rotation, viewId, m_room.localActor);
    if (!view) return nullptr;
    send(cmsg::Instantiate{viewId, path, position, rotation});
    return view;
}

bool RoomService::rpc(NetworkView* view, const std::string& name, RoomReceivers target, bool buffered,
                      std::vector<RoomValue> args) {
    // Looking the id up and comparing pointers also rejects a view that was taken off the network
    // or belongs to another service, not just a null one.
    if (!requireRoom("rpc") || !view || findView(view->viewId()) != view) {
        Log::warning("Room service: rpc " + name + " on an object that is not on the network");
        return false;
    }
    if (args.size() > m_limits.callArguments) {
        Log::error("Room service: rpc " + name + " has more than " + std::to_string(m_limits.callArguments) + " arguments");
        return false;
    }
    const int32_t viewId = view->viewId();
    if (!send(cmsg::Rpc{viewId, name, target, buffered, args})) return false;
    // The caller's own handler runs before rpc() returns when the target is All, or Master while
    // this client is the master. For other targets nothing runs here. A missing handler is only
    // logged, and the call still counts as sent.
    const bool here = target == RoomReceivers::All || (target == RoomReceivers::Master && isMasterClient());
    if (here) {
        auto it = view->m_handlers.find(name);
        if (it != view->m_handlers.end())
            it->second(args, RpcInfo{m_room.localActor, serverTime()});
        else
            Log::warning("Room service: no handler for rpc " + name + " on view " + std::to_string(viewId));
    }
    return true;
}

// Allowed for the owner and for the master client. The object is destroyed here without waiting
// for the server, so the caller must not use the view after a true result.
bool RoomService::networkDestroy(NetworkView* view) {
    if (!requireRoom("network destroy") || !view || findView(view->viewId()) != view) return false;
    if (!view->isMine() && !isMasterClient()) {
        Log::warning("Room service: view " + std::to_string(view->viewId()) + " is not this client's to destroy");
        return false;
    }
    send(cmsg::Destroy{view->viewId()});
    destroyView(view->viewId());
    return true;
}

void RoomService::destroyView(int32_t viewId) {
    auto it = m_views.find(viewId);
    if (it == m_views.end()) return;
    NetworkView* view = it->second.get();
    // Erased, and m_service cleared, before the object is destroyed, so its onDestroy() does not
    // come back into m_views. An unknown id does nothing, which makes a repeated destroy harmless.
    m_views.erase(it);
    if (view) {
        view->m_service = nullptr;
        engine::destroy(view->gameObject());
    }
}

void RoomService::forgetView(NetworkView* view) {
    auto it = m_views.find(view->viewId());
    // The pointer comparison protects the entry of another view that now holds the same id.
    if (it != m_views.end() && it->second.get() == view) m_views.erase(it);
}

void RoomService::sendStates() {
    if (!inRoom() || m_settings.sendRate <= 0.0) return;
    const double now = serverTime();
    if (now < m_nextStatesAt) return;
    const double period = 1.0 / m_settings.sendRate;
    // Keeps a steady beat without catching up in bursts. At 10 sends a second with the next due at
    // 5.00, a call at 5.03 sets 5.10, not 5.13. A call at 5.25 is more than a period late, so the
    // missed sends are dropped and the next is due at 5.35.
    m_nextStatesAt = (now - m_nextStatesAt < period) ? m_nextStatesAt + period : now + period;
    cmsg::Sync sync{now, {}};
    std::vector<int32_t> ids;
    for (const auto& [id, ref] : m_views) {
        NetworkView* v = ref.get();
        // Only active objects owned by this client and having a sync component are sent; the
        // others' states come in through SyncRelay.
        if (v && v->m_sync && v->m_owner == m_room.localActor && v->gameObject()->activeInHierarchy()) ids.push_back(id);
    }
    if (ids.empty()) return;
    std::sort(ids.begin(), ids.end());  // a fixed order, whatever the map's
    for (int32_t id : ids) {
        SyncState s = findView(id)->m_sync->capture(now);
        sync.states.push_back({id, s.position, s.rotation, s.velocity});
    }
    // Unreliable on purpose: a lost state is not worth resending when the next period captures a
    // newer one.
    send(sync, false);
}

// ---- dispatch ----

void RoomService::dispatch() {
    m_polled.clear();
    m_transport->poll(m_polled);
    for (auto& e : m_polled) m_inbox.push_back(std::move(e));
    m_polled.clear();
    // While paused, events pile up in m_inbox instead of being handled. The cap bounds that
    // memory, and going over it ends the connection, since dropping single messages would leave
    // the room's copy wrong.
    if (m_paused && m_inbox.size() > m_limits.dispatchQueue) {
        Log::error("Room service: more than " + std::to_string(m_limits.dispatchQueue) +
                   " messages held while dispatch is paused; disconnecting");
        m_inbox.clear();
        m_transport->close();
        handleClosed("too many messages held while dispatch was paused");
        return;
    }
    // The pause is tested before each event, so a listener that pauses dispatch stops the loop
    // there and the rest waits in order.
    while (!m_paused && !m_inbox.empty()) {
        // Taken out before it is handled, because a listener may call disconnect() and connect(),
        // which clears m_inbox.
        RoomTransportEvent e = std::move(m_inbox.front());
        m_inbox.pop_front();
        switch (e.type) {
        case RoomTransportEvent::Type::Opened:
            if (m_state != State::Connecting) break;
            m_state = State::Authenticating;
            // Sent before the listeners are told, so that Hello is the first frame on the
            // connection whatever they do in onConnected().
            send(cmsg::Hello{kRoomProtocolVersion, m_settings.appId, m_settings.gameVersion, m_nick, m_settings.token});
            notify([](RoomListener& l) { l.onConnected(); });
            break;
        case RoomTransportEvent::Type::Frame: handleFrame(e.frame); break;
        case RoomTransportEvent::Type::Closed:
            if (m_state != State::Disconnected) handleClosed(e.cause);
            break;
        }
    }
    if (!m_paused) sendStates();
}

// The room is cleared and the state set before the listeners hear of it, so onDisconnected() sees
// no room and may call connect() again. A second call for the same close notifies no one.
void RoomService::handleClosed(const std::string& cause) {
    const bool wasConnected = m_state != State::Disconnected;
    clearRoom();
    m_state = State::Disconnected;
    m_leaveAfterJoin = false;
    if (!wasConnected) return;
    Log::info("Room service: disconnected (" + cause + ")");
    notify([&](RoomListener& l) { l.onDisconnected(cause); });
}

void RoomService::clearRoom() {
    // The ids are copied first because destroyView() erases from m_views, which must not happen
    // while it is being walked.
    std::vector<int32_t> ids;
    for (const auto& [id, ref] : m_views) ids.push_back(id);
    for (int32_t id : ids) destroyView(id);
    m_room = RoomState{};
    m_nextView = 1;
}

void RoomService::enterRoom(const smsg::Joined& j) {
    m_room = RoomState{};
    m_room.name = j.name;
    m_room.open = j.room.open;
    m_room.visible = j.room.visible;
    m_room.capacity = j.room.capacity;
    m_room.properties = j.room.properties;
    m_room.lobbyKeys = j.room.lobbyKeys;
    m_room.masterOnlyEvents = j.room.masterOnlyEvents;
    m_room.allowCloseConnection = j.room.allowCloseConnection;
    for (const RoomPlayerInfo& p : j.players) m_room.players.push_back({p.actor, p.nick, p.properties, p.actor == j.localActor});
    // The list stays sorted by actor from here on; PlayerEntered relies on that for its binary
    // search.
    std::sort(m_room.players.begin(), m_room.players.end(), [](const auto& a, const auto& b) { return a.actor < b.actor; });
    m_room.master = j.master;
    m_room.localActor = j.localActor;
    // Lets the first sendStates() in the new room send at once instead of waiting for a time left
    // from an earlier room.
    m_nextStatesAt = 0.0;
}

template <>
void RoomService::on(const smsg::Welcome&) {
    // Like the other answers, this counts only in the state that waits for it; a late or repeated
    // one changes nothing.
    if (m_state != State::Authenticating) return;
    m_state = State::ConnectedToMaster;
    notify([](RoomListener& l) { l.onConnectedToMaster(); });
}

// Nothing to do, but handleFrame() needs an on() for every type the message can hold.
template <>
void RoomService::on(const smsg::Pong&) {}

template <>
void RoomService::on(const smsg::Refused& m) {
    Log::warning(std::string("Room service: ") + RoomWire::clientKindName(m.op) + " refused (" + std::to_string(m.code) + "): " + m.message);
}

template <>
void RoomService::on(const smsg::JoinedLobby&) {
    if (m_state != State::JoiningLobby) return;
    m_state = State::InLobby;
    notify([](RoomListener& l) { l.onJoinedLobby(); });
}

template <>
void RoomService::on(const smsg::LeftLobby&) {
    if (m_state != State::LeavingLobby) return;
    m_state = State::ConnectedToMaster;
    notify([](RoomListener& l) { l.onLeftLobby(); });
}

template <>
void RoomService::on(const smsg::JoinFailed& m) {
    if (m_state != State::Joining) return;
    // The state is restored before the callback, so a listener may try another room from within
    // it, such as creating one after a random join failed.
    m_state = m_wasInLobby ? State::InLobby : State::ConnectedToMaster;
    m_leaveAfterJoin = false;
    if (m.op == roomKindOf<cmsg::JoinRandom>())
        notify([&](RoomListener& l) { l.onJoinRandomFailed(m.code, m.message); });
    else if (m.op == roomKindOf<cmsg::CreateRoom>())
        notify([&](RoomListener& l) { l.onCreateRoomFailed(m.code, m.message); });
    else
        notify([&](RoomListener& l) { l.onJoinRoomFailed(m.code, m.message); });
}

template <>
void RoomService::on(const smsg::Joined& m) {
    if (m_state != State::Joining) return;
    const bool fromLobby = m_wasInLobby;
    if (m_leaveAfterJoin) {
        // Backed out while the join was on its way: leave at once without telling of the join.
        m_leaveAfterJoin = false;
        enterRoom(m);
        m_state = State::Leaving;
        send(cmsg::LeaveRoom{});
        return;
    }
    enterRoom(m);
    m_state = State::InRoom;
    if (fromLobby) notify([](RoomListener& l) { l.onLeftLobby(); });
    if (m.created) notify([](RoomListener& l) { l.onCreatedRoom(); });
    // Tested again because a listener may have left the room or disconnected in the callbacks just
    // before.
    if (inRoom()) notify([](RoomListener& l) { l.onJoinedRoom(); });
}

template <>
void RoomService::on(const smsg::Left&) {
    if (m_state != State::Leaving) return;
    clearRoom();
    m_state = State::ConnectedToMaster;
    notify([](RoomListener& l) { l.onLeftRoom(); });
    // onLeftRoom() may already have started another join, which changes the state;
    // onConnectedToMaster() would then be untrue.
    if (m_state == State::ConnectedToMaster) notify([](RoomListener& l) { l.onConnectedToMaster(); });
}

template <>
void RoomService::on(const smsg::PlayerEntered& m) {
    if (!inRoom()) return;
    RoomPlayer p{m.player.actor, m.player.nick, m.player.properties, false};
    // Finds the place that keeps the list sorted: with actors 1 and 4 present, actor 3 goes in
    // front of 4.
    auto at = std::lower_bound(m_room.players.begin(), m_room.players.end(), p.actor,
                               [](const RoomPlayer& a, int32_t actor) { return a.actor < actor; });
    m_room.players.insert(at, p);
    notify([&](RoomListener& l) { l.onPlayerEntered(p); });
}

template <>
void RoomService::on(const smsg::PlayerLeft& m) {
    if (!inRoom()) return;
    auto it = std::find_if(m_room.players.begin(), m_room.players.end(), [&](const RoomPlayer& p) { return p.actor == m.actor; });
    if (it == m_room.players.end()) return;
    // Copied before the erase, so listeners still get the nick and properties of the player who
    // left.
    const RoomPlayer gone = *it;
    m_room.players.erase(it);
    notify([&](RoomListener& l) { l.onPlayerLeft(gone); });
}

template <>
void RoomService::on(const smsg::MasterSwitched& m) {
    if (!inRoom()) return;
    m_room.master = m.actor;
    const RoomPlayer* p = m_room.findPlayer(m.actor);
    if (!p) return;
    // A copy, because a listener may call disconnect(), which clears m_room and would leave p
    // pointing at nothing.
    const RoomPlayer master = *p;
    notify([&](RoomListener& l) { l.onMasterClientSwitched(master); });
}

template <>
void RoomService::on(const smsg::RoomPropertiesChanged& m) {
    if (!inRoom()) return;
    m_room.properties.merge(m.changes);
    if (m.open != RoomFlag::Keep) m_room.open = m.open == RoomFlag::True;
    if (m.visible != RoomFlag::Keep) m_room.visible = m.visible == RoomFlag::True;
    // A change of the open or visible flag alone updates m_room without a callback.
    if (!m.changes.empty()) notify([&](RoomListener& l) { l.onRoomPropertiesUpdate(m.changes); });
}

template <>
void RoomService::on(const smsg::PlayerPropertiesChanged& m) {
    if (!inRoom()) return;
    auto it = std::find_if(m_room.players.begin(), m_room.players.end(), [&](const RoomPlayer& p) { return p.actor == m.actor; });
    if (it == m_room.players.end()) return;
    it->properties.merge(m.changes);
    const RoomPlayer player = *it;
    notify([&](RoomListener& l) { l.onPlayerPropertiesUpdate(player, m.changes); });
}

template <>
void RoomService::on(const smsg::Event& m) {
    if (!inRoom()) return;
    notify([&](RoomListener& l) { l.onEvent(m.code, m.content, m.sender); });
}

template <>
void RoomService::on(const smsg::Instantiated& m) {
    if (!inRoom()) return;
    if (!isNetworkTemplate(m.path)) {
        Log::error("Room service: actor " + std::to_string(m.sender) + " instantiated " + m.path +
                   ", which is not a registered network template; nothing made");
        return;
    }
    if (!isFinitePose(m.position, m.rotation)) {
        Log::error("Room service: actor " + std::to_string(m.sender) + " instantiated " + m.path +
                   " with a non-finite pose; nothing made");
        return;
    }
    // The id must lie in the sender's own block and be unused. From actor 3, 3005 passes because
    // 3005 / 1000 is 3, while 4005 is refused; this keeps one actor from taking or replacing
    // another's objects.
    if (m.viewId / kViewIdsPerActor != m.sender || findView(m.viewId)) {
        Log::error("Room service: view id " + std::to_string(m.viewId) + " from actor " + std::to_string(m.sender) +
                   " is not free; nothing made");
        return;
    }
    makeView(m.path, m.position, m.rotation, m.viewId, m.sender);
}

template <>
void RoomService::on(const smsg::RpcCall& m) {
    if (!inRoom()) return;
    NetworkView* view = findView(m.viewId);
    if (!view) {
        Log::warning("Room service: rpc " + m.method + " for unknown view " + std::to_string(m.viewId));
        return;
    }
    auto it = view->m_handlers.find(m.method);
    if (it == view->m_handlers.end()) {
        Log::warning("Room service: no handler for rpc " + m.method + " on view " + std::to_string(m.viewId));
        return;
    }
    auto handler = it->second;  // the handler may replace itself
    handler(m.args, RpcInfo{m.sender, m.serverTime});
}

template <>
void RoomService::on(const smsg::Destroyed& m) {
    // An id that is already gone is ignored, as when this client destroyed the object first.
    if (inRoom()) destroyView(m.viewId);
}

template <>
void RoomService::on(const smsg::SyncRelay& m) {
    if (!inRoom()) return;
    for (const RoomSyncEntry& e : m.states) {
        NetworkView* view = findView(e.viewId);
        // Skipped without a log line, since unreliable states can arrive before the object is made
        // or after it is destroyed. The owner test stops an actor from moving objects that are not
        // its own.
        if (!view || !view->m_sync || view->m_owner != m.sender) continue;
        view->m_sync->receive(SyncState{e.position, e.rotation, e.velocity, m.ownerTime, m.serverTime});
    }
}

template <>
void RoomService::on(const smsg::Disconnect& m) {
    Log::warning("Room service: the server closed the connection (" + m.cause + ")");
    // Closes this end too, so the transport can be opened again by a later connect().
    m_transport->close();
    handleClosed(m.cause);
}

// After the handlers, so that each of them is declared before it is chosen here.
void RoomService::handleFrame(const std::vector<uint8_t>& frame) {
    // Frames still in m_inbox after a close are drained here without effect.
    if (m_state == State::Disconnected) return;
    RoomServerMessage message;
    std::string error;
    // A frame that cannot be decoded ends the connection instead of being skipped, because the
    // change it carried would be missing from the local room.
    if (!RoomWire::decode(frame, message, &error, m_limits.messageBytes)) {
        Log::error("Room service: malformed message from the server (" + error + "); disconnecting");
        m_transport->close();
        handleClosed("malformed message from the server");
        return;
    }
    // The type held by the message picks the on() specialization at compile time, so a new message
    // type needs its own handler above this function.
    std::visit([&](const auto& m) { on(m); }, message);
}

}  // namespace engine

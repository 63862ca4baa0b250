#pragma once
// The game's side of the realtime room service: connection, lobby, matchmaking, the current room
// with its players and properties, room events, network objects with remote calls, and the
// listeners that hear about all of it. Everything is dispatched on the main thread from
// dispatch() (the frame's Input phase once attachToFrame() was called).
//
//   RoomService room(hub.connectLink());
//   room.setNickName("Ann");
//   room.addListener(&myListener);
//   room.connect();   // → onConnected, onConnectedToMaster
//   room.joinLobby(); // → onJoinedLobby
//   room.joinRandomRoom({{"RaceMultiType", 1}}, 4);  // → onJoinedRoom or onJoinRandomFailed(32760)
//
// After a room is left the client is connected to the master outside the lobby: the next match
// joins the lobby anew.

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Types.h"
#include "engine/platform/room/RoomTransport.h"
#include "engine/platform/room/RoomWire.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

class NetworkTransformSync;
class NetworkView;
class RoomService;

struct RoomPlayer {
    int32_t actor = 0;
    std::string nick;
    RoomProperties properties;
    bool isLocal = false;
};

struct RoomState {
    std::string name;
    bool open = true;
    bool visible = true;
    uint8_t capacity = 0;
    RoomProperties properties;
    std::vector<std::string> lobbyKeys;
    std::vector<int32_t> masterOnlyEvents;
    bool allowCloseConnection = false;
    std::vector<RoomPlayer> players;  // ascending actor numbers
    int32_t master = 0;
    int32_t localActor = 0;

    const RoomPlayer* findPlayer(int32_t actor) const;
    const RoomPlayer* localPlayer() const { return findPlayer(localActor); }
    const RoomPlayer* masterPlayer() const { return findPlayer(master); }
    int playerCount() const { return static_cast<int>(players.size()); }
};

struct RaiseEventOptions {
    RoomReceivers receivers = RoomReceivers::Others;
    RoomCache cache = RoomCache::None;
    bool reliable = true;
};

// The callbacks of the room service; every one does nothing unless overridden.
class RoomListener {
public:
    virtual ~RoomListener() = default;
    virtual void onConnected() {}
    virtual void onConnectedToMaster() {}
    virtual void onDisconnected(const std::string& cause) { (void)cause; }
    virtual void onJoinedLobby() {}
    virtual void onLeftLobby() {}
    virtual void onCreatedRoom() {}
    virtual void onCreateRoomFailed(int32_t code, const std::string& message) { (void)code, (void)message; }
    virtual void onJoinedRoom() {}
    virtual void onJoinRoomFailed(int32_t code, const std::string& message) { (void)code, (void)message; }
    virtual void onJoinRandomFailed(int32_t code, const std::string& message) { (void)code, (void)message; }
    virtual void onLeftRoom() {}
    virtual void onPlayerEntered(const RoomPlayer& player) { (void)player; }
    virtual void onPlayerLeft(const RoomPlayer& player) { (void)player; }
    virtual void onMasterClientSwitched(const RoomPlayer& newMaster) { (void)newMaster; }
    virtual void onRoomPropertiesUpdate(const RoomProperties& changed) { (void)changed; }
    virtual void onPlayerPropertiesUpdate(const RoomPlayer& player, const RoomProperties& changed) {
        (void)player, (void)changed;
    }
    virtual void onEvent(uint8_t code, const RoomValue& content, int32_t sender) { (void)code, (void)content, (void)sender; }
};

struct RoomConnectSettings {
    std::string appId = "kart";
    std::string gameVersion = "1";
    std::string token;
    double sendRate = 15.0;  // transform states a second
};

struct RpcInfo {
    int32_t sender = 0;
    double serverTime = 0.0;
};

// The network identity of an object made with RoomService::instantiate (or received from another
// client): its view id, its owner, and its remote-call handlers by name.
class NetworkView final : public Component {
public:
    using Handler = std::function<void(const std::vector<RoomValue>& args, const RpcInfo& info)>;

    int32_t viewId() const { return m_viewId; }
    int32_t ownerActor() const { return m_owner; }
    bool isMine() const;
    const std::string& templatePath() const { return m_path; }
    RoomService* service() const { return m_service; }
    NetworkTransformSync* transformSync() const { return m_sync; }

    // The handler of calls by this name (replacing an earlier one).
    void setRpc(const std::string& name, Handler handler) { m_handlers[name] = std::move(handler); }
    bool hasRpc(const std::string& name) const { return m_handlers.count(name) != 0; }

protected:
    void onDestroy() override;

private:
    friend class RoomService;
    friend class NetworkTransformSync;
    int32_t m_viewId = 0;
    int32_t m_owner = 0;
    std::string m_path;
    RoomService* m_service = nullptr;
    NetworkTransformSync* m_sync = nullptr;
    std::map<std::string, Handler> m_handlers;
};

class RoomService {
public:
    enum class State {
        Disconnected,
        Connecting,       // the link is opening
        Authenticating,   // hello sent
        ConnectedToMaster,
        JoiningLobby,
        InLobby,
        LeavingLobby,
        Joining,          // a random join, a create or a join is pending
        InRoom,
        Leaving,
    };

    explicit RoomService(std::unique_ptr<RoomTransport> transport, RoomConnectSettings settings = {});
    ~RoomService();
    RoomService(const RoomService&) = delete;
    RoomService& operator=(const RoomService&) = delete;

    void setNickName(std::string nick) { m_nick = std::move(nick); }
    const std::string& nickName() const { return m_nick; }

    // Each request returns false (and logs why) when the current state does not admit it.
    bool connect();
    void disconnect();
    bool joinLobby();
    bool leaveLobby();
    bool joinRandomRoom(const RoomProperties& expected, uint8_t capacity);
    bool createRoom(const std::string& name, const RoomOptions& options);
    bool joinRoom(const std::string& name);
    // Leaves the room; during a pending join or create, leaves as soon as it completes.
    bool leaveRoom();

    State state() const { return m_state; }
    bool isConnected() const { return m_state != State::Disconnected && m_state != State::Connecting; }
    // Connected to the server and not waiting for an answer to a request.
    bool isConnectedAndReady() const {
        return m_state == State::ConnectedToMaster || m_state == State::InLobby || m_state == State::InRoom;
    }
    bool inLobby() const { return m_state == State::InLobby; }
    bool inRoom() const { return m_state == State::InRoom; }
    const RoomState* room() const { return inRoom() ? &m_room : nullptr; }
    bool isMasterClient() const { return inRoom() && m_room.master == m_room.localActor; }
    int32_t localActor() const { return inRoom() ? m_room.localActor : 0; }

    bool setRoomProperties(const RoomProperties& changes);
    bool setRoomOpen(bool open);
    bool setRoomVisible(bool visible);
    bool setLocalPlayerProperties(const RoomProperties& changes);
    bool raiseEvent(uint8_t code, const RoomValue& content, const RaiseEventOptions& options = {});
    // Closes another player's connection; only the master of a room that allows it may.
    bool closeConnection(int32_t actor);

    double serverTime() const { return m_transport->serverTime(); }

    // While paused, incoming messages wait in order (up to the queue limit; beyond it the client
    // disconnects with the cause logged).
    void setDispatchPaused(bool paused) { m_paused = paused; }
    bool isDispatchPaused() const { return m_paused; }
    size_t heldMessages() const { return m_inbox.size(); }

    // Takes in what arrived and, unless paused, dispatches it in order; sends the transform
    // states that are due.
    void dispatch();
    // Runs dispatch() in every frame's Input phase until this service is destroyed.
    void attachToFrame();

    // Listeners hear every callback; one added twice is kept once. A listener may remove itself
    // or others while being called.
    void addListener(RoomListener* listener);
    void removeListener(RoomListener* listener);

    // ---- network objects ----
    // Only registered template paths are made over the network, here or from other clients.
    void registerNetworkTemplate(const std::string& path) { m_templates.insert(path); }
    bool isNetworkTemplate(const std::string& path) const { return m_templates.count(path) != 0; }
    // A new object of the template, owned by this client, announced to the room.
    NetworkView* instantiate(const std::string& path, const Vector3& position, const Quaternion& rotation);
    // Calls `name` on the view's object: All runs it here at once and on the others; buffered
    // calls also reach players who join later.
    bool rpc(NetworkView* view, const std::string& name, RoomReceivers target, bool buffered,
             std::vector<RoomValue> args = {});
    // Destroys an object of this client (or any, on the master) here and for everyone.
    bool networkDestroy(NetworkView* view);
    NetworkView* findView(int32_t viewId) const;
    size_t viewCount() const { return m_views.size(); }

    const RoomLimits& limits() const { return m_limits; }

private:
    friend class NetworkView;
    friend class NetworkTransformSync;

    void handleFrame(const std::vector<uint8_t>& frame);
    void handleClosed(const std::string& cause);
    template <class M>
    void on(const M& m);
    bool send(const RoomClientMessage& message, bool reliable = true);
    bool requireRoom(const char* what) const;
    bool readyOutsideRoom(const char* what) const;
    void enterRoom(const smsg::Joined& joined);
    void clearRoom();
    NetworkView* makeView(const std::string& path, const Vector3& position, const Quaternion& rotation,
                          int32_t viewId, int32_t owner);
    void destroyView(int32_t viewId);
    void forgetView(NetworkView* view);
    void sendStates();
    template <class F>
    void notify(F&& f);

    std::unique_ptr<RoomTransport> m_transport;
    RoomConnectSettings m_settings;
    RoomLimits m_limits;
    std::string m_nick;
    State m_state = State::Disconnected;
    uint8_t m_pendingOp = 0;
    bool m_wasInLobby = false;
    bool m_leaveAfterJoin = false;
    RoomState m_room;
    bool m_paused = false;
    std::deque<RoomTransportEvent> m_inbox;
    std::vector<RoomTransportEvent> m_polled;
    std::vector<RoomListener*> m_listeners;
    int m_walking = 0;
    std::set<std::string> m_templates;
    std::unordered_map<int32_t, Ref<NetworkView>> m_views;
    int32_t m_nextView = 1;
    double m_nextStatesAt = 0.0;
    std::vector<uint8_t> m_sendBuffer;
    int32_t m_frameHook = 0;
};

}  // namespace engine

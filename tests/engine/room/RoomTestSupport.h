#pragma once
// Clients on a room server for the tests: a listener that writes every callback as one line, and
// a driver that makes clients and lets time pass (the hub here; a real server can stand behind
// the same interface).

#include "engine/platform/room/RoomHub.h"
#include "engine/platform/room/RoomService.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace room_test {

using namespace engine;

inline std::string text(const RoomValue& v) {
    switch (v.kind()) {
    case RoomValue::Kind::Null: return "null";
    case RoomValue::Kind::Bool: return v.asBool() ? "true" : "false";
    case RoomValue::Kind::Int: return std::to_string(v.asInt());
    case RoomValue::Kind::Float: return std::to_string(v.asFloat());
    case RoomValue::Kind::String: return "'" + v.asString() + "'";
    case RoomValue::Kind::List: {
        std::string s = "[";
        for (const auto& i : v.asList()) s += (s.size() > 1 ? "," : "") + text(i);
        return s + "]";
    }
    case RoomValue::Kind::Map: {
        std::string s = "{";
        for (const auto& [k, i] : v.asMap()) s += (s.size() > 1 ? "," : "") + k + ":" + text(i);
        return s + "}";
    }
    }
    return "?";
}

class Recorder : public RoomListener {
public:
    std::vector<std::string> lines;

    void onConnected() override { add("connected"); }
    void onConnectedToMaster() override { add("master server"); }
    void onDisconnected(const std::string& cause) override { add("disconnected: " + cause); }
    void onJoinedLobby() override { add("joined lobby"); }
    void onLeftLobby() override { add("left lobby"); }
    void onCreatedRoom() override { add("created room"); }
    void onCreateRoomFailed(int32_t code, const std::string&) override { add("create failed " + std::to_string(code)); }
    void onJoinedRoom() override { add("joined room"); }
    void onJoinRoomFailed(int32_t code, const std::string&) override { add("join failed " + std::to_string(code)); }
    void onJoinRandomFailed(int32_t code, const std::string&) override { add("join random failed " + std::to_string(code)); }
    void onLeftRoom() override { add("left room"); }
    void onPlayerEntered(const RoomPlayer& p) override { add("entered " + std::to_string(p.actor) + " " + p.nick); }
    void onPlayerLeft(const RoomPlayer& p) override { add("left " + std::to_string(p.actor)); }
    void onMasterClientSwitched(const RoomPlayer& p) override { add("master " + std::to_string(p.actor)); }
    void onRoomPropertiesUpdate(const RoomProperties& c) override { add("room props " + keys(c)); }
    void onPlayerPropertiesUpdate(const RoomPlayer& p, const RoomProperties& c) override {
        add("player props " + std::to_string(p.actor) + " " + keys(c));
    }
    void onEvent(uint8_t code, const RoomValue& content, int32_t sender) override {
        add("event " + std::to_string(code) + " from " + std::to_string(sender) + " " + text(content));
    }

    // The lines since the last take.
    std::vector<std::string> take() {
        auto out = std::move(lines);
        lines.clear();
        return out;
    }
    bool has(const std::string& line) const {
        for (const auto& l : lines)
            if (l == line) return true;
        return false;
    }

private:
    void add(std::string line) { lines.push_back(std::move(line)); }
    static std::string keys(const RoomProperties& p) {
        std::string s;
        for (const auto& [k, v] : p.entries()) s += (s.empty() ? "" : ",") + k + "=" + text(v);
        return s;
    }
};

struct Peer {
    RoomService* service = nullptr;
    std::unique_ptr<Recorder> recorder = std::make_unique<Recorder>();
    RoomService* operator->() const { return service; }
};

// Makes clients and lets time pass for all of them.
class Driver {
public:
    virtual ~Driver() = default;
    virtual RoomService& add(const std::string& nick, const RoomConnectSettings& settings) = 0;
    // Long enough for every request made so far to be answered and dispatched.
    virtual void settle() = 0;
    // The rooms on the server, when the driver can see them.
    virtual std::optional<size_t> rooms() = 0;
    // True when the server's log lines reach this process's log.
    virtual bool serverLogsHere() const = 0;
};

class HubDriver final : public Driver {
public:
    explicit HubDriver(RoomHub::Options options = {}) : hub(options) {}
    RoomService& add(const std::string& nick, const RoomConnectSettings& settings) override {
        return hub.addClient(nick, RoomLinkOptions{0.01, 0.0, 0.0}, settings);
    }
    void settle() override { hub.run(0.3, 0.01); }
    std::optional<size_t> rooms() override { return hub.core().roomCount(); }
    bool serverLogsHere() const override { return true; }
    RoomHub hub;
};

}  // namespace room_test

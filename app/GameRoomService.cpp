/*
 * Builds and holds the one room service of the process, in one of three modes: offline on a hub
 * inside the game, on a room server, or in lockstep over a given socket. RoomCommandLine::take()
 * parses the options, start() checks them against the settings before it builds anything, and
 * stop() takes everything down. The objects made live in the single Held that held() returns,
 * where service(), mode(), lockstep() and offlineHub() look them up. Since start() begins with
 * stop(), a restart never mixes the objects of two modes.
 */
#include "app/GameRoomService.h"

#include "app/LockstepLink.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/platform/room/NetRoomClient.h"
#include "engine/platform/room/RoomHub.h"
#include "engine/platform/room/RoomService.h"

#include <charconv>
#include <fstream>
#include <iterator>
#include <sys/stat.h>

namespace {

// In lockstep mode: enters the room "lockstep" once connected (joining it, or creating it when
// it is missing, or joining again when another game created it first) and logs the room's
// events, so that the driving test can read them from the game's output.
class LockstepRoom final : public engine::RoomListener {
public:
    // Joins and creations count together. If each one fails because another game was faster, the
    // order is join (1), create (2), join (3), create (4), and the next failure is logged as an
    // error.
    static constexpr int kMaxTries = 4;

    explicit LockstepRoom(engine::RoomService& service) : m_service(service) {}

    void onConnectedToMaster() override {
        // A connection reported while the room is already entered must not join it again.
        if (m_service.inRoom()) return;
        join();
    }
    void onJoinRoomFailed(int32_t code, const std::string& message) override {
        if (code == engine::RoomError::RoomMissing && m_tries < kMaxTries) {
            ++m_tries;
            engine::RoomOptions options;
            options.capacity = 0;  // the server's largest: every game of the test fits
            m_service.createRoom(GameRoomService::kLockstepRoom, options);
            return;
        }
        engine::Log::error("room: cannot join " + std::string(GameRoomService::kLockstepRoom) + " (" + std::to_string(code) +
                           "): " + message);
    }
    void onCreateRoomFailed(int32_t code, const std::string& message) override {
        // Another game created the room between this one's failed join and its creation, so
        // joining should now find it.
        if (code == engine::RoomError::RoomExists && m_tries < kMaxTries) {
            join();
            return;
        }
        engine::Log::error("room: cannot create " + std::string(GameRoomService::kLockstepRoom) + " (" + std::to_string(code) +
                           "): " + message);
    }
    void onJoinedRoom() override {
        const engine::RoomState* room = m_service.room();
        if (!room) return;
        engine::Log::info("room: joined " + room->name + " as actor " + std::to_string(room->localActor) + " with " +
                          std::to_string(room->playerCount()) + (room->playerCount() == 1 ? " player" : " players") +
                          ", master " + std::to_string(room->master));
    }
    void onPlayerEntered(const engine::RoomPlayer& player) override {
        engine::Log::info("room: player " + describe(player) + " entered");
    }
    void onPlayerLeft(const engine::RoomPlayer& player) override { engine::Log::info("room: player " + describe(player) + " left"); }
    void onMasterClientSwitched(const engine::RoomPlayer& master) override {
        engine::Log::info("room: master is now " + describe(master));
    }
    void onLeftRoom() override { engine::Log::info("room: left"); }
    void onDisconnected(const std::string& cause) override { engine::Log::info("room: disconnected (" + cause + ")"); }

private:
    static std::string describe(const engine::RoomPlayer& player) { return std::to_string(player.actor) + " " + player.nick; }
    void join() {
        ++m_tries;
        m_service.joinRoom(GameRoomService::kLockstepRoom);
    }

    engine::RoomService& m_service;
    int m_tries = 0;
};

// The members set depend on the mode. Offline has `hub` and `hubHook` and leaves `service` null,
// because the client belongs to the hub; server mode has `service` alone; lockstep has `service`,
// `lockstep` and `lockstepRoom`.
struct Held {
    GameRoomService::Mode mode = GameRoomService::Mode::None;
    std::unique_ptr<engine::RoomHub> hub;  // offline
    std::unique_ptr<engine::RoomService> service;
    std::shared_ptr<LockstepLink> lockstep;
    std::unique_ptr<LockstepRoom> lockstepRoom;
    int32_t hubHook = 0;
    // Not cleared by stop(), so repeated starts add the reset hook only once.
    bool resetHooked = false;
};

Held& held() {
    static Held h;
    return h;
}

// fstat() fails on a number that is not open, and the mode test turns down open files and pipes,
// so a wrong number is reported before a LockstepLink is made on it.
bool isSocket(int fd) {
    struct stat st {};
    return ::fstat(fd, &st) == 0 && S_ISSOCK(st.st_mode);
}

}  // namespace

bool RoomCommandLine::isOption(std::string_view arg) {
    return arg == "--room-server" || arg == "--room-token" || arg == "--lockstep";
}

// A field is set only once its value has passed, so a refused value leaves the former one in
// place. The token file is not looked at here; start() reads it.
bool RoomCommandLine::take(std::string_view arg, std::string_view value) {
    if (arg == "--room-server") {
        engine::NetRoomClient::Endpoint endpoint;
        if (!engine::NetRoomClient::parseUrl(std::string(value), endpoint)) {
            engine::Log::error("kart: --room-server takes ws://HOST:PORT[/path], not \"" + std::string(value) + "\"");
            return false;
        }
        server = std::string(value);
    } else if (arg == "--room-token") {
        tokenFile = std::filesystem::path(value);
    } else if (arg == "--lockstep") {
        int fd = -1;
        const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), fd);
        // The whole value has to be the number: "7x" stops at the x, so `end` falls short, an
        // empty value gives an error code, and "-1" parses but is negative.
        if (ec != std::errc() || end != value.data() + value.size() || fd < 0) {
            engine::Log::error("kart: --lockstep takes the number of an open socket, not \"" + std::string(value) + "\"");
            return false;
        }
        lockstepFd = fd;
    } else {
        return false;
    }
    return true;
}

std::optional<std::string> GameRoomService::readToken(const std::filesystem::path& file, std::string& failure) {
    const std::string name = "the room token file " + file.string();
    std::error_code ec;
    // Asked before the open, because opening a named pipe could block the start-up.
    if (!std::filesystem::is_regular_file(file, ec)) {
        failure = "kart: cannot read " + name + " (not a readable file)";
        return std::nullopt;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        failure = "kart: cannot read " + name;
        return std::nullopt;
    }
    std::string text;
    char buffer[1024];
    // read() fails on a short last block, yet gcount() tells how much of it arrived. A file of
    // 1500 bytes comes as 1024 and then 476; the next pass gets 0 and ends the loop.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        text.append(buffer, static_cast<size_t>(in.gcount()));
        // Checked after each block, so a huge file is given up early. White space counts too,
        // since it is trimmed only later: 4096 bytes pass, 4097 do not.
        if (text.size() > kMaxTokenBytes) {
            failure = "kart: " + name + " is larger than " + std::to_string(kMaxTokenBytes) + " bytes";
            return std::nullopt;
        }
    }
    // Reaching the end sets only the eof and fail bits; the bad bit means a real read error.
    if (in.bad()) {
        failure = "kart: cannot read " + name;
        return std::nullopt;
    }
    const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    size_t first = 0, last = text.size();
    while (first < last && isSpace(text[first])) ++first;
    while (last > first && isSpace(text[last - 1])) --last;
    std::string token = text.substr(first, last - first);
    if (token.empty()) {
        failure = "kart: " + name + " is empty";
        return std::nullopt;
    }
    for (const char c : token) {
        const auto u = static_cast<unsigned char>(c);
        // Compared as unsigned, because where char is signed a byte of 0x80 or more would be
        // negative and be refused as a control character. Spaces, line breaks and zero bytes
        // inside the token are refused.
        if (u <= 0x20 || u == 0x7f) {
            failure = "kart: " + name + " holds more than one word (a token is one line without spaces)";
            return std::nullopt;
        }
    }
    return token;
}

bool GameRoomService::start(const RoomCommandLine& options, const std::string& nick, std::string& failure) {
    // Settings that fail to load return before the other start() is entered, so a service already
    // running stays as it is.
    const std::optional<RoomServiceSettings> settings = RoomServiceSettings::load(failure);
    if (!settings) return false;
    return start(*settings, options, nick, failure);
}

bool GameRoomService::start(const RoomServiceSettings& settings, const RoomCommandLine& options, const std::string& nick,
                            std::string& failure) {
    // The old service goes before the checks, so any failure below leaves no service and the mode
    // None.
    stop();
    if (const std::string wrong = settings.check(); !wrong.empty()) {
        failure = std::string("Failed to read the room service settings ") + RoomServiceSettings::kAssetPath + ": " + wrong;
        return false;
    }
    if (options.lockstepFd && options.server) {
        failure = "kart: --lockstep and --room-server cannot be used together";
        return false;
    }
    if (options.lockstepFd && !isSocket(*options.lockstepFd)) {
        failure = "kart: --lockstep " + std::to_string(*options.lockstepFd) + " is not an open socket";
        return false;
    }
    // The option wins over the settings, and an empty URL means offline. Lockstep ignores the
    // settings' URL, so only the option conflicts with it above.
    const std::string url = options.server.value_or(settings.serverUrl);
    const bool toServer = !options.lockstepFd && !url.empty();
    // A token that would go unused is an error, so that nobody believes to be signed in while
    // playing offline.
    if (options.tokenFile && !toServer) {
        failure = "kart: --room-token needs a room server (--room-server, or serverUrl in " +
                  std::string(RoomServiceSettings::kAssetPath) + ")";
        return false;
    }
    engine::RoomConnectSettings connect;
    connect.appId = settings.appId;
    connect.sendRate = settings.sendRate;
    if (options.tokenFile) {
        std::optional<std::string> token = readToken(*options.tokenFile, failure);
        if (!token) return false;
        connect.token = std::move(*token);
    }

    Held& h = held();
    if (!h.resetHooked) {
        h.resetHooked = true;
        engine::Runtime::instance().addResetHook([] { GameRoomService::stop(); });
    }
    if (options.lockstepFd) {
        h.mode = Mode::Lockstep;
        h.lockstep = std::make_shared<LockstepLink>(*options.lockstepFd);
        h.service = std::make_unique<engine::RoomService>(h.lockstep->transport(), connect);
        h.service->setNickName(nick);
        h.service->attachToFrame();
        h.lockstepRoom = std::make_unique<LockstepRoom>(*h.service);
        // The listener has to be in place before connect(), or the event that makes it join the
        // room could be missed.
        h.service->addListener(h.lockstepRoom.get());
        h.service->connect();
        engine::Log::info("kart: room service in lockstep with the hub on socket " + std::to_string(*options.lockstepFd));
    } else if (toServer) {
        engine::NetRoomClient::Endpoint endpoint;
        if (!engine::NetRoomClient::parseUrl(url, endpoint)) {  // the settings' URL was checked, the option's too
            failure = "kart: the room server URL \"" + url + "\" is not ws://HOST:PORT[/path]";
            return false;
        }
        h.mode = Mode::Server;
        h.service = std::make_unique<engine::RoomService>(std::make_unique<engine::NetRoomClient>(endpoint), connect);
        h.service->setNickName(nick);
        h.service->attachToFrame();
        engine::Log::info("kart: room service on " + url);
    } else {
        h.mode = Mode::Offline;
        engine::RoomHub::Options hubOptions;
        hubOptions.keepLog = false;
        h.hub = std::make_unique<engine::RoomHub>(hubOptions);
        engine::RoomLinkOptions link;
        link.latency = 0.0;  // delivered at the next frame's Input phase
        // The hub owns this client, so `service` in Held stays null and service() asks the hub for
        // it.
        engine::RoomService& service = h.hub->addClient(nick, link, connect);
        (void)service;
        // The hook looks the hub up in every frame instead of capturing it, so it holds no pointer
        // that a stop() could leave dangling. Unscaled time keeps the rooms running when the
        // game's time is slowed or halted.
        h.hubHook = engine::Runtime::instance().addPhaseHook(engine::FramePhase::Input, [] {
            if (engine::RoomHub* hub = held().hub.get()) hub->step(engine::Time::unscaledDeltaTime());
        });
        engine::Log::info("kart: room service offline");
    }
    return true;
}

// The order follows who uses whom: the hook goes before the hub it steps, the listener is removed
// while it and the service both exist, and the service goes before the lockstep link that gave it
// its transport. When nothing was started, each step finds null or zero and does nothing.
void GameRoomService::stop() {
    Held& h = held();
    if (h.hubHook) engine::Runtime::instance().removePhaseHook(h.hubHook);
    h.hubHook = 0;
    if (h.service && h.lockstepRoom) h.service->removeListener(h.lockstepRoom.get());
    h.service.reset();  // closes its link
    h.lockstepRoom.reset();
    h.hub.reset();
    h.lockstep.reset();
    h.mode = Mode::None;
}

engine::RoomService* GameRoomService::service() {
    Held& h = held();
    // start() adds exactly one client to the offline hub, so index 0 is this player. The pointer
    // returned is good only until the next start() or stop().
    if (h.hub) return h.hub->clientCount() ? &h.hub->client(0) : nullptr;
    return h.service.get();
}

GameRoomService::Mode GameRoomService::mode() { return held().mode; }
LockstepLink* GameRoomService::lockstep() { return held().lockstep.get(); }
engine::RoomHub* GameRoomService::offlineHub() { return held().hub.get(); }

#pragma once
// The game's one realtime room service, made at start-up from the room service settings
// (RoomServiceSettings, "Platform/RoomService") and the command line:
//
// - with a server URL (the settings' serverUrl, or --room-server), a client of that room server
//   over WebSocket, signing in with the token read from --room-token;
// - in lockstep mode (--lockstep FD, for tests running several games), a client of the room hub
//   at the other end of the lockstep link; the game then enters the room "lockstep" at once
//   (joining it, or creating it when it is not there) and logs what happens in it;
// - with neither, offline: a room hub inside the game holding this client alone, where a league
//   room holds only this player (offline league races fill it with computer cars).
//
// The service dispatches in every frame's Input phase. Except in lockstep mode it is not
// connected at start-up: the league's matchmaking connects it.
//
//   if (!GameRoomService::start(options.room, failure)) { /* report failure, exit 1 */ }
//   engine::RoomService* room = GameRoomService::service();

#include "app/RoomServiceSettings.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

class LockstepLink;

namespace engine {
class RoomHub;
class RoomService;
}  // namespace engine

// kart's room options, as given on the command line.
struct RoomCommandLine {
    static constexpr const char* kUsage =
        "  --room-server ws://HOST:PORT  play league rooms on this room server instead of the one\n"
        "                in assets/Platform/RoomService.json (none there: offline rooms)\n"
        "  --room-token FILE  sign in to the room server with the token in FILE\n"
        "  --lockstep FD  (tests) run headless in lockstep with a room hub on the connected socket\n"
        "                FD: each frame waits for the hub's word and reports back when done, the\n"
        "                room service's link and clock run over it, the game enters the room\n"
        "                \"lockstep\" at once, and it runs until the hub closes the socket (or\n"
        "                --frames runs out)\n";

    std::optional<std::string> server{};
    std::optional<std::filesystem::path> tokenFile{};
    std::optional<int> lockstepFd{};

    // Whether `arg` is one of these options (each takes a value).
    static bool isOption(std::string_view arg);
    // Takes the option with its value; false after logging what is wrong with the value.
    bool take(std::string_view arg, std::string_view value);
};

class GameRoomService {
public:
    enum class Mode { None, Offline, Server, Lockstep };
    static constexpr const char* kLockstepRoom = "lockstep";
    static constexpr size_t kMaxTokenBytes = 4096;

    // Makes the service from the settings asset and the options; false, with the line that
    // says what is wrong in `failure` (never the token), when the settings or the options are
    // not usable. `nick` is the player's nick name in the rooms.
    static bool start(const RoomCommandLine& options, const std::string& nick, std::string& failure);
    // As start(), with the settings given (tests).
    static bool start(const RoomServiceSettings& settings, const RoomCommandLine& options, const std::string& nick,
                      std::string& failure);
    // Closes the service (leaving its room) and drops it.
    static void stop();

    static engine::RoomService* service();
    static Mode mode();
    // The lockstep link in lockstep mode, else none.
    static LockstepLink* lockstep();
    // The in-game hub when offline, else none.
    static engine::RoomHub* offlineHub();

    // The token in `file` (one line; surrounding white space dropped); none, with the line that
    // says what is wrong in `failure` (never any of the file's content).
    static std::optional<std::string> readToken(const std::filesystem::path& file, std::string& failure);
};

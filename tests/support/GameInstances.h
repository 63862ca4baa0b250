#pragma once
// Several games in one test: each game is its own headless `kart` process (so the engine's
// singletons stay per game), with its own data folder, seed and log files, joined to a RoomHub
// that the test process runs, over a socket pair in lockstep (kart --lockstep FD):
//
//   testing_support::GameInstances games({.folder = dir});
//   games.start({.name = "ann", .seed = 11});
//   games.start({.name = "ben", .seed = 22});
//   games.runUntil([&] { return games.out(1).find("room: joined") != std::string::npos; }, 300);
//   games.kill(0);                 // the hub sees the link drop
//   games.run(10);
//   games.finish();                // closes the links; the games exit
//
// One frame (step()): the hub's clock moves on a frame and it delivers what fell due; each game
// is sent what its link received and the word to step; then each game's answer is read in the
// order the games were started, and what its room link did is handed to the hub. With the same
// seeds and calls, the games' logs and the hub's log are the same byte for byte on every run.
//
// A game whose socket ends (it exited, was killed or crashed) is a dropped link for the hub, with
// the cause "connection lost". A game that does not answer within stepTimeout seconds is killed.

#include "engine/platform/room/RoomHub.h"

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace testing_support {

// The built game: build/bin/kart beside the running test binary.
std::filesystem::path kartBinary();

class GameInstances {
public:
    struct Options {
        std::filesystem::path folder;         // each game gets folder/<name>/ (data/, stdout.txt, stderr.txt)
        std::filesystem::path kart = kartBinary();
        uint64_t hubSeed = 1;                 // the hub's jitter and loss, and its matchmaking
        double frameSeconds = 1.0 / 30.0;     // the game's headless frame
        double stepTimeout = 120.0;           // seconds of real time a game may take for a frame
    };
    struct Game {
        std::string name;                     // its folder's name
        uint64_t seed = 1;                    // kart --seed
        std::vector<std::string> args{};      // further arguments
        engine::RoomLinkOptions link{};       // its link to the hub
    };

    explicit GameInstances(Options options);
    // Ends every game still running, as finish() does.
    ~GameInstances();
    GameInstances(const GameInstances&) = delete;
    GameInstances& operator=(const GameInstances&) = delete;

    // Starts a game; its index (in start order). A game that cannot be started shows as not
    // running with status -1 and its reason in failure(index).
    size_t start(const Game& game);

    // One frame for every running game; false once none runs.
    bool step();
    // Frames until `frames` have run or no game runs; the frames run.
    int run(int frames);
    // Frames until `done` holds (checked before each) or `maxFrames` have run; whether it held.
    bool runUntil(const std::function<bool()>& done, int maxFrames);

    // Kills the game's process (SIGKILL) and waits for it; the hub sees its link drop at once.
    void kill(size_t index);
    // Closes every running game's link, which ends it, and waits for the processes.
    void finish();

    size_t count() const { return m_games.size(); }
    bool isRunning(size_t index) const;
    // The exit status; -1 while running, or when it was killed or did not exit normally.
    int exitStatus(size_t index) const;
    // Why the game stopped being driven, when it was not its own exit ("killed", "timed out", ...).
    const std::string& failure(size_t index) const;
    std::string out(size_t index) const;  // stdout so far
    std::string err(size_t index) const;  // stderr so far
    std::filesystem::path folder(size_t index) const;
    // Its XDG_DATA_HOME; the game saves under dataFolder(i)/kart.
    std::filesystem::path dataFolder(size_t index) const;
    int hubLink(size_t index) const;

    int frames() const { return m_frames; }
    engine::RoomHub& hub() { return m_hub; }

private:
    struct Instance;
    void lost(Instance& game, const std::string& why);
    bool readAnswer(Instance& game);

    Options m_options;
    engine::RoomHub m_hub;
    std::vector<std::unique_ptr<Instance>> m_games;
    int m_frames = 0;
    std::vector<uint8_t> m_buffer;
};

// One run of the game to its end, for tests of its command line: exit status (-1 when it did
// not exit normally), stdout and stderr. It runs in `folder` with XDG_DATA_HOME `folder`/data;
// `socketFd`, when given, is its descriptor 3.
struct GameRun {
    int status = -1;
    std::string out;
    std::string err;
};
GameRun runGame(const std::vector<std::string>& args, const std::filesystem::path& folder, int socketFd = -1,
                const std::filesystem::path& kart = kartBinary());

}  // namespace testing_support

/*
 * Drives several game processes in lockstep with one room hub, passing records over a socket pair
 * per game. A step first sends each running game its link events and a step record, then reads the
 * answers in start order and applies them to the hub. While a game is driven, whatever ends it
 * goes through lost(), which closes the socket, drops the hub link and collects the process.
 * Instances stay in the list after that, so indexes, exit statuses and output files remain usable.
 * A separate helper runs a single game to its end without a hub.
 */
#include "tests/support/GameInstances.h"

#include "app/LockstepWire.h"

#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

// POSIX leaves it to the program to declare this variable.
extern char** environ;

namespace testing_support {
namespace fs = std::filesystem;

namespace {

constexpr int kGameFd = 3;  // the game's end of its socket, as it sees it

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The environment of a game: this one's, without a display, saving under `dataHome`.
std::vector<std::string> gameEnvironment(const fs::path& dataHome) {
    std::vector<std::string> env;
    for (char** e = environ; e && *e; ++e) {
        const std::string_view entry = *e;
        // The inherited data folder is dropped so that the entry added below is the only one of
        // that name.
        if (entry.starts_with("XDG_DATA_HOME=") || entry.starts_with("DISPLAY=") || entry.starts_with("WAYLAND_DISPLAY="))
            continue;
        env.emplace_back(entry);
    }
    env.push_back("XDG_DATA_HOME=" + dataHome.string());
    return env;
}

// The pointers lead into the strings themselves, so texts must outlive the result and stay
// unchanged. The closing null is how exec finds the end of the list.
std::vector<char*> pointers(std::vector<std::string>& texts) {
    std::vector<char*> p;
    for (std::string& t : texts) p.push_back(t.data());
    p.push_back(nullptr);
    return p;
}

// Starts `argv` in `folder` with stdout and stderr to files there and `socketFd` as fd 3 (when
// not -1); its pid, or 0.
pid_t spawnGame(std::vector<std::string> argv, const fs::path& folder, int socketFd) {
    std::vector<std::string> env = gameEnvironment(folder / "data");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The duplicate does not carry the close-on-exec flag, so descriptor 3 stays open in the game
    // while the originals made with SOCK_CLOEXEC close.
    if (socketFd >= 0) posix_spawn_file_actions_adddup2(&actions, socketFd, kGameFd);
    // Actions run in the order they were added, so the paths opened below are resolved after this
    // change of folder; an absolute folder is unaffected.
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    posix_spawn_file_actions_addopen(&actions, 1, (folder / "stdout.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, (folder / "stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<char*> args = pointers(argv);
    std::vector<char*> envp = pointers(env);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0].c_str(), &actions, nullptr, args.data(), envp.data()) != 0) pid = 0;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// Loops because send may take only part of the data. MSG_NOSIGNAL turns a write to a closed socket
// into a false result instead of a SIGPIPE that would end the test process.
bool writeAll(int fd, const std::vector<uint8_t>& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

// Linux resolves the link to the running test binary: /b/bin/tests gives /b/bin/kart.
fs::path kartBinary() { return fs::read_symlink("/proc/self/exe").parent_path() / "kart"; }

struct GameInstances::Instance {
    std::string name;
    fs::path folder;
    // 0 when no process was started, or when kill() has already collected it; lost() then skips
    // its wait.
    pid_t pid = 0;
    int fd = -1;
    // Guards all driving of the game: once false, fd is closed and the hub link is no longer
    // served.
    bool running = false;
    int status = -1;
    std::string failure;
    int link = 0;
    std::unique_ptr<engine::RoomTransport> transport;
    // Keeps bytes of an incomplete record from one socket read to the next.
    lockstep::RecordReader reader;
};

namespace {
engine::RoomHub::Options hubOptions(uint64_t seed) {
    engine::RoomHub::Options options;
    options.seed = seed;
    options.core.seed = seed;
    options.keepLog = true;
    return options;
}
}  // namespace

// The seed is taken from m_options, as the parameter has been moved from by then. This relies on
// m_options being declared before m_hub.
GameInstances::GameInstances(Options options) : m_options(std::move(options)), m_hub(hubOptions(m_options.hubSeed)) {}

GameInstances::~GameInstances() { finish(); }

size_t GameInstances::start(const Game& game) {
    auto g = std::make_unique<Instance>();
    g->name = game.name;
    g->folder = m_options.folder / game.name;
    fs::create_directories(g->folder / "data");
    // The hub link is made even if the process then fails to start, so each entry has a transport
    // and a link number.
    g->transport = m_hub.connectLink(game.link, &g->link);
    int pair[2] = {-1, -1};
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) {
        g->failure = std::string("socketpair: ") + std::strerror(errno);
    } else {
        std::vector<std::string> argv = {m_options.kart.string(), "--headless", "--lockstep", std::to_string(kGameFd), "--seed",
                                         std::to_string(game.seed)};
        argv.insert(argv.end(), game.args.begin(), game.args.end());
        // The parent must close its copy of the game's end after the spawn; while that copy is
        // open, reading would not report the end of the socket when the game exits.
        g->pid = spawnGame(argv, g->folder, pair[1]);
        ::close(pair[1]);
        if (g->pid) {
            g->fd = pair[0];
            g->running = true;
        } else {
            ::close(pair[0]);
            g->failure = "cannot start " + m_options.kart.string();
        }
    }
    m_games.push_back(std::move(g));
    return m_games.size() - 1;
}

// A reason in why means the game is to be ended: it is recorded and the process killed before the
// wait. An empty why means the game went by itself or kill() has dealt with it; no signal is sent,
// and the wait lasts until the process exits. The guard makes repeated calls harmless.
void GameInstances::lost(Instance& g, const std::string& why) {
    if (!g.running) return;
    g.running = false;
    if (!why.empty()) {
        g.failure = why;
        if (g.pid) ::kill(g.pid, SIGKILL);
    }
    if (g.fd >= 0) ::close(g.fd);
    g.fd = -1;
    m_hub.dropLink(g.link, "connection lost");  // nothing when the game closed its link itself
    int status = 0;
    // Only a normal exit sets the status: exit code 3 gives 3, while death by a signal leaves -1.
    if (g.pid && ::waitpid(g.pid, &status, 0) == g.pid && WIFEXITED(status)) g.status = WEXITSTATUS(status);
}

// Reads the game's records up to its Done (or the end of its socket), handing what its room
// link did to the hub; false when the game is gone.
bool GameInstances::readAnswer(Instance& g) {
    using lockstep::Kind;
    // One deadline for the whole answer, so a game that keeps sending records without a Done still
    // runs out of time.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(m_options.stepTimeout);
    for (;;) {
        lockstep::Record r;
        // Records already buffered are used up before the socket is polled, since one read may
        // bring several.
        const auto result = g.reader.next(r);
        if (result == lockstep::RecordReader::Result::Malformed) {
            lost(g, "a record of a length out of bounds");
            return false;
        }
        if (result == lockstep::RecordReader::Result::Record) {
            switch (r.kind) {
            case Kind::Done: return true;
            case Kind::Open: g.transport->open(); break;
            case Kind::Close: g.transport->close(); break;
            case Kind::Send:
                if (r.payload.empty()) {
                    lost(g, "a send record without its reliability");
                    return false;
                }
                // The first payload byte is the reliability flag and the rest is the message: {1,
                // 10, 20} sends {10, 20} with true.
                g.transport->send(std::vector<uint8_t>(r.payload.begin() + 1, r.payload.end()), r.payload[0] != 0);
                break;
            default: lost(g, "a record of unknown kind " + std::to_string(static_cast<int>(r.kind))); return false;
            }
            continue;
        }
        // The cast cuts off fractions, so less than a millisecond left counts as timed out.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            lost(g, "timed out");
            return false;
        }
        pollfd p{g.fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) continue;  // the deadline is checked above
        uint8_t buffer[65536];
        const ssize_t n = ::read(g.fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            lost(g, "");  // its socket ended: the game exited, was killed or crashed
            return false;
        }
        g.reader.feed(buffer, static_cast<size_t>(n));
    }
}

// All games are sent their step before any answer is awaited, so they compute side by side, while
// the hub still hears them in start order. What a game sends in its answer reaches another game in
// the next step at the earliest, because the links were polled before.
bool GameInstances::step() {
    m_hub.advance(m_options.frameSeconds);
    std::vector<engine::RoomTransportEvent> events;
    for (auto& g : m_games) {
        if (!g->running) continue;
        events.clear();
        g->transport->poll(events);
        m_buffer.clear();
        for (const auto& e : events) {
            switch (e.type) {
            case engine::RoomTransportEvent::Type::Opened: lockstep::appendRecord(m_buffer, lockstep::Kind::Opened); break;
            case engine::RoomTransportEvent::Type::Frame:
                lockstep::appendRecord(m_buffer, lockstep::Kind::Frame, e.frame.data(), e.frame.size());
                break;
            case engine::RoomTransportEvent::Type::Closed: lockstep::appendText(m_buffer, lockstep::Kind::Closed, e.cause); break;
            }
        }
        // Goes last in the buffer, so the game has received this frame's link events before it is
        // told to step.
        lockstep::appendStep(m_buffer, m_hub.now());
        if (!writeAll(g->fd, m_buffer)) lost(*g, "");
    }
    bool any = false;
    for (auto& g : m_games) {
        if (g->running && readAnswer(*g)) any = true;
    }
    ++m_frames;
    return any;
}

int GameInstances::run(int frames) {
    int ran = 0;
    while (ran < frames && step()) ++ran;
    return ran;
}

bool GameInstances::runUntil(const std::function<bool()>& done, int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
        if (done()) return true;
        if (!step()) break;
    }
    // Checked once more, so a condition met by the last frame, or by the last game's ending, still
    // counts.
    return done();
}

void GameInstances::kill(size_t index) {
    Instance& g = *m_games.at(index);
    if (!g.running) return;
    // Dead before the hub hears of it, so the drop comes at this point of the run, every run.
    ::kill(g.pid, SIGKILL);
    int status = 0;
    ::waitpid(g.pid, &status, 0);
    // Prevents lost() from waiting again for a process that has been collected. The reason is set
    // directly because passing it to lost() would ask for another kill.
    g.pid = 0;
    g.failure = "killed";
    lost(g, "");
}

void GameInstances::finish() {
    for (auto& g : m_games) {
        if (!g->running) continue;
        // The game sees its link end, closes its room link (read here, so the hub sees the
        // client close it) and exits.
        ::shutdown(g->fd, SHUT_WR);
        // Only the sending side was shut, so the game's last records can still be read. A Done
        // just continues the loop; it ends when readAnswer() meets the socket's end or a failure
        // and calls lost(). Games are finished one after another.
        while (g->running && readAnswer(*g)) {
        }
    }
}

bool GameInstances::isRunning(size_t index) const { return m_games.at(index)->running; }
int GameInstances::exitStatus(size_t index) const { return m_games.at(index)->status; }
const std::string& GameInstances::failure(size_t index) const { return m_games.at(index)->failure; }
std::string GameInstances::out(size_t index) const { return readFile(m_games.at(index)->folder / "stdout.txt"); }
std::string GameInstances::err(size_t index) const { return readFile(m_games.at(index)->folder / "stderr.txt"); }
fs::path GameInstances::folder(size_t index) const { return m_games.at(index)->folder; }
fs::path GameInstances::dataFolder(size_t index) const { return m_games.at(index)->folder / "data"; }
int GameInstances::hubLink(size_t index) const { return m_games.at(index)->link; }

// Waits without a time limit and reads the output files only afterwards, so they are complete. A
// failed start leaves status at -1. The caller keeps ownership of socketFd.
GameRun runGame(const std::vector<std::string>& args, const fs::path& folder, int socketFd, const fs::path& kart) {
    fs::create_directories(folder / "data");
    std::vector<std::string> argv = {kart.string()};
    argv.insert(argv.end(), args.begin(), args.end());
    GameRun run;
    const pid_t pid = spawnGame(argv, folder, socketFd);
    int status = 0;
    if (pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status)) run.status = WEXITSTATUS(status);
    run.out = readFile(folder / "stdout.txt");
    run.err = readFile(folder / "stderr.txt");
    return run;
}

}  // namespace testing_support

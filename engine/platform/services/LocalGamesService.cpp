/*
 * Plays the games service with files in one folder: user.json, service.json with switches that
 * make calls fail, and a metadata file and a bytes file for each saved game. Sign-in, open, commit
 * and read each queue a job on a single worker thread, which does the file work under a folder
 * lock and posts the answer to the main thread. Jobs run one at a time in call order. The worker
 * only passes the `Shared` pointer along; the main thread alone reads and changes what it points
 * to. The end of the file holds the installed service and records the reports.
 */
#include "engine/platform/services/LocalGamesService.h"

#include "engine/core/Log.h"
#include "engine/platform/services/MainThread.h"
#include "engine/storage/AppFolders.h"

#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <condition_variable>
#include <deque>
#include <fstream>
#include <mutex>
#include <sstream>
#include <system_error>
#include <thread>

namespace engine {

namespace fs = std::filesystem;
using json = nlohmann::json;

// Main-thread state, kept alive by the answers still queued.
struct LocalGamesService::Shared {
    bool alive = true;
    std::optional<GamesUser> user;
};

// One thread running jobs in the order pushed. `mutex` guards `jobs`, `stop` and `busy`, but is
// not held while a job runs, so push() does not wait for file work.
struct LocalGamesService::Worker {
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable idle;
    std::deque<std::function<void()>> jobs;
    bool stop = false;
    bool busy = false;  // a job is running
    std::thread thread;

    Worker() {
        thread = std::thread([this] {
            for (;;) {
                std::function<void()> job;
                {
                    std::unique_lock lock(mutex);
                    wake.wait(lock, [this] { return stop || !jobs.empty(); });
                    // Stop wins over waiting jobs: those still queued never run and their
                    // callbacks are never called.
                    if (stop) return;
                    job = std::move(jobs.front());
                    jobs.pop_front();
                    // Set under the same lock as the pop, so waitIdle() cannot take an empty queue
                    // for idle while the last job is still to run.
                    busy = true;
                }
                job();
                {
                    std::lock_guard lock(mutex);
                    busy = false;
                }
                // Sent after each job, not just the last; the condition in waitIdle() decides
                // whether the worker is really idle.
                idle.notify_all();
            }
        });
    }
    ~Worker() {
        {
            std::lock_guard lock(mutex);
            stop = true;
        }
        wake.notify_all();
        // Blocks until the running job is through, including any wait of that job for the folder
        // lock.
        thread.join();
    }
    // Whether the queue ran dry (every answer posted) within `bound`.
    bool waitIdle(std::chrono::milliseconds bound) {
        std::unique_lock lock(mutex);
        return idle.wait_for(lock, bound, [this] { return stop || (jobs.empty() && !busy); });
    }
    void push(std::function<void()> job) {
        {
            std::lock_guard lock(mutex);
            jobs.push_back(std::move(job));
        }
        wake.notify_one();
    }
};

namespace {

// Holds DIR/.lock for one job, so two processes sharing the folder take turns.
class FolderLock {
public:
    // Waits without a time limit while another holder has the lock. It belongs to this one opening
    // of the file, so two services in the same process take turns as well. If the lock file does
    // not open, m_fd stays -1 and the job goes on without the lock.
    explicit FolderLock(const fs::path& folder) {
        std::error_code ec;
        fs::create_directories(folder, ec);
        m_fd = ::open((folder / ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (m_fd >= 0) ::flock(m_fd, LOCK_EX);
    }
    ~FolderLock() {
        if (m_fd >= 0) {
            ::flock(m_fd, LOCK_UN);
            ::close(m_fd);
        }
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    int m_fd = -1;
};

// Gives nullopt both for a missing file and for one that cannot be read, but sets `error` only for
// the second. Callers depend on that difference: readMeta() takes a missing file as nothing
// stored, and signIn() then creates the user.
std::optional<std::string> readText(const fs::path& file, size_t cap, std::string* error) {
    std::error_code ec;
    if (!fs::exists(file, ec)) return std::nullopt;
    const auto size = fs::file_size(file, ec);
    if (ec) {
        *error = "cannot read " + file.string() + ": " + ec.message();
        return std::nullopt;
    }
    if (size > cap) {
        *error = file.string() + " is larger than " + std::to_string(cap) + " bytes";
        return std::nullopt;
    }
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    if (!in && !in.eof()) {
        *error = "cannot read " + file.string();
        return std::nullopt;
    }
    return text.str();
}

// Writes through a temporary file and a rename.
bool writeFile(const fs::path& file, const void* data, size_t size, std::string* error) {
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    // Beside the target, so the rename stays within one file system and swaps the file in a single
    // step: a reader finds the old content or the new, not a part.
    const fs::path temp = file.string() + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
        out.flush();
        if (!out) {
            *error = "cannot write " + temp.string();
            return false;
        }
    }
    fs::rename(temp, file, ec);
    if (ec) {
        *error = "cannot replace " + file.string() + ": " + ec.message();
        // Overwrites `ec`, which is why the message is put together first.
        fs::remove(temp, ec);
        return false;
    }
    return true;
}

bool writeJson(const fs::path& file, const json& value, std::string* error) {
    const std::string text = value.dump(2) + "\n";
    return writeFile(file, text.data(), text.size(), error);
}

// Reads service.json; a switch named by `consume` that is on is turned off (written back) and
// reported as true.
bool takeSwitch(const fs::path& folder, const char* consume, std::string* note) {
    std::string error;
    const fs::path file = folder / "service.json";
    const std::optional<std::string> text = readText(file, 1 << 20, &error);
    if (!text) return false;
    // With exceptions off, broken text gives a discarded value, which is not an object and is
    // caught by the next check.
    json config = json::parse(*text, nullptr, false);
    if (!config.is_object()) {
        *note = "service.json is not a JSON object; ignored";
        return false;
    }
    const auto it = config.find(consume);
    if (it == config.end() || !it->is_boolean() || !it->get<bool>()) return false;
    // "refuseSignIn" stays on until the file is edited, while the other switches serve for one
    // call. Changing the parsed object and writing it back keeps the other settings in the file.
    if (std::string(consume) != "refuseSignIn") {
        config[consume] = false;
        writeJson(file, config, &error);
    }
    return true;
}

struct StoredMeta {
    std::optional<SavedGameMetadata> metadata;
    std::string error;  // set when the metadata is there but does not read
};

// Has three outcomes: metadata set, `error` set, or neither, which means that nothing is stored
// under this name.
StoredMeta readMeta(const fs::path& folder, const std::string& name) {
    StoredMeta stored;
    const std::optional<std::string> text = readText(folder / "saves" / (name + ".json"), 1 << 20, &stored.error);
    if (!text) return stored;
    const json meta = json::parse(*text, nullptr, false);
    // A missing key yields null and so fails its type test just as a wrong type does. The object
    // test comes first because value() throws on anything else. After these checks the reads below
    // find the types they ask for.
    if (!meta.is_object() || !meta.value("version", json()).is_number_integer() ||
        !meta.value("playedTime", json()).is_number_integer() || !meta.value("description", json()).is_string()) {
        stored.error = "the metadata of " + name + " does not read";
        return stored;
    }
    SavedGameMetadata m;
    m.version = meta["version"].get<int64_t>();
    m.playedTimeTicks = meta["playedTime"].get<int64_t>();
    m.description = meta["description"].get<std::string>();
    stored.metadata = m;
    return stored;
}

// Each version has a bytes file of its own: version 3 of "save" is saves/save.v3.bin, next to
// saves/save.json. New bytes can therefore be written while the stored metadata still points at
// the old ones.
fs::path bytesFile(const fs::path& folder, const std::string& name, int64_t version) {
    return folder / "saves" / (name + ".v" + std::to_string(version) + ".bin");
}

// Whether a saved-game call may go ahead; if not, its status and why.
bool mayGoAhead(bool signedIn, const std::string& name, GamesStatus* status, std::string* error) {
    // Told by the status alone: `error` stays empty, so nothing is logged.
    if (!signedIn) {
        *status = GamesStatus::NotSignedIn;
        return false;
    }
    // The name becomes part of a file path, so it is checked before any file is touched.
    if (!LocalGamesService::isValidName(name)) {
        *status = GamesStatus::Failed;
        *error = "\"" + name + "\" cannot name a saved game";
        return false;
    }
    return true;
}

// A commit on the worker: the bytes and metadata as the next version, unless another client
// committed since `game` was opened and its played time is not shorter.
GamesStatus commitFiles(const fs::path& folder, const SavedGame& game, int64_t playedTimeTicks, const std::string& description,
                        const std::vector<uint8_t>& bytes, std::string* error, std::string* note) {
    if (bytes.size() > LocalGamesService::kMaxSavedGameBytes) {
        *error = "a saved game of " + std::to_string(bytes.size()) + " bytes is refused";
        return GamesStatus::Failed;
    }
    FolderLock lock(folder);
    const StoredMeta stored = readMeta(folder, game.name);
    if (takeSwitch(folder, "failNextCommit", note)) {
        *error = "commit of " + game.name + " failed (service.json)";
        return GamesStatus::Failed;
    }
    // Nothing stored counts as version 0, which is also the baseVersion such a game is opened
    // with, so a first commit is no conflict and becomes version 1.
    const int64_t storedVersion = stored.metadata ? stored.metadata->version : 0;
    // Opened at version 3 with 4 now stored, the game was committed in between. Against a stored
    // played time of 400, a commit with 500 goes on and becomes version 5; one with 400 is
    // dropped, since a tie keeps the stored game.
    if (stored.metadata && game.baseVersion < storedVersion) {
        const bool keep = playedTimeTicks > stored.metadata->playedTimeTicks;
        *note = "conflict on " + game.name + " (opened at version " + std::to_string(game.baseVersion) + ", stored " +
                std::to_string(storedVersion) + "): the " + (keep ? "commit's" : "stored") + " longer played time is kept";
        // The caller gets Success although its bytes were not written; only the note in the log
        // tells.
        if (!keep) return GamesStatus::Success;
    }
    const int64_t version = storedVersion + 1;
    const fs::path file = bytesFile(folder, game.name, version);
    std::error_code ec;
    // Bytes first, then the metadata that names them. Until the metadata is replaced, readers
    // still find the previous version complete, and if either write fails the new bytes file is
    // removed and that version stays.
    if (!writeFile(file, bytes.data(), bytes.size(), error) ||
        !writeJson(folder / "saves" / (game.name + ".json"),
                   json{{"version", version}, {"playedTime", playedTimeTicks}, {"description", description}}, error)) {
        fs::remove(file, ec);
        return GamesStatus::Failed;
    }
    // The old bytes go last, once the metadata no longer refers to them.
    if (stored.metadata) fs::remove(bytesFile(folder, game.name, storedVersion), ec);
    return GamesStatus::Success;
}

// Empty text means there is nothing to tell, so the answers pass their note and error without
// checking.
void logAnswer(const std::string& line, bool isError) {
    if (line.empty()) return;
    if (isError) {
        Log::error("games service: " + line);
    } else {
        Log::info("games service: " + line);
    }
}

}  // namespace

LocalGamesService::LocalGamesService(fs::path folder)
    : m_folder(std::move(folder)), m_shared(std::make_shared<Shared>()), m_worker(std::make_unique<Worker>()) {
    MainThread::install();
}

LocalGamesService::~LocalGamesService() {
    // Answers already queued on the main thread hold m_shared themselves, so they can still read
    // this after the service is gone and then skip their callback.
    m_shared->alive = false;
    m_worker.reset();  // the job in hand finishes; queued ones are dropped
}

bool LocalGamesService::waitForWorkInFlight(std::chrono::milliseconds bound) { return m_worker->waitIdle(bound); }

fs::path LocalGamesService::defaultFolder() { return AppFolders::persistentDataFolder() / "games-service"; }

// Without a slash the name stays a single path component, and without a leading dot it cannot be
// "..". "run_2.a" passes; "", ".a" and "a/b" do not.
bool LocalGamesService::isValidName(const std::string& name) {
    if (name.empty() || name.size() > 100 || name.front() == '.') return false;
    for (const char c : name) {
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
        if (!ok) return false;
    }
    return true;
}

bool LocalGamesService::isSignedIn() const { return m_shared->user.has_value(); }

std::optional<GamesUser> LocalGamesService::user() const { return m_shared->user; }

void LocalGamesService::signIn(SignInCallback callback) {
    // Like the other jobs, this one captures copies and the shared pointer but not `this`.
    m_worker->push([folder = m_folder, shared = m_shared, callback = std::move(callback)] {
        FolderLock lock(folder);
        std::string note;
        std::string error;
        std::optional<GamesUser> user;
        if (takeSwitch(folder, "refuseSignIn", &note)) {
            error = "sign-in refused";
        } else {
            const fs::path file = folder / "user.json";
            std::string readError;
            const std::optional<std::string> text = readText(file, 1 << 20, &readError);
            json record = text ? json::parse(*text, nullptr, false) : json();
            // The id and name must be strings. The picture URL is optional, and one of another
            // type counts as empty.
            if (record.is_object() && record.value("id", json()).is_string() && record.value("name", json()).is_string()) {
                user = GamesUser{record["id"].get<std::string>(), record["name"].get<std::string>(),
                                 record.value("pictureUrl", json("")).is_string() ? record.value("pictureUrl", std::string()) : std::string()};
            } else if (text || !readError.empty()) {
                // The file is there but cannot be used; it is left as it is, not replaced by the
                // default user.
                error = "user.json does not read";
            } else {
                // No user.json yet: the default user is signed in only if the file could be
                // written, so the next sign-in reads the same record.
                user = GamesUser{"local", "Player", ""};
                if (!writeJson(file, json{{"id", user->id}, {"name", user->name}, {"pictureUrl", ""}}, &error)) user.reset();
            }
        }
        MainThread::post([shared, callback, user, error, note] {
            if (!shared->alive) return;
            logAnswer(note, false);
            // Set before the callback, so isSignedIn() already holds inside it. A failed sign-in
            // leaves an earlier user signed in.
            if (user) shared->user = user;
            logAnswer(error, true);
            if (callback) callback(user.has_value(), error);
        });
    });
}

void LocalGamesService::open(const std::string& name, OpenCallback callback) {
    // The sign-in state is taken at the call, not when the job runs. A first signIn() followed at
    // once by open() answers NotSignedIn, because the user is set only when the sign-in's answer
    // lands on the main thread.
    m_worker->push([folder = m_folder, shared = m_shared, name, callback = std::move(callback), signedIn = isSignedIn()] {
        GamesStatus status = GamesStatus::Success;
        SavedGame game;
        game.name = name;
        std::string error;
        std::string note;
        if (mayGoAhead(signedIn, name, &status, &error)) {
            FolderLock lock(folder);
            if (takeSwitch(folder, "failNextOpen", &note)) {
                status = GamesStatus::Failed;
                error = "open of " + name + " failed (service.json)";
            } else {
                StoredMeta stored = readMeta(folder, name);
                if (!stored.error.empty()) {
                    status = GamesStatus::Failed;
                    error = stored.error;
                } else if (stored.metadata) {
                    // With nothing stored this is skipped, and the answer is Success with version
                    // 0 and no metadata.
                    game.baseVersion = stored.metadata->version;
                    game.metadata = stored.metadata;
                }
            }
        }
        MainThread::post([shared, callback, status, game, error, note] {
            if (!shared->alive) return;
            logAnswer(note, false);
            logAnswer(error, true);
            if (callback) callback(status, game);
        });
    });
}

void LocalGamesService::commit(const SavedGame& game, int64_t playedTimeTicks, const std::string& description,
                               std::vector<uint8_t> bytes, StatusCallback callback) {
    // `game` is copied as it was opened, and a commit does not raise its baseVersion. Committing
    // twice with a game opened at version 0 makes the second a conflict with the first (0 < 1),
    // kept only if its played time is longer. Opening again in between avoids that.
    m_worker->push([folder = m_folder, shared = m_shared, game, playedTimeTicks, description, bytes = std::move(bytes),
                    callback = std::move(callback), signedIn = isSignedIn()] {
        GamesStatus status = GamesStatus::Success;
        std::string error;
        std::string note;
        if (mayGoAhead(signedIn, game.name, &status, &error)) {
            status = commitFiles(folder, game, playedTimeTicks, description, bytes, &error, &note);
        }
        MainThread::post([shared, callback, status, error, note] {
            if (!shared->alive) return;
            logAnswer(note, false);
            logAnswer(error, true);
            if (callback) callback(status);
        });
    });
}

void LocalGamesService::read(const SavedGame& game, ReadCallback callback) {
    m_worker->push([folder = m_folder, shared = m_shared, game, callback = std::move(callback), signedIn = isSignedIn()] {
        GamesStatus status = GamesStatus::Success;
        std::vector<uint8_t> bytes;
        std::string error;
        std::string note;
        if (mayGoAhead(signedIn, game.name, &status, &error)) {
            FolderLock lock(folder);
            if (takeSwitch(folder, "failNextRead", &note)) {
                status = GamesStatus::Failed;
                error = "read of " + game.name + " failed (service.json)";
            } else {
                // Looked up anew, so the bytes are those of the version stored now. The version
                // `game` was opened at may be gone, since a commit removes the bytes it replaces.
                const StoredMeta stored = readMeta(folder, game.name);
                if (!stored.error.empty()) {
                    status = GamesStatus::Failed;
                    error = stored.error;
                } else if (stored.metadata) {
                    const fs::path file = bytesFile(folder, game.name, stored.metadata->version);
                    std::optional<std::string> text = readText(file, kMaxSavedGameBytes, &error);
                    if (text) {
                        bytes.assign(text->begin(), text->end());
                    } else {
                        status = GamesStatus::Failed;
                        // readText() sets no error for a missing file, but metadata without its
                        // bytes is a failure and needs a text.
                        if (error.empty()) error = "the bytes of " + game.name + " are missing";
                    }
                }
            }
        }
        // Mutable so that the bytes can be moved on to the callback instead of copied.
        MainThread::post([shared, callback, status, bytes = std::move(bytes), error, note]() mutable {
            if (!shared->alive) return;
            logAnswer(note, false);
            logAnswer(error, true);
            if (callback) callback(status, std::move(bytes));
        });
    });
}

// ---- the installed service and the recorded reports ----

namespace {
std::unique_ptr<GamesService>& installed() {
    static std::unique_ptr<GamesService> service;
    return service;
}
}  // namespace

GamesService& GamesService::instance() {
    auto& service = installed();
    // A service set before the first call keeps the local one, with its thread, from being made.
    if (!service) service = std::make_unique<LocalGamesService>(LocalGamesService::defaultFolder());
    return *service;
}

// Destroys the service held before, so references from instance() end here. For a
// LocalGamesService that means waiting for its running job.
void GamesService::set(std::unique_ptr<GamesService> service) { installed() = std::move(service); }

void GamesService::reset() { installed().reset(); }

void GamesService::reportScore(const std::string& board, int64_t score, ReportCallback callback) {
    // Recorded even when nobody is signed in; only the answer differs. As a double, a score is
    // exact up to 2^53.
    m_reports.push_back({"score", board, static_cast<double>(score)});
    const bool ok = isSignedIn();
    // Bypasses the worker, so this answer can come before that of an earlier open or commit. It
    // does not look at `Shared` either, so it still calls back after the service is gone.
    MainThread::post([callback = std::move(callback), ok] {
        if (callback) callback(ok);
    });
}

void GamesService::reportAchievement(const std::string& achievementId, double progress, ReportCallback callback) {
    m_reports.push_back({"achievement", achievementId, progress});
    const bool ok = isSignedIn();
    MainThread::post([callback = std::move(callback), ok] {
        if (callback) callback(ok);
    });
}

void GamesService::showLeaderboards() { m_reports.push_back({"leaderboards", {}, 0.0}); }

void GamesService::showAchievements() { m_reports.push_back({"achievements", {}, 0.0}); }

}  // namespace engine

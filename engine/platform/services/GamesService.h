#pragma once
// The platform games service as the game uses it: sign-in of the local user (id, name, picture
// URL), saved games opened from the network only with the longest-played-time resolution of
// conflicts, commit (played time, description, bytes), read and metadata; leaderboards and
// achievements, which are only recorded.
//
//   engine::GamesService::instance().open("save", [](engine::GamesStatus s, engine::SavedGame game) {
//       if (s == engine::GamesStatus::Success && game.metadata) show(game.metadata->description);
//   });
//
// Every answer comes later on the main thread (through MainThread), never inside the call.
// The installed service is the desktop stand-in (LocalGamesService) unless one was set.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {

enum class GamesStatus : int32_t {
    Success = 0,
    NotSignedIn = 1,
    Failed = 2,
};

struct GamesUser {
    std::string id;
    std::string name;
    std::string pictureUrl;  // empty when the user has no picture
};

struct SavedGameMetadata {
    int64_t playedTimeTicks = 0;  // a duration in 100 ns ticks
    std::string description;
    int64_t version = 0;          // bumped by every commit that was kept
};

// An opened saved game: its name, the version it was opened at (0: nothing stored yet) and,
// when something is stored, its metadata.
struct SavedGame {
    std::string name;
    int64_t baseVersion = 0;
    std::optional<SavedGameMetadata> metadata;
};

class GamesService {
public:
    using SignInCallback = std::function<void(bool success, std::string error)>;
    using OpenCallback = std::function<void(GamesStatus status, SavedGame game)>;
    using StatusCallback = std::function<void(GamesStatus status)>;
    using ReadCallback = std::function<void(GamesStatus status, std::vector<uint8_t> bytes)>;
    using ReportCallback = std::function<void(bool success)>;

    virtual ~GamesService() = default;

    static GamesService& instance();
    static void set(std::unique_ptr<GamesService> service);
    // Back to the desktop stand-in on its default folder.
    static void reset();

    virtual void signIn(SignInCallback callback) = 0;
    virtual bool isSignedIn() const = 0;
    // The signed-in user; none before a sign-in succeeded.
    virtual std::optional<GamesUser> user() const = 0;

    // Opens the saved game `name` from the network only; a conflict between stored versions
    // is resolved by the longest played time.
    virtual void open(const std::string& name, OpenCallback callback) = 0;
    // Writes the bytes and metadata over the opened game. A commit based on an older version
    // than the stored one is a conflict: the longer played time is kept.
    virtual void commit(const SavedGame& game, int64_t playedTimeTicks, const std::string& description,
                        std::vector<uint8_t> bytes, StatusCallback callback) = 0;
    // The stored bytes of the opened game (empty when nothing is stored).
    virtual void read(const SavedGame& game, ReadCallback callback) = 0;

    // Blocks until no work of the service is in flight (its answers are queued on the main
    // thread) or `bound` has passed; whether none is. Headless runs use it to keep the frames
    // the answers land on the same from run to run. The base has no work of its own.
    virtual bool waitForWorkInFlight(std::chrono::milliseconds bound) {
        (void)bound;
        return true;
    }

    // Leaderboards and achievements: recorded, answered true when signed in.
    virtual void reportScore(const std::string& board, int64_t score, ReportCallback callback);
    virtual void reportAchievement(const std::string& achievementId, double progress, ReportCallback callback);
    virtual void showLeaderboards();
    virtual void showAchievements();

    struct Report {
        std::string kind;  // "score", "achievement", "leaderboards", "achievements"
        std::string id;
        double value = 0.0;
    };
    const std::vector<Report>& reports() const { return m_reports; }

protected:
    std::vector<Report> m_reports;
};

}  // namespace engine

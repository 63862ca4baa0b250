#pragma once
// The desktop stand-in for the games service: a folder acts as the server, so two data folders
// (two "devices") can share one (`kart --games-service DIR`); by default "games-service" in the
// persistent data folder.
//
//   DIR/user.json               {"id": "local", "name": "Player", "pictureUrl": ""}, made at the
//                               first sign-in
//   DIR/saves/NAME.json         the saved game's metadata: version, playedTime, description
//   DIR/saves/NAME.vN.bin       its bytes at version N
//   DIR/service.json            optional switches: "refuseSignIn": true refuses every sign-in;
//                               "failNextOpen", "failNextCommit", "failNextRead": true fail the
//                               next such call once (the switch is then cleared)
//
// The file work runs on the service's own worker thread, one job at a time under a lock file
// (DIR/.lock), and every answer comes through MainThread. A commit based on an older version
// than the stored one is a conflict: the longer played time is kept. Files are replaced by
// rename, so a reader never sees half a save. Answers still queued when the service is
// destroyed are dropped.

#include "engine/platform/services/GamesService.h"

#include <filesystem>
#include <memory>

namespace engine {

class LocalGamesService : public GamesService {
public:
    // Saved games larger than this are refused on read.
    static constexpr size_t kMaxSavedGameBytes = 32u << 20;

    explicit LocalGamesService(std::filesystem::path folder);
    ~LocalGamesService() override;

    // "games-service" in the persistent data folder.
    static std::filesystem::path defaultFolder();
    const std::filesystem::path& folder() const { return m_folder; }

    void signIn(SignInCallback callback) override;
    bool isSignedIn() const override;
    std::optional<GamesUser> user() const override;
    void open(const std::string& name, OpenCallback callback) override;
    void commit(const SavedGame& game, int64_t playedTimeTicks, const std::string& description, std::vector<uint8_t> bytes,
                StatusCallback callback) override;
    void read(const SavedGame& game, ReadCallback callback) override;
    bool waitForWorkInFlight(std::chrono::milliseconds bound) override;

    // Whether `name` can name a saved game: 1 to 100 of A-Z, a-z, 0-9, '.', '_', '-', not
    // starting with '.'.
    static bool isValidName(const std::string& name);

private:
    struct Shared;
    struct Worker;
    std::filesystem::path m_folder;
    std::shared_ptr<Shared> m_shared;
    std::unique_ptr<Worker> m_worker;
};

}  // namespace engine

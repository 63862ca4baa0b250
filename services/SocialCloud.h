#pragma once
// Cloud save: one saved game of the games service whose payload is the on-device server's
// cloud-save blob. SocialCloud is the base (a platform without saved games); GoogleCloud, the
// only implementation, opens, writes and reads the saved game through engine::GamesService.
//
//   auto cloud = SocialCloud::create();
//   cloud->initialize(GameSettings::instance().m_app.cloudFileName);
//   cloud->save([](SocialCloud::eResult r) { ... });
//
// One save or load at a time: a save or load asked while another is in progress is answered
// FAIL at once (the one in progress keeps its callback). A load answers SUCCESS only once the
// restore has been committed; a save that is absent or empty, over kMaxLoadBytes, without a
// database part, or that the restore refuses, answers FAIL and leaves the store as it was.
// Answers still due when the object is destroyed are dropped.

#include "server/framework/CloudDataParser.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace engine {
struct SavedGame;
}

namespace KorvaneHelper {

class SocialCloud {
public:
    enum class eResult : int32_t { SUCCESS = 0, INTERNET_REACHABLE = 1, NOT_LOGIN = 2, FAIL = 3 };
    using ResultCallback = std::function<void(eResult)>;
    using LoginCallback = std::function<void(bool success, std::string error)>;
    // The description of the last save, or none.
    using TimeCallback = std::function<void(std::optional<std::string>)>;

    virtual ~SocialCloud() = default;

    // A new GoogleCloud.
    static std::unique_ptr<SocialCloud> create();
    static const char* resultName(eResult result);

    virtual void initialize(const std::string& filename) { m_filename = filename; }
    virtual bool isLoggedIn() const { return false; }
    virtual void login(LoginCallback callback) {
        if (callback) callback(true, std::string());
    }
    virtual void save(ResultCallback callback) {
        if (callback) callback(eResult::FAIL);
    }
    virtual void load(ResultCallback callback) {
        if (callback) callback(eResult::FAIL);
    }
    virtual void getSavedDataTime(TimeCallback callback) {
        if (callback) callback(std::string());
    }
    // INTERNET_REACHABLE without internet, else SUCCESS when signed in, else NOT_LOGIN.
    eResult isValid() const;

    const std::string& filename() const { return m_filename; }

protected:
    std::string m_filename;
};

class GoogleCloud : public SocialCloud {
public:
    // Saved games larger than this are refused unparsed on load.
    static constexpr size_t kMaxLoadBytes = 16u << 20;

    // The blob's parser; unset: the scene's server with the database key pair of AESSettings.
    static inline std::function<std::optional<CloudDataParser>()> parserFactory;

    GoogleCloud();
    ~GoogleCloud() override;

    bool isLoggedIn() const override;
    void login(LoginCallback callback) override;
    void save(ResultCallback callback) override;
    void load(ResultCallback callback) override;
    void getSavedDataTime(TimeCallback callback) override;

    // Whether a save or load is in progress.
    bool isBusy() const { return static_cast<bool>(m_callback); }

    // The played time a save writes: UTC ticks, at least the opened version's plus one tick.
    static int64_t playedTimeFor(int64_t utcNowTicks, const engine::SavedGame& opened);
    // The local moment as "MMM dd, yyyy(H:mm:ss)" ("Dec 05, 2026(8:04:09)").
    static std::string describeMoment(int64_t localTicks);

private:
    // Hands the result to the pending callback and frees the slot.
    void finish(eResult result);
    // FAIL when the bytes may not go to the restore (and why).
    static std::optional<std::string> refuseBlob(const std::vector<uint8_t>& bytes);
    static std::optional<CloudDataParser> makeParser();

    ResultCallback m_callback;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace KorvaneHelper

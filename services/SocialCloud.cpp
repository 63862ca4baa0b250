/*
 * Saves the game server's data to one saved game and restores it from there. Both save and load
 * check the connection, the sign-in and the busy state in that order, park the caller's callback
 * in m_callback, then open the saved game and go on in nested service callbacks. Every path past
 * that point must end in finish, or the object stays busy and refuses further saves and loads.
 * Sign-in itself is left to SocialHelper.
 */
#include "services/SocialCloud.h"

#include "services/SocialHelper.h"

#include "server/GameCloudData.h"

#include "foundation/DateTime.h"
#include "foundation/JsonHelper.h"
#include "foundation/Logx.h"
#include "foundation/SystemHelper.h"

#include "engine/core/Clock.h"
#include "engine/platform/services/GamesService.h"

#include <algorithm>
#include <cstdio>

namespace KorvaneHelper {

namespace {

const char* statusName(engine::GamesStatus status) {
    switch (status) {
        case engine::GamesStatus::Success: return "SUCCESS";
        case engine::GamesStatus::NotSignedIn: return "NOT_SIGNED_IN";
        case engine::GamesStatus::Failed: return "FAILED";
    }
    // Reached only by a value outside the enum, as each named status returns above.
    return "UNKNOWN";
}

}  // namespace

std::unique_ptr<SocialCloud> SocialCloud::create() { return std::make_unique<GoogleCloud>(); }

const char* SocialCloud::resultName(eResult result) {
    switch (result) {
        case eResult::SUCCESS: return "SUCCESS";
        case eResult::INTERNET_REACHABLE: return "INTERNET_REACHABLE";
        case eResult::NOT_LOGIN: return "NOT_LOGIN";
        case eResult::FAIL: return "FAIL";
    }
    return "FAIL";
}

// The connection is tested first, so a player who is both offline and signed out gets
// INTERNET_REACHABLE, not NOT_LOGIN.
SocialCloud::eResult SocialCloud::isValid() const {
    if (!SystemHelper::isInternetReachable()) return eResult::INTERNET_REACHABLE;
    return isLoggedIn() ? eResult::SUCCESS : eResult::NOT_LOGIN;
}

GoogleCloud::GoogleCloud() = default;

// Service callbacks hold only a weak pointer to this flag and test it before touching the object,
// so an answer that arrives later is dropped.
GoogleCloud::~GoogleCloud() { *m_alive = false; }

bool GoogleCloud::isLoggedIn() const {
    const SocialHelper* social = SocialHelper::getInstance<SocialHelper>();
    return social && social->isLoggedIn(eSocialMedia::Google);
}

void GoogleCloud::login(LoginCallback callback) {
    SocialHelper* social = SocialHelper::instance();
    if (!social) {
        if (callback) callback(false, "no sign-in service");
        return;
    }
    social->login(eSocialMedia::Google, true, std::move(callback));
}

// Keeps the played time strictly above that of the opened version, even when the clock has been
// set back. With 500 stored, a clock at 400 gives 501 and a clock at 900 gives 900. Without
// metadata the floor is 0.
int64_t GoogleCloud::playedTimeFor(int64_t utcNowTicks, const engine::SavedGame& opened) {
    const int64_t floor = opened.metadata ? opened.metadata->playedTimeTicks + 1 : 0;
    return std::max(utcNowTicks, floor);
}

std::string GoogleCloud::describeMoment(int64_t localTicks) {
    static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const DateTime at(localTicks);
    char text[64];
    // The clamp keeps the index inside the twelve names. The hour has no leading zero, while day,
    // minute and second are padded to two digits.
    std::snprintf(text, sizeof(text), "%s %02d, %04d(%d:%02d:%02d)", kMonths[std::clamp(at.month(), 1, 12) - 1], at.day(), at.year(),
                  at.hour(), at.minute(), at.second());
    return text;
}

// The slot is emptied before the callback runs, so the callback may start the next save or load at
// once without being told the cloud is busy. The explicit null is needed because a moved-from
// std::function has no guaranteed state.
void GoogleCloud::finish(eResult result) {
    ResultCallback callback = std::move(m_callback);
    m_callback = nullptr;
    if (callback) callback(result);
}

// A set parserFactory takes precedence over the scene's server. No server gives no parser, which
// callers answer with FAIL.
std::optional<CloudDataParser> GoogleCloud::makeParser() {
    if (parserFactory) return parserFactory();
    LocalServer* server = LocalServer::getInstance<LocalServer>();
    if (!server) return std::nullopt;
    return makeGameCloudDataParser(*server);
}

// Returns the reason for a refusal, or nothing when the bytes may be restored. The size is checked
// before parsing, so an oversized save costs no parsing work.
std::optional<std::string> GoogleCloud::refuseBlob(const std::vector<uint8_t>& bytes) {
    if (bytes.empty()) return "the cloud holds no save";
    if (bytes.size() > kMaxLoadBytes) {
        return "the save is " + std::to_string(bytes.size()) + " bytes, over " + std::to_string(kMaxLoadBytes);
    }
    const std::optional<CloudDataParser::Data> data =
        JsonHelper::fromJson<CloudDataParser::Data>(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    if (!data) return "the save is not a cloud-save record";
    if (data->db.empty()) return "the save holds no databases";
    return std::nullopt;
}

void GoogleCloud::save(ResultCallback callback) {
    if (!SystemHelper::isInternetReachable()) {
        if (callback) callback(eResult::INTERNET_REACHABLE);
        return;
    }
    if (!isLoggedIn()) {
        if (callback) callback(eResult::NOT_LOGIN);
        return;
    }
    if (isBusy()) {
        Logx::warn("GoogleCloud: a save or load is already in progress");
        if (callback) callback(eResult::FAIL);
        return;
    }
    // isBusy reads m_callback, so a save without a callback stores an empty function; otherwise a
    // second save could start beside it.
    m_callback = callback ? std::move(callback) : ResultCallback([](eResult) {});
    std::weak_ptr<bool> alive = m_alive;
    engine::GamesService::instance().open(m_filename, [this, alive](engine::GamesStatus status, engine::SavedGame game) {
        // This test must come before any use of this, which may already be destroyed when the
        // service answers.
        if (alive.expired() || !*alive.lock()) return;
        Logx::trace("saveWithAutomaticConflictResolutionCallback status {0}", statusName(status));
        if (status != engine::GamesStatus::Success) {
            finish(eResult::FAIL);
            return;
        }
        const std::optional<CloudDataParser> parser = makeParser();
        if (!parser) {
            Logx::error("GoogleCloud: no game server to save");
            finish(eResult::FAIL);
            return;
        }
        // The data is gathered only after the open has succeeded, so the save holds the state of
        // this moment and not that of the save call.
        std::vector<uint8_t> bytes = parser->getCloudByteData();
        const int64_t now = engine::Clock::utcNowTicks();
        const int64_t playedTime = playedTimeFor(now, game);
        Logx::trace("saveGame totalPlayTime {0}, new {1}", std::to_string(playedTime), DateTime(engine::Clock::nowTicks()).toString());
        const std::string description = describeMoment(engine::Clock::nowTicks());
        // The slot stays taken until the commit answers; success is reported only from there.
        engine::GamesService::instance().commit(game, playedTime, description, std::move(bytes), [this, alive](engine::GamesStatus s) {
            if (alive.expired() || !*alive.lock()) return;
            Logx::trace("saveGameCallback {0}", statusName(s));
            finish(s == engine::GamesStatus::Success ? eResult::SUCCESS : eResult::FAIL);
        });
    });
}

void GoogleCloud::load(ResultCallback callback) {
    // A load without a callback is rejected before any work, whereas save accepts one.
    if (!callback) {
        Logx::assert_(false, "callback is null");
        return;
    }
    if (!SystemHelper::isInternetReachable()) {
        callback(eResult::INTERNET_REACHABLE);
        return;
    }
    if (!isLoggedIn()) {
        callback(eResult::NOT_LOGIN);
        return;
    }
    if (isBusy()) {
        Logx::warn("GoogleCloud: a save or load is already in progress");
        callback(eResult::FAIL);
        return;
    }
    m_callback = std::move(callback);
    std::weak_ptr<bool> alive = m_alive;
    engine::GamesService::instance().open(m_filename, [this, alive](engine::GamesStatus status, engine::SavedGame game) {
        if (alive.expired() || !*alive.lock()) return;
        Logx::trace("loadWithAutomaticConflictResolutionCallback status {0}", statusName(status));
        if (status != engine::GamesStatus::Success) {
            finish(eResult::FAIL);
            return;
        }
        engine::GamesService::instance().read(game, [this, alive](engine::GamesStatus s, std::vector<uint8_t> bytes) {
            if (alive.expired() || !*alive.lock()) return;
            Logx::trace("loadGameCallback status {0}", statusName(s));
            if (s != engine::GamesStatus::Success) {
                finish(eResult::FAIL);
                return;
            }
            // The bytes are judged before a parser is made, so a refused save never reaches the
            // restore.
            if (const std::optional<std::string> why = refuseBlob(bytes)) {
                Logx::error("GoogleCloud: load refused, {0}; nothing was changed", *why);
                finish(eResult::FAIL);
                return;
            }
            std::optional<CloudDataParser> parser = makeParser();
            if (!parser) {
                Logx::error("GoogleCloud: no game server to restore into");
                finish(eResult::FAIL);
                return;
            }
            // The restore's own verdict decides the answer: read bytes that it turns down still
            // give FAIL.
            finish(parser->setCloudByteData(&bytes) ? eResult::SUCCESS : eResult::FAIL);
        });
    });
}

// Only opens the saved game and reads its description, the text that save wrote through
// describeMoment. It does not take the m_callback slot, so it neither waits for a running save or
// load nor blocks one.
void GoogleCloud::getSavedDataTime(TimeCallback callback) {
    if (!callback) return;
    if (!SystemHelper::isInternetReachable() || !isLoggedIn()) {
        callback(std::nullopt);
        return;
    }
    std::weak_ptr<bool> alive = m_alive;
    engine::GamesService::instance().open(m_filename, [alive, callback](engine::GamesStatus status, engine::SavedGame game) {
        if (alive.expired() || !*alive.lock()) return;
        if (!game.metadata) {
            Logx::trace("getSavedDateTime Description game is null");
            callback(std::nullopt);
            return;
        }
        Logx::trace("getSavedDateTime Description {0}", game.metadata->description);
        // Metadata can be present although the open did not succeed; its description is then
        // withheld.
        callback(status == engine::GamesStatus::Success ? std::optional<std::string>(game.metadata->description) : std::nullopt);
    });
}

}  // namespace KorvaneHelper

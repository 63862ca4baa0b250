/*
 * Records each service request at the moment of the call, then queues a closure that works out the
 * outcome later, on the main thread. The status fields and the stored game are read when that
 * closure runs, so a test may still change them between call and answer. Requests share the
 * signed-in user and the one stored game, so their answers see what earlier answers left behind.
 */
#pragma once
// A recording games service for tests: every call is recorded, and each answer comes in a
// chosen frame (1: the next frame's drain) from a chosen thread (the main thread, or a thread
// of its own that posts it), through MainThread like the real service's. The saved game lives
// in the fake: a commit replaces it (no conflict rule), a read gives its bytes.

#include "engine/platform/services/GamesService.h"
#include "engine/platform/services/MainThread.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace testing_support {

class FakeGamesService : public engine::GamesService {
public:
    // Read once per request, when it is made; a later change affects only later requests. Zero or
    // less acts like 1.
    int answerFrames = 1;
    bool answerFromThread = false;

    bool signInSucceeds = true;
    std::string signInError = "sign-in refused";
    engine::GamesUser account{"fake-id", "Fake Player", ""};

    engine::GamesStatus openStatus = engine::GamesStatus::Success;
    engine::GamesStatus commitStatus = engine::GamesStatus::Success;
    engine::GamesStatus readStatus = engine::GamesStatus::Success;
    std::optional<engine::SavedGameMetadata> stored;
    std::vector<uint8_t> storedBytes;

    struct Commit {
        int64_t baseVersion;
        int64_t playedTimeTicks;
        std::string description;
        std::vector<uint8_t> bytes;
    };
    std::vector<std::string> calls;
    std::vector<Commit> commits;

    // Queued answers hold a raw pointer to the fake, so the shared flag is what stops them from
    // running after this.
    ~FakeGamesService() override { *m_alive = false; }

    void signIn(SignInCallback callback) override {
        calls.push_back("signIn");
        answer([this, callback] {
            // Set before the callback, so that isSignedIn() already holds inside it. A failed
            // attempt leaves an earlier user in place.
            if (signInSucceeds) m_user = account;
            if (callback) callback(signInSucceeds, signInSucceeds ? std::string() : signInError);
        });
    }
    bool isSignedIn() const override { return m_user.has_value(); }
    std::optional<engine::GamesUser> user() const override { return m_user; }
    void open(const std::string& name, OpenCallback callback) override {
        calls.push_back("open " + name);
        answer([this, name, callback] {
            engine::SavedGame game;
            game.name = name;
            if (openStatus == engine::GamesStatus::Success && stored) {
                game.baseVersion = stored->version;
                game.metadata = stored;
            }
            // Being signed out overrides openStatus, yet the game passed along still carries any
            // stored metadata found above.
            if (callback) callback(isSignedIn() ? openStatus : engine::GamesStatus::NotSignedIn, game);
        });
    }
    void commit(const engine::SavedGame& game, int64_t playedTimeTicks, const std::string& description, std::vector<uint8_t> bytes,
                StatusCallback callback) override {
        calls.push_back("commit " + game.name);
        // Recorded whatever the outcome, so commits also lists the ones that are answered with a
        // failure.
        commits.push_back({game.baseVersion, playedTimeTicks, description, bytes});
        answer([this, playedTimeTicks, description, bytes, callback] {
            if (commitStatus == engine::GamesStatus::Success) {
                // Versions count up from the stored one: the first successful commit gives 1, the
                // next 2. game.baseVersion is recorded but not compared.
                const int64_t version = stored ? stored->version + 1 : 1;
                stored = engine::SavedGameMetadata{playedTimeTicks, description, version};
                storedBytes = bytes;
            }
            if (callback) callback(commitStatus);
        });
    }
    void read(const engine::SavedGame& game, ReadCallback callback) override {
        calls.push_back("read " + game.name);
        answer([this, callback] {
            if (callback) callback(readStatus, readStatus == engine::GamesStatus::Success ? storedBytes : std::vector<uint8_t>());
        });
    }

    int countOf(const std::string& prefix) const {
        int n = 0;
        // rfind with position 0 matches only at the start, so "open" counts "open a" and "open b";
        // an empty prefix counts every call.
        for (const auto& c : calls) n += c.rfind(prefix, 0) == 0;
        return n;
    }

private:
    // Runs `fn` in the answerFrames-th drain from now, unless the fake is gone by then.
    void answer(std::function<void()> fn) {
        auto alive = m_alive;
        auto left = std::make_shared<int>(answerFrames);
        // The function reposts itself, so it holds itself weakly: a strong reference would be a
        // cycle that is never freed. The posted lambdas own it between drains.
        auto step = std::make_shared<std::function<void()>>();
        *step = [alive, left, fn, weakStep = std::weak_ptr<std::function<void()>>(step)] {
            if (!*alive) return;
            // With answerFrames 3 the count goes 2, 1, 0: two reposts, then fn runs in the third
            // drain.
            if (--*left > 0) {
                if (auto again = weakStep.lock()) engine::MainThread::post([again] { (*again)(); });
                return;
            }
            fn();
        };
        auto first = [step] { (*step)(); };
        if (answerFromThread) {
            // Joined at once, so the post has been made before the request returns, even though it
            // came from another thread.
            std::thread([first] { engine::MainThread::post(first); }).join();
        } else {
            engine::MainThread::post(first);
        }
    }

    std::optional<engine::GamesUser> m_user;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace testing_support

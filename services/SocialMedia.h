#pragma once
// Sign-in media: one component per kind of platform sign-in, with the signed-in user record.
// SocialMedia is the empty base (never signed in, login never calls back); SocialKorvane signs
// in through the engine's games service (engine::GamesService) and optionally downloads the
// user's picture; SocialGoogle, SocialApple and SocialEditor are its variants. Only
// SocialGoogle is created by the game (SocialHelper::initialize).

#include "engine/core/Component.h"
#include "engine/render/Sprite.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace KorvaneHelper {

enum class eSocialMedia : int32_t { Editor = 0, Google = 1, Apple = 2, Guest = 3 };

// The signed-in user; replaced, never edited.
class SocialUser {
public:
    SocialUser(std::string id, std::string name, std::shared_ptr<engine::Sprite> profile)
        : m_id(std::move(id)), m_name(std::move(name)), m_profile(std::move(profile)) {}

    const std::string& id() const { return m_id; }
    const std::string& name() const { return m_name; }
    // The picture as a sprite over the whole texture, pivot in the centre; none without one.
    const std::shared_ptr<engine::Sprite>& profile() const { return m_profile; }

    std::string m_id;
    std::string m_name;
    std::shared_ptr<engine::Sprite> m_profile;
};

class SocialMedia : public engine::Component {
public:
    using LoginCallback = std::function<void(bool success, std::string error)>;

    // None until a login (or the editor media) sets it.
    std::shared_ptr<const SocialUser> m_user;

    virtual bool isLoggedIn() const { return false; }
    virtual void initialize() {}
    // The base never calls back.
    virtual void login(bool isDownloadProfile, LoginCallback callback) {
        (void)isDownloadProfile;
        (void)callback;
    }
    virtual void logout() {}
    virtual std::string getProfileUrl() { return {}; }
    virtual void showLeaderboardUI() {}
    virtual void showAchievementsUI() {}
    virtual void setAchievement(const std::string& achievementId, double progress, std::function<void(bool)> callback) {
        (void)achievementId;
        (void)progress;
        (void)callback;
    }
    virtual void setLeaderboard(int64_t score, const std::string& board, std::function<void(bool)> callback) {
        (void)score;
        (void)board;
        (void)callback;
    }
};

// Sign-in through the engine's games service.
class SocialKorvane : public SocialMedia {
public:
    bool isLoggedIn() const override;
    // Traces "Social Authenticate" and signs the local user in; on the answer traces "Social
    // Authenticate success {0}, error {1}" and calls back at once. Without a picture download
    // the user record is replaced right away; with one, when the download ends.
    void login(bool isDownloadProfile, LoginCallback callback) override;
    void showLeaderboardUI() override;
    void showAchievementsUI() override;
    void setAchievement(const std::string& achievementId, double progress, std::function<void(bool)> callback) override;
    void setLeaderboard(int64_t score, const std::string& board, std::function<void(bool)> callback) override;
};

class SocialGoogle : public SocialKorvane {
public:
    void initialize() override;
    // The games service's user picture URL (traced).
    std::string getProfileUrl() override;
    void logout() override {}
};

class SocialApple : public SocialKorvane {
public:
    void initialize() override {}
};

// Always signed in as "Player"; login calls back (true, "") at once.
class SocialEditor : public SocialKorvane {
public:
    bool isLoggedIn() const override { return true; }
    void initialize() override;
    void login(bool isDownloadProfile, LoginCallback callback) override;
};

}  // namespace KorvaneHelper

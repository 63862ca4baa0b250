#include "app/GamesStartUpPlatform.h"

#include "services/GameSocialHelper.h"

#include "engine/core/Log.h"

using KorvaneHelper::eSocialMedia;

void GamesStartUpPlatform::initializeSocial() {
    GameSocialHelper* social = GameSocialHelper::getInstance();
    if (!social) {
        engine::Log::error("start-up: no sign-in service in the first scene");
        return;
    }
    if (!social->getMedia(GameSocialHelper::mediaType)) social->initialize();
}

bool GamesStartUpPlatform::isSocialLoggedIn(int32_t mediaType) const {
    const GameSocialHelper* social = GameSocialHelper::getInstance();
    return social && social->SocialHelper::isLoggedIn(static_cast<eSocialMedia>(mediaType));
}

void GamesStartUpPlatform::socialLogin(int32_t mediaType, bool isDownloadProfile, std::function<void(bool, std::string)> callback) {
    GameSocialHelper* social = GameSocialHelper::getInstance();
    if (!social) {
        if (callback) callback(false, "no sign-in service");
        return;
    }
    social->login(static_cast<eSocialMedia>(mediaType), isDownloadProfile, std::move(callback));
}

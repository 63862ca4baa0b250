#pragma once
// The desktop start-up platform with the games service: the start-up's sign-in goes through
// the first scene's GameSocialHelper (over engine::GamesService, by default the folder stand-in
// LocalGamesService); the other answers are the desktop stand-in's.

#include "game/StartUpPlatform.h"

class GamesStartUpPlatform : public DesktopStartUpPlatform {
public:
    // Creates the sign-in media (once).
    void initializeSocial() override;
    bool isSocialLoggedIn(int32_t mediaType) const override;
    void socialLogin(int32_t mediaType, bool isDownloadProfile, std::function<void(bool, std::string)> callback) override;
};
